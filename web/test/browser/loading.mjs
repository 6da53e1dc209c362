// Loading: the page from disk and from a host, whole, in pieces or over a slow network, before
// and after its module is ready; and the browsers that cannot run riduci, told so.

import assert from "node:assert/strict";
import { test } from "node:test";
import { createHash } from "node:crypto";
import { pathToFileURL } from "node:url";
import { openHosted } from "../support/host.mjs";
import {
  assertNoErrors, assertToldUnsupported, fieldFocused, heldPageUrl, open, openAtPrompt, pageUrl,
  PROMPT, READY, reduce, REDUCED, release, typeInFocus, until, waitForRuns,
} from "../support/page.mjs";
import { engine, session } from "../support/browser.mjs";

// A script of the page's own, as its policy admits it, that tries to run text as code, and says
// whether the browser enforces Trusted Types (it refuses a string as HTML).
const PROBE = `window.riduciProbe = {
  enforced: (() => { try { document.createElement("p").innerHTML = "x"; return false; }
    catch (error) { return true; } })(),
  ran: ["eval('1')", "new Function('return 1')()", "Function('return 1')()"].map((code) => {
    try { return (0, eval)(code) === 1; } catch (error) { return false; } }),
};`;

// A script of the page's own, as its policy admits it, that tries each thing the policy refuses
// when asked (riduciTry), and records what the browser refused, by the directive that refused
// it: a connection, an image, a style, a frame and a script from elsewhere (as an extension or a
// school's filter may add one), another base address, a form sent elsewhere, a policy of types
// of another name, and a string as HTML.
const TRIES = `window.riduciRefused = [];
addEventListener("securitypolicyviolation", (event) =>
  riduciRefused.push(event.effectiveDirective.replace(/-(elem|attr)$/, "")));
window.riduciTry = () => {
  const away = "https://example.invalid/";
  fetch(away).catch(() => {});
  new Image().src = away + "a.png";
  document.head.append(Object.assign(document.createElement("style"), { textContent: "p {}" }));
  const frame = Object.assign(document.createElement("iframe"), { src: away, name: "altrove" });
  document.body.append(frame);
  import(away + "a.js").catch(() => {});
  document.head.append(Object.assign(document.createElement("base"), { href: away }));
  try { trustedTypes.createPolicy("altra", {}); } catch (error) {}
  try { document.createElement("p").innerHTML = "x"; } catch (error) {}
  // Sent into the frame, so that the window has no navigation of its own left pending.
  const form = Object.assign(document.createElement("form"),
    { action: away, method: "post", target: frame.name });
  document.body.append(form);
  try { form.submit(); } catch (error) {}
};`;

// The page with SCRIPT added as one of its own, its hash in the page's policy.
const withScript = (script) => (page) => {
  const hash = createHash("sha256").update(script).digest("base64");
  assert.ok(page.includes("script-src ") && page.includes("</main>"));
  return page.replace("script-src ", `script-src 'sha256-${hash}' `)
    .replace("</main>", `<script>${script}</script></main>`);
};
const withProbe = withScript(PROBE);

test("where the browser can run riduci, its messages that it cannot show nowhere", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
  assert.deepEqual(await tab.evaluate(`["non-supportato", "non-avviato"].map((id) =>
    document.getElementById(id).getClientRects().length)`), [0, 0]);
});

test("with its style refused by the page's policy, the page still runs riduci, and says nothing of not starting", async (t) => {
  const { tab } = await openHosted(t, session.browser, { rewrite: (page) => page.replace("<style>", "<style> ") });
  await reduce(tab);
  assert.deepEqual(await tab.evaluate(`["non-supportato", "non-avviato"].map((id) =>
    document.getElementById(id).getClientRects().length)`), [0, 0]);
});

// A host that rewrites pages changes a script by as little as a space, and the page's policy
// refuses it.
const changedAfter = (opening) => (page) => {
  assert.ok(page.includes(opening));
  return page.replace(opening, `${opening} `);
};
const MAIN_SCRIPT = '<script type="text/plain" id="principale">';
// Which of the prompt, the message that this browser cannot run riduci, and the message that
// riduci did not start show.
const SHOWN = `["terminale", "non-supportato", "non-avviato"].map((id) =>
  document.getElementById(id).getClientRects().length > 0)`;
// The sign that the page has done all it will: the page whole, where no script ran; the main
// script put where it runs, where the first did.
for (const [which, opening, done] of [
  ["first", "<script>", `document.readyState === "complete"`],
  ["main", MAIN_SCRIPT, `!document.getElementById("principale").hasAttribute("type")`],
]) {
  test(`with its ${which} script refused by the page's policy, the page says why riduci did not start, and nothing else`, async (t) => {
    const { tab } = await openHosted(t, session.browser, { rewrite: changedAfter(opening) });
    await tab.waitFor(done);
    await tab.waitFor(`document.getElementById("non-avviato").getClientRects().length > 0`);
    assert.deepEqual(await tab.evaluate(SHOWN), [false, false, true]);
    assert.match(await tab.evaluate(`document.getElementById("non-avviato").textContent`),
      /non può eseguire riduci.*Bisogna/);
  });
}

test("from disk, the page asks for nothing but itself, its icon written inside it", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
  await reduce(tab);
  await tab.press("x");
  await waitForRuns(tab, [`${REDUCED}\n`, PROMPT]);
  const fetched = await tab.evaluate(
    `performance.getEntriesByType("resource").map((entry) => entry.name)`,
  );
  const asked = [...tab.requests, ...fetched].filter(
    (url) => url !== pageUrl && !url.startsWith("data:"),
  );
  assert.deepEqual(asked, [], "the page asked for more than itself");
  await assertNoErrors(tab);
});

for (const [what, before, after] of [
  ["a line sent before the module is ready is answered once it is", "12 18\n", ""],
  ["keys typed before the module is ready are kept for the line", "12", " 18\n"],
]) {
  test(`${what}, and the page stays`, async (t) => {
    const tab = await open(t, session.browser, heldPageUrl);
    await waitForRuns(tab, [PROMPT]);
    await fieldFocused(tab);
    await tab.type("#termini", before.trimEnd());
    if (before.endsWith("\n")) {
      await tab.press("Enter");
      await waitForRuns(tab, [`${PROMPT}${before}`]);
      // Sent, the line leaves the field, though the answer is still to come.
      assert.equal(await tab.evaluate(`document.getElementById("termini").value`), "");
    }
    // The module is compiled, and would be ready but for the hold.
    await tab.waitFor(`performance.getEntriesByName("riduci:compiled").length > 0`);
    assert.equal(await tab.evaluate(READY), false, "the module was not held");
    if (after) {
      assert.equal(await tab.evaluate(`document.getElementById("termini").value`), before);
    }
    await release(tab);
    await tab.waitFor(READY);
    if (after) {
      await tab.type("#termini", after.trimEnd());
      await tab.press("Enter");
    }
    await waitForRuns(tab, [REDUCED]);
    assert.equal(await tab.evaluate(`location.href`), heldPageUrl);
    await assertNoErrors(tab);
  });
}

test("under its policy the page's module compiles, and where the browser enforces Trusted Types no text runs as code", async (t) => {
  const { tab } = await openHosted(t, session.browser, { rewrite: withProbe });
  await tab.waitFor(READY);
  const probe = await tab.evaluate(`JSON.stringify(window.riduciProbe)`);
  const { enforced, ran } = JSON.parse(probe);
  // Chromium enforces them; the others may come to.
  assert.ok(enforced || engine.name !== "Chromium", `Trusted Types not enforced: ${probe}`);
  assert.deepEqual(ran, enforced ? [false, false, false] : [true, true, true], probe);
});

test("the page's policy refuses all that is not the page's own, and riduci runs on", async (t) => {
  const { tab } = await openHosted(t, session.browser, { rewrite: withScript(TRIES) });
  await waitForRuns(tab, [PROMPT]);
  await tab.waitFor(READY);
  const enforced = await tab.evaluate(`"trustedTypes" in window && (() => {
    try { document.createElement("p").innerHTML = ""; return false; } catch (error) { return true; } })()`);
  const refusing = ["base-uri", "connect-src", "form-action", "frame-src", "img-src",
    ...(enforced ? ["require-trusted-types-for"] : []), "script-src", "style-src",
    ...(enforced ? ["trusted-types"] : [])];
  await tab.evaluate(`(riduciRefused.length = 0, riduciTry(), true)`);
  const refused = `[...new Set(riduciRefused)].sort()`;
  await until(tab, `JSON.stringify(${refused}) === ${JSON.stringify(JSON.stringify(refusing))}`,
    `the refusals of ${refusing.join(", ")}, not ${await tab.evaluate(`JSON.stringify(${refused})`)}`);
  // A script refused once riduci runs is not riduci's own refused: the pupil goes on.
  await reduce(tab);
});

test("the single page from a web host asks for nothing more, not even a worker", async (t) => {
  const { server, tab } = await openHosted(t, session.browser);
  await waitForRuns(tab, [PROMPT]);
  // Loaded, the page has asked for all it asks for while loading; a worker its policy would
  // refuse, as an error the page records.
  await tab.waitFor(`${READY} && document.readyState === "complete"`);
  assert.deepEqual(server.asked, ["/riduci.html"]);
  await assertNoErrors(tab);
});

// Over a slow network the main script runs, and is refused, while the rest of the page is still
// arriving, in an engine that draws the frame it waits for by then: the message stays once the
// page has come whole.
(engine.can.framesWhileArriving ? test : test.skip)("with its main script refused by the page's policy while the page is still arriving, the page says why riduci did not start, and still does once it has come", async (t) => {
  const { server, tab } = await openHosted(t, session.browser,
    { pause: 60_000, rewrite: changedAfter(MAIN_SCRIPT) }, { waitForLoad: false });
  await tab.waitFor(`JSON.stringify(${SHOWN}) === "[false,false,true]"`);
  assert.equal(await tab.evaluate(`document.readyState`), "loading");
  server.release();
  await tab.waitFor(`document.readyState === "complete"`);
  assert.deepEqual(await tab.evaluate(SHOWN), [false, false, true]);
});

test("over a slow network, the page starts its module only once it has all of it", async (t) => {
  const { tab } = await openHosted(t, session.browser, { pause: 1500 });
  await waitForRuns(tab, [PROMPT]);
  await reduce(tab);
  await assertNoErrors(tab);
});

test("arriving in two pieces, the page has its field focused when its first script comes", async (t) => {
  // Cut between the form, whose field the browser may focus only while it is hidden, and the
  // script that shows it.
  const { tab } = await openHosted(t, session.browser,
    { pause: 1500, cut: (page) => page.indexOf("<script>") });
  await waitForRuns(tab, [PROMPT]);
  await fieldFocused(tab);
  await typeInFocus(tab, "12 18");
  await waitForRuns(tab, [REDUCED]);
  await assertNoErrors(tab);
});

test("a line sent before the page's main script has come is answered once it has", async (t) => {
  // Cut just before the main script, after the first one.
  const { server, tab } = await openHosted(t, session.browser,
    { pause: 60_000, cut: (page) => page.indexOf("<script", page.indexOf("</main>")) },
    { waitForLoad: false });
  await waitForRuns(tab, [PROMPT]);
  await fieldFocused(tab);
  await typeInFocus(tab, "12 18");
  await tab.waitFor(`"inviata" in document.getElementById("riga").dataset`);
  // An impatient pupil types the line again: it does not run into the one that waits.
  await typeInFocus(tab, "12 18");
  assert.equal(await tab.evaluate(`document.readyState`), "loading");
  // Meanwhile the prompt shows, and the message that riduci did not start does not.
  assert.deepEqual(await tab.evaluate(`["terminale", "non-avviato"].map((id) =>
    document.getElementById(id).getClientRects().length > 0)`), [true, false]);
  server.release();
  await waitForRuns(tab, [REDUCED]);
  // And the next run's field takes typing again.
  await tab.press("x");
  await waitForRuns(tab, [`${REDUCED}\n`, PROMPT]);
  await fieldFocused(tab);
  await typeInFocus(tab, "12 18");
  await waitForRuns(tab, [`${REDUCED}\n`, REDUCED]);
  await assertNoErrors(tab);
});

// WebKit draws no frame while the page is still arriving: nothing shows to be kept in view.
(engine.can.framesWhileArriving ? test : test.skip)("while the page's main script is still to come, a window zoomed to 400 % keeps the field in view", async (t) => {
  const { server, tab } = await openHosted(t, session.browser,
    { pause: 60_000, cut: (page) => page.indexOf("<script", page.indexOf("</main>")) },
    { waitForLoad: false, width: 640, height: 800 });
  await waitForRuns(tab, [PROMPT]);
  await fieldFocused(tab);
  await tab.resize(320, 360);
  // In view, and the page scrolled no further than that takes, so that as much as fits of what
  // is above the field, the words that say what to type, stays in view too.
  await tab.waitFor(`(() => { const line = document.getElementById("riga");
    const rect = line.getBoundingClientRect();
    const room = parseFloat(getComputedStyle(line).scrollMarginBottom);
    return innerWidth <= 360 && rect.top >= 0 && rect.bottom <= innerHeight + 1 &&
      (scrollY === 0 || rect.bottom >= innerHeight - room - 2); })()`);
  assert.equal(await tab.evaluate(`document.readyState`), "loading");
  server.release();
  await assertNoErrors(tab);
});

test("served with no charset, the page is read as UTF-8", async (t) => {
  const { tab } = await openHosted(t, session.browser, { charset: null });
  await waitForRuns(tab, [PROMPT]);
  assert.equal(await tab.evaluate(`document.characterSet`), "UTF-8");
  assert.match(await tab.evaluate(`document.getElementById("non-supportato").textContent`),
    /non può eseguire riduci/);
});

test("a page whose main script this browser cannot parse says in Italian that it cannot run riduci", async (t) => {
  const tab = await open(t, session.browser, pathToFileURL(process.env.RIDUCI_UNPARSABLE_PAGE).href);
  await assertToldUnsupported(tab);
});

// Only an engine that runs a script before the page's own can take an API away from it.
const beforeThePage = engine.can.beforeThePage ? test : test.skip;
// Each API the page checks for, taken away alone; a browser that lacks a part of WebAssembly
// has its object all the same.
for (const [lacking, removal] of [
  ["BigInt", "delete window.BigInt"],
  ["WebAssembly", "delete window.WebAssembly"],
  ["WebAssembly.compile", "delete WebAssembly.compile"],
  ["WebAssembly.instantiate", "delete WebAssembly.instantiate"],
  ["Promise", "delete window.Promise"],
  ["TextEncoder", "delete window.TextEncoder"],
  ["TextDecoder", "delete window.TextDecoder"],
]) {
  beforeThePage(`without ${lacking}, the page says in Italian that this browser cannot run riduci`, async (t) => {
    const tab = await open(t, session.browser, pageUrl, { before: removal });
    await assertToldUnsupported(tab);
  });
}

// A slow device may draw its first frame after the first script's timer has focused the field:
// frames are held back here for longer than that timer.
beforeThePage("on a device that draws its first frame late, the main script still waits for it", async (t) => {
  const tab = await open(t, session.browser, pageUrl, { before: `(() => {
    const frame = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => setTimeout(() => frame((time) => {
      window.riduciFirstFrame ??= performance.now();
      callback(time);
    }), 600);
  })()` });
  await tab.waitFor(READY);
  const { prompt, frame, start } = await tab.evaluate(`({
    prompt: performance.getEntriesByName("riduci:prompt")[0].startTime,
    frame: window.riduciFirstFrame,
    start: performance.getEntriesByName("riduci:start")[0].startTime })`);
  assert.ok(prompt < frame, `the timer did not come first: prompt ${prompt}, frame ${frame}`);
  assert.ok(frame <= start, `the main script started at ${start}, before the first frame at ${frame}`);
  await assertNoErrors(tab);
});

// In each engine that can turn JavaScript off, in a browser of its own.
(engine.can.javaScriptOff ? test : test.skip)("without JavaScript, the page says in Italian what to do", async (t) => {
  const browser = await engine.start();
  t.after(() => browser.close());
  const tab = await open(t, browser, pageUrl, { javaScript: false });
  const shown = await tab.shownText();
  assert.match(shown, /non può eseguire riduci/);
  assert.match(shown, /JavaScript/);
  // No prompt that nothing would answer, and no field to type it in.
  assert.ok(!shown.includes(PROMPT.trim()), "the prompt shows without JavaScript");
  assert.equal(await tab.visible("#termini"), false);
});

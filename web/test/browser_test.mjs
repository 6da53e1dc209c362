// The page in real browsers, in each engine that pupils' devices run (engines.mjs): it is opened
// from disk and used as a pupil would, with a keyboard, on a phone's narrow screen, and by touch.
// Every behaviour below runs in every engine.
//
// Served from a web host (a small server on 127.0.0.1, started and stopped by the tests), the app
// folder must install as an app, open and answer offline after one visit, and take a new release
// at the next visit with the network.
//
// Environment: RIDUCI_PAGE, the built page; RIDUCI_APP, the folder for a web host, and
// RIDUCI_NEXT_APP the same at RIDUCI_NEXT_VERSION; RIDUCI_SCREENSHOT, where to save a picture of
// the page after two runs (Chromium); and the engines' programs, as engines.mjs reads them.

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { dirname, extname, join, normalize } from "node:path";
import { after, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";
import { engines } from "./engines.mjs";

export const pageUrl = pathToFileURL(process.env.RIDUCI_PAGE).href;
export const PROMPT = "Assegna una frazione: (num den)  ";
export const RESULT = "La frazione ridotta risulta: ";
export const PAUSE = "Premere un tasto per continuare . . . ";

// The text of every run so far, as the console shows it: what the program wrote and the lines
// that were sent to it, without the field the next line is typed in.
const SHOWN_RUNS = `[...document.querySelectorAll(".esecuzione")].map((run) =>
  [...run.querySelectorAll(".pezzo > span")].map((span) => span.textContent).join(""))`;

export async function waitForRuns(tab, expected) {
  const want = JSON.stringify(JSON.stringify(expected));
  await tab
    .waitFor(`JSON.stringify(${SHOWN_RUNS}) === ${want}`)
    .catch(async () => assert.deepEqual(await tab.evaluate(SHOWN_RUNS), expected));
}

// Records in the page each key that reaches its window, as [key, handled]: the page's own handler
// of a key runs before the window's, and a key it took as the pause's comes marked as handled
// (defaultPrevented).
async function recordKeys(tab) {
  await tab.evaluate(`(window.riduciKeys = [], addEventListener("keydown",
    (event) => riduciKeys.push([event.key, event.defaultPrevented])), true)`);
}

// Types a line where the focus is, as a pupil does, and sends it.
async function typeInFocus(tab, line) {
  await tab.typeKeys(line);
  await tab.press("Enter");
}

export async function type(tab, line) {
  await tab.waitFor(`!document.getElementById("riga").hidden`);
  await tab.type("#termini", line);
  await tab.press("Enter");
}

// A first run that reduced 12 18, up to its pause.
const REDUCED = `${PROMPT}12 18\n${RESULT}2/3\n${PAUSE}`;

// Sends 12 18 at the first run's prompt and waits for the program's answer.
async function reduce(tab) {
  await type(tab, "12 18");
  await waitForRuns(tab, [REDUCED]);
}

// Where an element is in the window, as the page lays it out.
const box = (tab, selector) =>
  tab.evaluate(`(() => {
    const { x, y, width, height } = document.querySelector(${JSON.stringify(selector)})
      .getBoundingClientRect();
    return { x, y, width, height, windowHeight: innerHeight };
  })()`);

// The visual lines of the last run, each as the text it shows: a line of the program's that the
// page had to wrap shows as two.
const VISUAL_LINES = `(() => {
  const run = [...document.querySelectorAll(".esecuzione")].pop();
  const lines = [];
  let top = null;
  const walker = document.createTreeWalker(run, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.parentElement.closest("span")) continue;
    for (let i = 0; i < node.length; i += 1) {
      if (node.data[i] === "\\n") {
        top = null;
        continue;
      }
      const range = document.createRange();
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      // WebKit gives the first character of a line the end of the line before as well.
      const rect = [...range.getClientRects()].pop();
      if (!rect) continue;
      if (top === null || Math.abs(rect.top - top) > rect.height / 2) {
        lines.push("");
        top = rect.top;
      }
      lines[lines.length - 1] += node.data[i];
    }
  }
  return lines;
})()`;

// Opens the page in a new tab, closed when the test ends however it ends.
async function open(t, browser, url, view) {
  const tab = await browser.open(url, view);
  t.after(() => tab.close());
  return tab;
}

// A phone's pointer is a finger, and the page sizes its text for it (pointer: coarse). Where the
// engine's automation has no finger to emulate, the page's own rule for one is applied by hand.
async function asOnAPhone(tab) {
  await tab.evaluate(`(() => {
    if (matchMedia("(pointer: coarse)").matches) return true;
    const rule = [...document.styleSheets[0].cssRules].find(
      (rule) => rule.media?.mediaText === "(pointer: coarse)");
    document.documentElement.style.fontSize = rule.cssRules[0].style.fontSize;
    return true;
  })()`);
}

// The first run is marked as one that ended in an error: a screen reader names it so, and a bar
// in another colour than the page's runs down its side.
async function assertErrorMarked(tab) {
  const mark = await tab.evaluate(`(() => {
    const run = document.querySelector(".esecuzione");
    const style = getComputedStyle(run);
    return { name: run.getAttribute("aria-label"), role: run.getAttribute("role"),
      width: parseFloat(style.borderLeftWidth), line: style.borderLeftStyle,
      colour: style.borderLeftColor,
      page: getComputedStyle(document.documentElement).backgroundColor };
  })()`);
  assert.equal(mark.role, "group");
  assert.match(mark.name ?? "", /errore/, "the run is not named for its error");
  assert.ok(mark.width >= 2 && mark.line === "solid", `the bar is ${mark.width} px ${mark.line}`);
  assert.notEqual(mark.colour, mark.page, "the bar has the page's colour");
}

async function assertNoErrors(tab) {
  assert.deepEqual(await tab.errors(), []);
}

// Waits until an expression, which may be a promise, holds in the page.
async function until(tab, expression, what) {
  const deadline = Date.now() + 15_000;
  while (!(await tab.evaluate(expression))) {
    assert.ok(Date.now() < deadline, `${what} never came`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};

// A static web host on 127.0.0.1 for the folder server.root, which a test may change. It records
// the paths asked of it in server.asked; a test may make it answer every request with the error
// server.failing, or leave out the paths in server.missing. With server.pause, in milliseconds,
// it sends a page as a slow network may: in two pieces that far apart, cut where server.cut says
// (a function of the page's text that gives the place), by default halfway through the page's
// module. server.charset is the charset it names for a page; null names none.
async function host(t, root) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://host").pathname));
    server.asked.push(path);
    const file = join(server.root, path.endsWith("/") ? `${path}index.html` : path);
    if (server.failing || server.missing.includes(path)) {
      response.writeHead(server.failing ?? 404, { "Content-Type": "text/html" });
      response.end("<!DOCTYPE html><title>Errore</title><p>Servizio non disponibile</p>");
      return;
    }
    try {
      const body = await readFile(file);
      let type = TYPES[extname(file)] ?? "application/octet-stream";
      if (type.startsWith("text/html")) {
        type = server.charset ? `text/html; charset=${server.charset}` : "text/html";
      }
      response.writeHead(200, { "Content-Type": type });
      const cut = server.cut(body.toString("latin1"));
      if (server.pause && cut >= 0) {
        response.write(body.subarray(0, cut));
        await new Promise((resolve) => {
          server.release = resolve;
          setTimeout(resolve, server.pause);
        });
        response.end(body.subarray(cut));
        return;
      }
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  server.root = root;
  server.asked = [];
  server.missing = [];
  server.failing = null;
  server.pause = 0;
  server.cut = (page) => {
    const module = page.indexOf('id="modulo">');
    return module < 0 ? -1 : Math.floor((module + page.indexOf("</script>", module)) / 2);
  };
  server.charset = "utf-8";
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  server.url = `http://127.0.0.1:${server.address().port}/`;
  server.stop = () => {
    server.closeAllConnections();
    server.close();
  };
  t.after(() => server.stop());
  return server;
}

const generator = `document.querySelector('meta[name="generator"]').content`;
const KEPT = (version) =>
  `caches.keys().then((names) => JSON.stringify(names.filter((name) => name.startsWith("riduci-")))` +
  ` === '["riduci-${version}"]')` +
  `.then((only) => only && caches.match("./").then(Boolean))`;

// Opens the app from the host, and waits until its worker controls the page and has kept it.
async function visitApp(t, browser, server, view) {
  const tab = await open(t, browser, server.url, view);
  await waitForRuns(tab, [PROMPT]);
  if (!(await tab.evaluate(`"serviceWorker" in navigator`))) {
    return { tab, unsupported: true };
  }
  const version = (await tab.evaluate(generator)).replace("riduci ", "");
  await until(tab, `navigator.serviceWorker.controller !== null`, "a worker in control");
  await until(tab, KEPT(version), `the page kept for ${version}`);
  return { tab, version };
}

for (const engine of engines) {
  describe(engine.name, () => {
    let browser;
    before(async () => {
      browser = await engine.start();
    });
    after(async () => {
      await browser?.close();
    });

    test("the page asks for a fraction, reduces it, pauses, and starts again on a key", async (t) => {
      const tab = await open(t, browser, pageUrl);
      await waitForRuns(tab, [PROMPT]);
      await tab.waitFor(`document.activeElement?.id === "termini"`);
      // Where the browser can run riduci, its message that it cannot shows nowhere.
      assert.equal(
        await tab.evaluate(`document.getElementById("non-supportato").getClientRects().length`), 0);
      // A phone's keyboard for the field has letters' row of keys: the space and the minus sign
      // that a digits-only keypad lacks.
      assert.deepEqual(await tab.evaluate(`[document.getElementById("termini").type,
        document.getElementById("termini").inputMode]`), ["text", ""]);
      // The focus ring a keyboard user follows: an outline in the accent's colour.
      await tab.typeKeys("1");
      const ring = await tab.evaluate(`(() => {
        const style = getComputedStyle(document.getElementById("termini"));
        return [style.outlineStyle, parseFloat(style.outlineWidth) >= 2, style.outlineColor];
      })()`);
      assert.deepEqual(ring, ["solid", true, "rgb(255, 209, 102)"]);
      await tab.press("Backspace");
      // The line is typed where a console would take it: on the prompt's line, after it.
      const prompt = await box(tab, ".esecuzione .uscita");
      const field = await box(tab, "#termini");
      assert.ok(field.x >= prompt.x + prompt.width - 1, "the field is not after the prompt");
      assert.ok(
        Math.abs(field.y + field.height / 2 - (prompt.y + prompt.height / 2)) < prompt.height,
        "the field is not on the prompt's line",
      );

      await reduce(tab);
      const first = REDUCED;
      // The line sent shows as typed text, not as the program's, and the field is gone until the
      // program asks for another.
      assert.equal(await tab.evaluate(`document.querySelector(".esecuzione .digitato").textContent`),
        "12 18\n");
      const colour = (selector) =>
        tab.evaluate(`getComputedStyle(document.querySelector(${JSON.stringify(selector)})).color`);
      assert.notEqual(await colour(".esecuzione .digitato"), await colour(".esecuzione .uscita"));
      assert.equal(await tab.evaluate(`document.getElementById("riga").getClientRects().length`), 0,
        "the field shows at the pause");

      // A modifier alone is not a key (Control, say, as Ctrl+C to copy the result begins): it
      // reaches the window unhandled by the page, whose handler runs first. Then any key starts
      // a new run, the first one still shown and marked as ended well.
      await recordKeys(tab);
      await tab.press("Shift");
      await tab.press("Control");
      await tab.waitFor(`riduciKeys.length === 2`);
      assert.deepEqual(await tab.evaluate("riduciKeys"), [["Shift", false], ["Control", false]]);
      assert.deepEqual(await tab.evaluate(SHOWN_RUNS), [first]);
      await tab.press("x");
      await waitForRuns(tab, [`${first}\n`, PROMPT]);
      assert.deepEqual(
        await tab.evaluate(`[...document.querySelectorAll(".esecuzione")].map((run) => run.dataset.stato ?? null)`),
        ["0", null],
      );

      await type(tab, "-8 4");
      const second = `${PROMPT}-8 4\n${RESULT}-2/1   vale a dire  -2\n${PAUSE}`;
      await waitForRuns(tab, [`${first}\n`, second]);
      await tab.press("Enter");
      await waitForRuns(tab, [`${first}\n`, `${second}\n`, PROMPT]);
      // Each run starts below the last with room between them.
      const gap = await tab.evaluate(`(() => {
        const [one, two] = document.querySelectorAll(".esecuzione");
        const end = [...one.getClientRects()].pop().bottom;
        const start = two.querySelector(".pezzo").getClientRects()[0].top;
        return (start - end) / parseFloat(getComputedStyle(document.documentElement).fontSize);
      })()`);
      assert.ok(gap >= 0.5, `the runs are ${gap} ems apart`);
      if (tab.page?.screenshot && engine.name === "Chromium") {
        await tab.type("#termini", "35 49");
        await tab.page.screenshot({ path: process.env.RIDUCI_SCREENSHOT, fullPage: true });
      }

      // The page asks for nothing but itself; its icon is written inside it.
      const fetched = await tab.evaluate(
        `performance.getEntriesByType("resource").map((entry) => entry.name)`,
      );
      const asked = [...tab.requests, ...fetched].filter(
        (url) => url !== pageUrl && !url.startsWith("data:"),
      );
      assert.deepEqual(asked, [], "the page asked for more than itself");
      await assertNoErrors(tab);
    });

    test("the program's first words are on the page before its module is ready, and agree with it", async (t) => {
      const tab = await open(t, browser, pageUrl);
      await waitForRuns(tab, [PROMPT]);
      await tab.waitFor(`performance.getEntriesByName("riduci:ready").length > 0`);
      await waitForRuns(tab, [PROMPT]);
      // The page's own clock, which the bench reads: every mark is there, once, in order.
      const marks = await tab.evaluate(`["riduci:prompt", "riduci:start", "riduci:decoded",
        "riduci:compiled", "riduci:ready"].map((name) => performance.getEntriesByName(name))
        .map((entries) => entries.length === 1 ? entries[0].startTime : null)`);
      assert.ok(marks.every((time) => time !== null), `marks missing: ${JSON.stringify(marks)}`);
      assert.deepEqual(marks, [...marks].sort((a, b) => a - b), "marks out of order");
      await assertNoErrors(tab);
    });

    test("a wait in the page waits until its condition holds, however long it takes", async (t) => {
      const tab = await open(t, browser, pageUrl);
      // The clock starts before the page's does: however slow the round trip to the page, the
      // condition cannot hold sooner than a second from here.
      const start = Date.now();
      await tab.evaluate(`(window.riduciLater = performance.now() + 1000, true)`);
      await tab.waitFor(`performance.now() > window.riduciLater`);
      assert.ok(Date.now() - start >= 900, `the wait ended after ${Date.now() - start} ms`);
    });

    // The tests' copy of the page, whose module is ready only when released.
    const held = pathToFileURL(process.env.RIDUCI_HELD_PAGE).href;
    const release = (tab) => tab.evaluate(`dispatchEvent(new Event("riduci:rilascia"))`);
    const ready = `performance.getEntriesByName("riduci:ready").length > 0`;
    for (const [what, before, after] of [
      ["a line sent before the module is ready is answered once it is", "12 18\n", ""],
      ["keys typed before the module is ready are kept for the line", "12", " 18\n"],
    ]) {
      test(`${what}, and the page stays`, async (t) => {
        const tab = await open(t, browser, held);
        await waitForRuns(tab, [PROMPT]);
        await tab.waitFor(`document.activeElement?.id === "termini"`);
        await tab.type("#termini", before.trimEnd());
        if (before.endsWith("\n")) {
          await tab.press("Enter");
          await waitForRuns(tab, [`${PROMPT}${before}`]);
          // Sent, the line leaves the field, though the answer is still to come.
          assert.equal(await tab.evaluate(`document.getElementById("termini").value`), "");
        }
        // The module is compiled, and would be ready but for the hold.
        await tab.waitFor(`performance.getEntriesByName("riduci:compiled").length > 0`);
        assert.equal(await tab.evaluate(ready), false, "the module was not held");
        if (after) {
          assert.equal(await tab.evaluate(`document.getElementById("termini").value`), before);
        }
        await release(tab);
        await tab.waitFor(ready);
        if (after) {
          await tab.type("#termini", after.trimEnd());
          await tab.press("Enter");
        }
        await waitForRuns(tab, [REDUCED]);
        assert.equal(await tab.evaluate(`location.href`), held);
        await assertNoErrors(tab);
      });
    }

    test("the two terms may come on two lines, as at a console", async (t) => {
      const tab = await open(t, browser, pageUrl);
      await waitForRuns(tab, [PROMPT]);
      // Enter pressed twice in a row sends the line once: the field takes no other until the
      // program has answered.
      await tab.evaluate(`(() => {
        document.getElementById("termini").value = "12";
        document.getElementById("riga").requestSubmit();
        document.getElementById("riga").requestSubmit();
        return true;
      })()`);
      await waitForRuns(tab, [`${PROMPT}12\n`]);
      await type(tab, "18 e poi altro");
      await waitForRuns(tab, [`${PROMPT}12\n18 e poi altro\n${RESULT}2/3\n${PAUSE}`]);
      await assertNoErrors(tab);
    });

    test("an error is the program's own line, styled apart, and the run is marked", async (t) => {
      const tab = await open(t, browser, pageUrl);
      await waitForRuns(tab, [PROMPT]);
      await type(tab, "abc 3");
      const error =
        "Errore: il numeratore \"abc\" non e' un numero intero. " +
        "Servono due numeri interi da -2147483648 a 2147483647, separati da uno spazio.\n";
      await waitForRuns(tab, [`${PROMPT}abc 3\n${error}${PAUSE}`]);

      assert.equal(await tab.evaluate(`document.querySelector(".esecuzione .errore").textContent`),
        error);
      const colour = (selector) =>
        tab.evaluate(`getComputedStyle(document.querySelector(${JSON.stringify(selector)})).color`);
      assert.notEqual(await colour(".esecuzione .errore"), await colour(".esecuzione .uscita"));
      // Each step of the run is one piece, each stream's stretch in it one text node: a screen
      // reader hears the error whole, and then the pause.
      assert.deepEqual(
        await tab.evaluate(`[...document.querySelectorAll(".esecuzione .pezzo")].map((piece) =>
          [...piece.childNodes].map((span) => [span.className, span.childNodes.length]))`),
        [[["uscita", 1]], [["digitato", 1]], [["errore", 1], ["uscita", 1]]],
      );
      // Already at the pause, the run is marked as an error's, by its name and by its bar.
      await assertErrorMarked(tab);
      if (engine.name === "Chromium") {
        await tab.page.emulateMedia({ forcedColors: "active" });
        await assertErrorMarked(tab);
        await tab.page.emulateMedia({ forcedColors: "none" });
      }
      await tab.press("Enter");
      await waitForRuns(tab, [`${PROMPT}abc 3\n${error}${PAUSE}\n`, PROMPT]);
      assert.deepEqual(
        await tab.evaluate(`[...document.querySelectorAll(".esecuzione")].map((run) => run.dataset.stato ?? null)`),
        ["1", null],
      );
      await assertNoErrors(tab);
    });

    test("at the pause the focus is on the pause's words, and keys that read or move do not end it", async (t) => {
      const tab = await open(t, browser, pageUrl);
      await waitForRuns(tab, [PROMPT]);
      await reduce(tab);
      // The focus is on the run's last words, which end with the pause's, not on the page's body.
      const focused = `document.activeElement.matches(".esecuzione:last-child .pezzo:last-child")
        ? document.activeElement.textContent : null`;
      await tab.waitFor(`(${focused}) !== null`);
      assert.ok((await tab.evaluate(focused)).endsWith(PAUSE), await tab.evaluate(focused));
      await recordKeys(tab);
      const reading = ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "PageUp", "PageDown",
        "Home", "End", "Shift"];
      for (const key of reading) {
        await tab.press(key);
      }
      await tab.waitFor(`riduciKeys.length === ${reading.length}`);
      assert.deepEqual(await tab.evaluate("riduciKeys"), reading.map((key) => [key, false]));
      assert.notEqual(await tab.evaluate(focused), null, "the focus left the pause");
      // Then a key that types: it is the key, and the next run asks for a line in the field.
      await tab.press("x");
      await waitForRuns(tab, [`${REDUCED}\n`, PROMPT]);
      assert.deepEqual((await tab.evaluate("riduciKeys")).at(-1), ["x", true]);
      await tab.waitFor(`document.activeElement?.id === "termini"`);
      // Tab moves on from the pause, and is not the key either.
      await type(tab, "12 18");
      await tab.waitFor(`(${focused}) !== null`);
      await tab.press("Tab");
      await tab.waitFor(`riduciKeys.at(-1)[0] === "Tab"`);
      assert.deepEqual((await tab.evaluate("riduciKeys")).at(-1), ["Tab", false]);
      await tab.evaluate(`document.querySelector(".schermo").click()`);
      await waitForRuns(tab, [`${REDUCED}\n`, `${REDUCED}\n`, PROMPT]);
      await assertNoErrors(tab);
    });

    test("what a screen reader reads: a title and a heading that say what the page does, a named log of the program's words alone", async (t) => {
      const tab = await open(t, browser, pageUrl);
      await waitForRuns(tab, [PROMPT]);
      const page = await tab.evaluate(`(() => {
        const log = document.querySelector('[role="log"]');
        return { lang: document.documentElement.lang, title: document.title,
          heading: document.querySelector("h1").textContent,
          log: log.getAttribute("aria-label"), logged: log.querySelectorAll("input, button").length,
          label: document.getElementById(document.getElementById("termini")
            .getAttribute("aria-labelledby")).textContent };
      })()`);
      // Italian, so that a screen reader reads it with an Italian voice.
      assert.deepEqual(page, {
        lang: "it",
        title: "riduci: ridurre una frazione ai minimi termini",
        heading: "riduci: ridurre una frazione ai minimi termini",
        log: "Schermo",
        logged: 0,
        label: PROMPT,
      });
    });

    test("the text grows with the browser's zoom, and wraps inside the window", async (t) => {
      const tab = await open(t, browser, pageUrl);
      await waitForRuns(tab, [PROMPT]);
      // Zoomed in a window W pixels wide, the page is W / zoom CSS pixels wide, and a CSS pixel
      // zoom device pixels: text of F CSS pixels shows at F * zoom.
      // WebKit's window is no narrower than 334 pixels: the zoom is what the widths make it.
      const at = async (width) => {
        await tab.resize(width, 700);
        let before;
        let now = await tab.evaluate("innerWidth");
        while (now !== before) {
          await new Promise((resolve) => setTimeout(resolve, 100));
          [before, now] = [now, await tab.evaluate("innerWidth")];
        }
        return tab.evaluate(`({ width: innerWidth,
          size: parseFloat(getComputedStyle(document.documentElement).fontSize) })`);
      };
      for (const window of [1024, 1280, 1366, 1920]) {
        const normal = await at(window);
        for (const zoom of [2, 4]) {
          const zoomed = await at(Math.round(window / zoom));
          const actual = normal.width / zoomed.width;
          const growth = (zoomed.size * actual) / normal.size;
          assert.ok(growth >= 0.95 * actual, `at ${Math.round(actual * 100)} % in ${window} ` +
            `pixels the text is ${growth.toFixed(2)} times as large`);
        }
      }
      // At 320 CSS pixels (400 % of 1280), a long line and the program's answer wrap inside the
      // window, with the text spaced as WCAG 1.4.12 asks, too.
      await at(320);
      await type(tab, "1".repeat(60));
      await tab.waitFor(`document.querySelector(".errore") !== null`);
      const overflow = () => tab.evaluate(`document.documentElement.scrollWidth - innerWidth`);
      assert.ok((await overflow()) <= 0, `at 320 pixels the page is ${await overflow()} pixels too wide`);
      await tab.evaluate(`(() => {
        for (const element of document.querySelectorAll("body *")) {
          element.style.lineHeight = "1.5";
          element.style.letterSpacing = "0.12em";
          element.style.wordSpacing = "0.16em";
        }
        for (const element of document.querySelectorAll("p, .esecuzione")) {
          element.style.marginBottom = "2em";
        }
        return true;
      })()`);
      assert.ok((await overflow()) <= 0, `spaced, the page is ${await overflow()} pixels too wide`);
      await tab.press("x");
      await tab.waitFor(`!document.getElementById("riga").hidden`);
      const narrow = await tab.evaluate("innerWidth");
      for (const selector of ["#termini", "#invio"]) {
        const { x, width } = await box(tab, selector);
        assert.ok(x >= 0 && x + width <= narrow, `spaced, ${selector} spans ${x} to ${x + width}`);
      }
    });

    test("axe finds no accessibility violation: at the prompt, after a result, at an error's pause, on a phone", async (t) => {
      const axe = await readFile(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
      const tab = await open(t, browser, pageUrl, { injecting: true });
      await waitForRuns(tab, [PROMPT]);
      await tab.inject(axe);
      const violations = async (where) => {
        await tab.evaluate(`(window.riduciAxe = null, axe.run().then((result) => {
          riduciAxe = result.violations.map((v) => v.id + ": " + v.nodes.map((n) => n.target).join(", "));
        }), true)`);
        await tab.waitFor(`window.riduciAxe !== null`, 30_000);
        assert.deepEqual(await tab.evaluate(`riduciAxe`), [], where);
      };
      await tab.waitFor(`document.activeElement?.id === "termini"`);
      await violations("at the prompt");
      await reduce(tab);
      await violations("after a result");
      await tab.press("x");
      await type(tab, "abc");
      await tab.waitFor(`document.querySelector(".errore") !== null`);
      await violations("at an error's pause");
      await tab.resize(360, 740);
      await violations("at 360 pixels");
    });

    test("on a phone, a tap on the field, typing and a tap on the button work, and a tap goes on", async (t) => {
      const tab = await open(t, browser, pageUrl, { width: 390, height: 844, touch: true });
      await waitForRuns(tab, [PROMPT]);
      await tab.tap("#termini");
      await tab.type("#termini", "100 75");
      await tab.tap("#invio");
      const first = `${PROMPT}100 75\n${RESULT}4/3\n${PAUSE}`;
      await waitForRuns(tab, [first]);
      await tab.tap("#terminale");
      await waitForRuns(tab, [`${first}\n`, PROMPT]);
      await assertNoErrors(tab);
    });

    test("from 360 pixels up, each line of an ordinary run shows whole, at a legible size", async () => {
      for (const width of [360, 375, 390, 414]) {
        // One at a time: WebKit's driver holds one session only.
        const tab = await browser.open(pageUrl, { width, height: 800, touch: true });
        try {
          await waitForRuns(tab, [PROMPT]);
          await asOnAPhone(tab);
          await type(tab, "100 75");
          await waitForRuns(tab, [`${PROMPT}100 75\n${RESULT}4/3\n${PAUSE}`]);
          assert.deepEqual(
            (await tab.evaluate(VISUAL_LINES)).map((line) => line.trimEnd()),
            [`${PROMPT}100 75`, `${RESULT}4/3`, PAUSE.trimEnd()],
            `at ${width} pixels`,
          );
          const overflow = await tab.evaluate(`document.documentElement.scrollWidth - innerWidth`);
          assert.ok(overflow <= 0, `at ${width} pixels the page is ${overflow} pixels too wide`);
          // Legible as the phone shows it: a page without its viewport would be laid out 980
          // pixels wide and shown shrunk to the screen (Chromium, which emulates a phone's).
          const size = await tab.evaluate(`parseFloat(getComputedStyle(document.documentElement)
            .fontSize) * (visualViewport?.scale ?? 1)`);
          assert.ok(size >= 13, `at ${width} pixels the text shows ${size} pixels high`);
          // A button a finger can hit: 44 pixels each way, as Apple, Google and WCAG 2.5.5 ask.
          await tab.press("x");
          await tab.waitFor(`!document.getElementById("riga").hidden`);
          const button = await box(tab, "#invio");
          assert.ok(button.width >= 44 && button.height >= 44,
            `at ${width} pixels the button is ${button.width} by ${button.height}`);
          // A long line typed without spaces wraps; the page never scrolls sideways.
          await type(tab, "1".repeat(60));
          await tab.waitFor(`document.querySelector(".errore") !== null`);
          const wider = await tab.evaluate(`document.documentElement.scrollWidth - innerWidth`);
          assert.ok(wider <= 0, `at ${width} pixels a long line makes the page ${wider} too wide`);
        } finally {
          await tab.close();
        }
      }
    });

    test("the field is focused and in view with its button at every prompt, once the runs fill the window", async (t) => {
      const tab = await open(t, browser, pageUrl, { width: 1280, height: 800 });
      for (let run = 1; run <= 7; run += 1) {
        await tab.waitFor(`document.querySelectorAll(".esecuzione").length === ${run}`);
        for (const selector of ["#termini", "#invio"]) {
          const { y, height, windowHeight } = await box(tab, selector);
          assert.ok(y >= 0 && y + height <= windowHeight,
            `at run ${run} ${selector} spans ${y} to ${y + height} in ${windowHeight} pixels`);
        }
        // The pupil types at once, where the focus is; the test focuses nothing.
        await tab.waitFor(`document.activeElement?.id === "termini"`);
        await typeInFocus(tab, "12 18");
        await tab.waitFor(`document.querySelectorAll(".esecuzione")[${run - 1}].textContent.includes("Premere")`);
        // And the pause's line, the last the program wrote.
        const { y, height, windowHeight } = await box(tab, ".esecuzione:last-child .pezzo:last-child > span:last-child");
        // A fraction of a pixel is the engine's rounding.
        assert.ok(y >= 0 && y + height <= windowHeight + 1,
          `at run ${run} the pause spans ${y} to ${y + height} in ${windowHeight} pixels`);
        await tab.press("x");
      }
      await assertNoErrors(tab);
    });

    test("a tap anywhere on the prompt's line puts the cursor in the field", async (t) => {
      const tab = await open(t, browser, pageUrl, { width: 390, height: 844, touch: true });
      await waitForRuns(tab, [PROMPT]);
      // Where no key or tap has been, a tablet shows no keyboard, and the field has no cursor.
      await tab.evaluate(`document.activeElement.blur()`);
      await tab.tap(".esecuzione .uscita");
      await tab.waitFor(`document.activeElement?.id === "termini"`);
      await assertNoErrors(tab);
    });

    test("served from a web host, the page installs as an app and opens and answers offline", async (t) => {
      const server = await host(t, process.env.RIDUCI_APP);
      const { tab, unsupported } = await visitApp(t, browser, server, { persistent: true });
      if (unsupported) {
        t.skip("this browser's automation runs no service worker");
        return;
      }
      if (engine.name === "Chromium") {
        const session = await tab.context.newCDPSession(tab.page);
        const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
        assert.deepEqual(installabilityErrors, []);
        const { errors } = await session.send("Page.getAppManifest");
        assert.deepEqual(errors, []);
      }
      server.stop();
      await tab.reload();
      await waitForRuns(tab, [PROMPT]);
      await reduce(tab);
      await assertNoErrors(tab);
    });

    test("an error from the host does not replace the kept page, which opens offline", async (t) => {
      const server = await host(t, process.env.RIDUCI_APP);
      const { tab, unsupported } = await visitApp(t, browser, server);
      if (unsupported) {
        t.skip("this browser's automation runs no service worker");
        return;
      }
      server.failing = 503;
      await tab.reload();
      await tab.waitFor(`document.title === "Errore"`);
      server.stop();
      await tab.reload();
      await waitForRuns(tab, [PROMPT]);
    });

    test("the single page from a web host asks for nothing more, not even a worker", async (t) => {
      const single = await host(t, dirname(process.env.RIDUCI_PAGE));
      const tab = await open(t, browser, `${single.url}riduci.html`);
      await waitForRuns(tab, [PROMPT]);
      // Loaded, the page has asked for all it asks for while loading; a worker its policy would
      // refuse, as an error the page records.
      await tab.waitFor(`performance.getEntriesByName("riduci:ready").length > 0 &&
        document.readyState === "complete"`);
      assert.deepEqual(single.asked, ["/riduci.html"]);
      await assertNoErrors(tab);
    });

    test("over a slow network, the page starts its module only once it has all of it", async (t) => {
      const single = await host(t, dirname(process.env.RIDUCI_PAGE));
      single.pause = 1500;
      const tab = await open(t, browser, `${single.url}riduci.html`);
      await waitForRuns(tab, [PROMPT]);
      await reduce(tab);
      await assertNoErrors(tab);
    });

    test("arriving in two pieces, the page has its field focused when its first script comes", async (t) => {
      const single = await host(t, dirname(process.env.RIDUCI_PAGE));
      single.pause = 1500;
      // Between the form, whose field the browser may focus only while it is hidden, and the
      // script that shows it.
      single.cut = (page) => page.indexOf("<script>");
      const tab = await open(t, browser, `${single.url}riduci.html`);
      await waitForRuns(tab, [PROMPT]);
      await tab.waitFor(`document.activeElement?.id === "termini"`);
      await typeInFocus(tab, "12 18");
      await waitForRuns(tab, [REDUCED]);
      await assertNoErrors(tab);
    });

    test("a line sent before the page's main script has come is answered once it has", async (t) => {
      const single = await host(t, dirname(process.env.RIDUCI_PAGE));
      single.pause = 60_000;
      // Just before the main script, after the first one.
      single.cut = (page) => page.indexOf("<script>", page.indexOf("</main>"));
      const tab = await open(t, browser, `${single.url}riduci.html`, { waitForLoad: false });
      await waitForRuns(tab, [PROMPT]);
      await tab.waitFor(`document.activeElement?.id === "termini"`);
      await typeInFocus(tab, "12 18");
      await tab.waitFor(`"inviata" in document.getElementById("riga").dataset`);
      assert.equal(await tab.evaluate(`document.readyState`), "loading");
      single.release();
      await waitForRuns(tab, [REDUCED]);
      await assertNoErrors(tab);
    });

    test("served with no charset, the page is read as UTF-8", async (t) => {
      const single = await host(t, dirname(process.env.RIDUCI_PAGE));
      single.charset = null;
      const tab = await open(t, browser, `${single.url}riduci.html`);
      await waitForRuns(tab, [PROMPT]);
      assert.equal(await tab.evaluate(`document.characterSet`), "UTF-8");
      assert.match(await tab.evaluate(`document.getElementById("non-supportato").textContent`),
        /non può eseguire riduci/);
    });

    test("from a host that will not serve its worker, the app opens and answers", async (t) => {
      const app = await host(t, process.env.RIDUCI_APP);
      app.missing = ["/sw.js"];
      const hosted = await open(t, browser, app.url);
      await waitForRuns(hosted, [PROMPT]);
      // Registrations of one worker are handled in turn: when the test's own is refused, the
      // page's has been refused before it, and the page has met the refusal.
      const refused = await hosted.evaluate(`"serviceWorker" in navigator ?
        navigator.serviceWorker.register("sw.js").then(() => false, () => true) : null`);
      if (refused !== null) {
        assert.ok(refused && app.asked.includes("/sw.js"), "the worker was not asked for and refused");
      }
      // The browser may say that it refused the worker; the page's own code must not fail.
      assert.deepEqual(await hosted.evaluate("window.riduciErrors ?? []"), []);
      await reduce(hosted);
    });

    test("a new release replaces the kept page at the first visit with the network", async (t) => {
      const server = await host(t, process.env.RIDUCI_APP);
      const { tab, unsupported, version } = await visitApp(t, browser, server);
      if (unsupported) {
        t.skip("this browser's automation runs no service worker");
        return;
      }
      const next = process.env.RIDUCI_NEXT_VERSION;
      assert.notEqual(version, next);
      // Another web app of the same site keeps its offline copy.
      await tab.evaluate(`caches.open("altra-app").then(() => true)`);
      server.root = process.env.RIDUCI_NEXT_APP;
      await tab.reload();
      assert.equal(await tab.evaluate(generator), `riduci ${next}`);
      await until(tab, KEPT(next), `the page kept for ${next} alone`);
      assert.equal(await tab.evaluate(`caches.has("altra-app")`), true, "another app's cache went");
      server.stop();
      await tab.reload();
      await waitForRuns(tab, [PROMPT]);
      assert.equal(await tab.evaluate(generator), `riduci ${next}`);
      await assertNoErrors(tab);
    });

    // WebKit's automation runs nothing before the page's own script.
    const beforeThePage = engine.name === "WebKit" ? test.skip : test;
    for (const [lacking, removal] of [
      ["DecompressionStream", "delete window.DecompressionStream"],
      ["WebAssembly", "delete window.WebAssembly"],
    ]) {
      beforeThePage(`without ${lacking}, the page says in Italian that this browser cannot run riduci`, async (t) => {
        const tab = await open(t, browser, pageUrl, { before: removal });
        await tab.waitFor(`document.getElementById("non-supportato")?.checkVisibility?.() ?? ` +
          `!document.getElementById("non-supportato").hidden`);
        const told = await tab.evaluate(`document.getElementById("non-supportato").textContent`);
        assert.match(told, /non può eseguire riduci/);
        assert.match(told, /aggiornarlo|un altro browser/);
        // The message alone: no prompt, and no field, that nothing would ever answer.
        assert.equal(await tab.evaluate(`document.getElementById("terminale").getClientRects().length`), 0,
          "the prompt and the field show under the message");
      });
    }
  });
}

const chromiumOnly = engines.some((engine) => engine.name === "Chromium") ? test : test.skip;
const chromiumEngine = engines.find((engine) => engine.name === "Chromium");

chromiumOnly("without JavaScript, the page says in Italian what to do", async (t) => {
  const browser = await chromiumEngine.start();
  t.after(() => browser.close());
  const tab = await open(t, browser, pageUrl, { javaScript: false });
  const shown = await tab.page.innerText("body");
  assert.match(shown, /non può eseguire riduci/);
  assert.match(shown, /JavaScript/);
  // No prompt that nothing would answer, and no field to type it in.
  assert.ok(!shown.includes(PROMPT.trim()), "the prompt shows without JavaScript");
  assert.equal(await tab.page.isVisible("#termini"), false);
});

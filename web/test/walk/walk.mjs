// The page along the paths pupils take: fast-check draws where a pupil starts (a laptop's window
// or a phone, the page opened from disk, framed by a class page of another site, or installed as
// the app) and what the pupil does, step after step, and after every step the page is held to
// what a console would show (console.mjs) and to the rules that hold everywhere (rules.mjs). A
// walk that breaks one shrinks to the shortest that still does, and fast-check prints its seed
// and path.

import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { pathToFileURL } from "node:url";
import fc from "fast-check";
import { classPage } from "../support/class_page.mjs";
import { GENERATOR, host, KEPT, SCHOOL_FOLDER } from "../support/host.mjs";
import { asOlder } from "../support/older.mjs";
import { asOnAPhone, SHOWN_RUNS } from "../support/page.mjs";
import { consoleRun } from "./console.mjs";
import { blocks, GENERAL, LAYOUT, placing } from "./rules.mjs";

// Firefox, brought Back to a hosted page, asks the site for its icon, which the page's policy
// refuses: the browser's own request, with the page's icon in the page, which no pupil sees.
const FAVICON = /^policy: img-src \S+\/favicon\.ico$/;

// How long a step's answer is waited for: it bounds a page that never answers, so that a walk
// that found one shrinks in minutes, and is long enough for a busy machine.
const ANSWER = 15_000;

// Where a walk that broke a rule leaves the picture of the window at that step.
const PICTURES = process.env.RIDUCI_WALK_PICTURES ?? join(tmpdir(), "riduci-walk");

// The windows a pupil's page is seen in: a phone upright and sideways; a laptop's window, and the
// same at 200 % and at 400 % of a screen 1280 pixels wide (320 CSS pixels).
const PHONE = [{ width: 360, height: 640 }, { width: 640, height: 360 }];
const DESKTOP = [{ width: 1280, height: 800 }, { width: 640, height: 400 }, { width: 320, height: 360 }];

// What the console shows, and waits for, as the pupil has gone: each run's texts sent, and
// whether its pause's key has come; what the field holds, typed and not sent. While the page
// cannot answer yet (still arriving, or on a slow device whose module is not ready: START.held),
// a line typed ahead with its Enter is kept, as a console keeps what is typed ahead of a read;
// before the main script has come, the field holds the line sent and takes no other.
class Model {
  constructor(start = {}) {
    this.start = start;
    this.offline = false;
    this.restart();
  }

  restart() {
    this.runs = [{ chunks: [], key: false }];
    this.field = "";
    this.wants = "line";
    this.arriving = null;
    this.held = Boolean(this.start.held);
    this.kept = null;
    this.asksOn = true;
  }

  get run() {
    return this.runs[this.runs.length - 1];
  }

  // Whether the page cannot answer yet: its main script or its module still to come, or its
  // module not ready.
  get waiting() {
    return Boolean(this.arriving) || this.held;
  }

  // What the console shows of every run, and what its program waits for now. While the page
  // cannot answer, nothing answers the line sent.
  async shown() {
    if (this.waiting) {
      return [(await consoleRun([], false)).shown + this.run.chunks.join("")];
    }
    const shown = [];
    for (const run of this.runs) {
      const { shown: text, wants } = await consoleRun(run.chunks, run.key);
      shown.push(text);
      this.wants = wants;
    }
    return shown;
  }

  // The last run goes on with CHUNK sent, or with its key; an ended run is followed by a new one,
  // whose prompt comes with an empty field: what was left in it while the program answered, such
  // as a paste's last line, is not taken for the next fraction.
  async carryOn(change) {
    change(this.run);
    await this.shown();
    if (this.wants === null) {
      this.runs.push({ chunks: [], key: false });
      this.wants = "line";
      this.field = "";
    }
    // Whether a lone term sent now leaves the program asking on: a line typed after it then
    // meets the same page whether the answer came before it or after.
    this.asksOn = this.wants === "line" &&
      (await consoleRun([...this.run.chunks, "1\n"], false)).wants === "line";
  }

  // The page can answer at last: the line sent meanwhile, then the line typed ahead if the
  // program asks for another. Typed ahead of a pause, it is no answer to it, and the next run's
  // prompt comes with an empty field.
  async answer() {
    if (this.waiting) return;
    const kept = this.kept;
    this.kept = null;
    await this.carryOn(() => {});
    if (kept !== null && this.wants === "line") {
      this.field = "";
      await this.carryOn((run) => run.chunks.push(`${kept}\n`));
    }
  }
}

// The page as the walk drives it: the tab, and the document the pupil uses in it, the page's or
// its frame's.
class Walker {
  constructor(session, start, t) {
    Object.assign(this, { session, start, t, engine: session.engine });
  }

  async open() {
    const { start, engine } = this;
    const touch = start.phone && engine.can.touch;
    const view = { ...(start.phone ? PHONE : DESKTOP)[0], ...(touch ? { touch: true } : {}),
      ...(start.slow ? { slowdown: SLOWDOWN } : {}), ...(start.arriving ? { waitForLoad: false } : {}) };
    this.tab = await this.session.browser.open(await this.address(), view);
    await this.arrived();
    if (start.app) await this.installed();
  }

  // The page's address: from disk, or a class page of another site that frames it; as the
  // oldest browsers run it, from a host, which gives it the script that takes away what they
  // lack; the app, from a folder of a school's site. Held, it is the tests' copy, whose module
  // is ready when the walk says.
  async address() {
    const { sandbox, older, arriving, held, app } = this.start;
    const page = held ? process.env.RIDUCI_HELD_PAGE : process.env.RIDUCI_PAGE;
    if (app) {
      this.riduci ??= await host(this.t, process.env.RIDUCI_APP, { folder: SCHOOL_FOLDER });
      return this.riduci.url;
    }
    if (!sandbox && !older && !arriving) return pathToFileURL(page).href;
    if (!this.riduci) {
      // Arriving, the page comes as far as its main script, or halfway through its module, and
      // the rest when the walk says.
      const cut = (text) => text.indexOf("<script", text.indexOf("</main>"));
      this.riduci = await host(this.t, dirname(page), {
        ...(older ? { rewrite: asOlder } : {}),
        ...(arriving ? { pause: 10 * 60_000, ...(arriving === "main" ? { cut } : {}) } : {}),
      });
    }
    if (!sandbox) return `${this.riduci.url}riduci.html`;
    this.classPage ??= await classPage(this.t, `${this.riduci.url}riduci.html`, sandbox);
    return this.classPage;
  }

  // The app as a pupil has it installed: its worker in control, and the whole app kept.
  async installed() {
    await this.tab.waitFor(`navigator.serviceWorker.controller !== null`, ANSWER);
    const version = (await this.tab.evaluate(GENERATOR)).replace("riduci ", "");
    await this.tab.waitFor(KEPT(version, this.riduci.root), ANSWER);
  }

  // Once the page has come, afresh or back from the browser's cache: the document to use, and a
  // phone's text where the engine's finger is not taken for one (asOnAPhone).
  async arrived() {
    this.doc = this.start.sandbox ? await this.tab.frame("iframe") : this.tab;
    await this.doc.waitFor(`document.querySelector(".esecuzione") !== null`, ANSWER);
    if (this.start.phone) await asOnAPhone(this.doc);
  }

  // Framed, the pupil taps into the field, since a frame of another site may not take the focus
  // by itself.
  async tapField() {
    if (!this.start.sandbox) return;
    if (await this.doc.evaluate(`document.getElementById("riga").hidden ||
      document.activeElement?.id === "termini"`)) return;
    const field = await this.doc.evaluate(`(() => {
      const { x, y, width, height } = document.getElementById("termini").getBoundingClientRect();
      return { x: x + width / 2, y: y + height / 2 };
    })()`);
    await this.tapAt(field);
  }

  // Taps at POINT of the page's document: framed, where it shows in the class page, which the
  // pupil first scrolls to bring it into the window when it is out of it.
  async tapAt(point) {
    if (!this.start.sandbox) {
      await this.tab.clickAt(point.x, point.y);
      return;
    }
    let frame = await this.frameOffset();
    const outOfWindow = await this.tab.evaluate(`(() => {
      const x = ${frame.x + point.x}, y = ${frame.y + point.y};
      return x < 0 || y < 0 || x >= innerWidth || y >= innerHeight;
    })()`);
    if (outOfWindow) {
      await this.tab.evaluate(`(scrollBy(${frame.x + point.x} - innerWidth / 2,
        ${frame.y + point.y} - innerHeight / 2), true)`);
      frame = await this.frameOffset();
    }
    await this.tab.clickAt(frame.x + point.x, frame.y + point.y);
  }

  // Where the frame's document is in the window, and how large.
  frameOffset() {
    return this.tab.evaluate(`(() => {
      const frame = document.querySelector("iframe");
      const { left, top } = frame.getBoundingClientRect();
      return { x: left + frame.clientLeft, y: top + frame.clientTop,
        width: frame.clientWidth, height: frame.clientHeight, window: innerWidth };
    })()`);
  }

  // Every rule, once the page shows what the console would: what breaks them, as sentences.
  async check(model) {
    let expected = await model.shown();
    // A line sent before the main script has come waits in the field until it has.
    const held = model.arriving === "main" && model.run.chunks.length ?
      { shown: [(await consoleRun([], false)).shown], field: model.run.chunks[0].slice(0, -1) } : null;
    const shownIs = (runs) => `JSON.stringify(${SHOWN_RUNS}) === ${JSON.stringify(JSON.stringify(runs))}`;
    const settled = model.wants === "line" ?
      `!document.getElementById("riga").hidden && !document.getElementById("termini").disabled` :
      `document.activeElement.matches(".esecuzione:last-child .pezzo:last-child") &&
        document.getElementById("riga").hidden`;
    await this.doc.waitFor(`(${shownIs(expected)}${held ? ` || ${shownIs(held.shown)}` : ""}) && (${settled})`,
      ANSWER).catch(() => {});
    const field = model.field;
    if (held && await this.doc.evaluate(shownIs(held.shown))) {
      expected = held.shown;
      model.field = held.field;
    }
    assert.deepEqual(await this.doc.evaluate(SHOWN_RUNS), expected,
      "the page does not show what the console would");
    if (model.wants === "line") {
      await this.tapField();
      await this.doc.waitFor(`document.activeElement?.id === "termini"`, ANSWER).catch(() => {});
      assert.equal(await this.doc.evaluate(`document.getElementById("termini").value`), model.field,
        "the field does not hold what was typed and not sent");
    }
    model.field = field;
    // The picture and the layout with no caret, as the pupil sees them between two blinks.
    await this.doc.evaluate(`(document.documentElement.style.caretColor = "transparent", true)`);
    await this.doc.evaluate(`new Promise((resolve) =>
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))))`);
    const layout = await this.doc.evaluate(LAYOUT);
    const offset = this.start.sandbox ? await this.frameOffset() : undefined;
    const picture = await this.tab.picture();
    await this.doc.evaluate(`(document.documentElement.style.caretColor = "", true)`);
    const broken = [
      ...placing(layout, model.wants),
      ...blocks(layout, picture, offset && { ...offset, width: offset.window }),
      ...(await this.doc.evaluate(GENERAL)),
      ...(await this.doc.evaluate(`window.riduciErrors ?? []`))
        .filter((error) => !FAVICON.test(error)).map((error) => `the page met ${error}`),
    ];
    if (broken.length) {
      // The picture of the shortest walk that failed is the last one written.
      await mkdir(PICTURES, { recursive: true });
      const file = join(PICTURES, `${this.engine.name}.png`);
      await writeFile(file, picture);
      assert.deepEqual(broken, [], `the page breaks its rules, as ${file} shows`);
    }
  }
}

// A pupil's step: what it needs of where the run is (the program waiting for a line or a key),
// what it does, and what the console does for it.
class Step {
  constructor(name, wants, act) {
    Object.assign(this, { name, wants, act });
  }

  check(model) {
    return (!this.wants || model.wants === this.wants) && (!this.when || this.when(model)) &&
      this.whileWaiting(model);
  }

  // While the page cannot answer yet, a pupil can send the first line, or type the next ahead of
  // its answer, and resize or leave the window, until the page can.
  whileWaiting(model) {
    if (this === backAndForward && !model.canGoBack) return false;
    if (!model.waiting) return !this.endsWaiting && (!this.typesAhead || this.lone);
    return Boolean(this.endsWaiting) || this.name.startsWith("the window") ||
      ((this.typesALine || this.typesAhead) && model.run.chunks.length === 0);
  }

  async run(model, walker) {
    await this.act(model, walker);
    await walker.check(model);
  }

  toString() {
    return this.name;
  }
}

// A line typed and sent with Enter.
const line = (text) => Object.assign(new Step(`type ${JSON.stringify(text)}, Enter`, "line",
  async (model, walker) => {
    await walker.tab.typeKeys(text);
    await walker.tab.press("Enter");
    const sent = `${model.field}${text}\n`;
    model.field = "";
    await model.carryOn((run) => run.chunks.push(sent));
  }), { typesALine: true });

// A line typed and sent, and the next typed and sent with its Enter before the answer to the
// first has come: ahead of a page that cannot answer yet, or, where the first is a lone term
// that leaves the program asking on, whenever the answer comes between the keys.
const typeAhead = (first, second, lone) => Object.assign(new Step(
  `type ${JSON.stringify(first)}, Enter, and ${JSON.stringify(second)}, Enter, before the answer`, "line",
  async (model, walker) => {
    await walker.tab.typeKeys(first);
    await walker.tab.press("Enter");
    await walker.tab.typeKeys(second);
    await walker.tab.press("Enter");
    const sent = `${model.field}${first}\n`;
    model.field = "";
    if (model.waiting) {
      model.run.chunks.push(sent);
      // Before the main script has come, the field holds the line sent and takes no more.
      if (model.arriving === "main") return;
      model.kept = second;
      model.field = second;
      return;
    }
    await model.carryOn((run) => run.chunks.push(sent, `${second}\n`));
  }), { typesAhead: true, lone, when: (model) => model.waiting || (model.asksOn && model.field === "") });

// The rest of the page comes, and with it the answer to a line sent meanwhile, unless the
// device's module is still not ready.
const arrives = Object.assign(new Step("the rest of the page arrives", null, async (model, walker) => {
  walker.riduci.pause = 0;
  walker.riduci.release();
  await walker.doc.waitFor(`document.readyState === "complete"`, ANSWER);
  model.arriving = null;
  await model.answer();
}), { endsWaiting: true, when: (model) => Boolean(model.arriving) });

// The slow device has its module ready at last, once the whole page has come, and answers.
const ready = Object.assign(new Step("the slow device has its module ready", null, async (model, walker) => {
  await walker.doc.evaluate(`dispatchEvent(new Event("riduci:rilascia"))`);
  model.held = false;
  await model.answer();
}), { endsWaiting: true, when: (model) => model.held && !model.arriving });

// The school publishes the next release in the app's folder, and it fails to reach the pupil's
// app, in one of these ways: the host's answer for PATH (every path where null), given the
// file's bytes. The pupil reloads, and the app goes on as before.
const errorPage = (code) => (response) => {
  response.writeHead(code, { "Content-Type": "text/html" });
  response.end("<!DOCTYPE html><title>Errore</title><p>Servizio non disponibile</p>");
};
const drop = (response) => response.socket.destroy();
const WORKER = `${SCHOOL_FOLDER}sw.js`;
const ICON = `${SCHOOL_FOLDER}icon-512.png`;
const UPDATE_FAILURES = [
  ["its worker is not found (404)", WORKER, errorPage(404)],
  ["its worker fails (500)", WORKER, errorPage(500)],
  ["its worker comes cut in half", WORKER, (response, body) => {
    response.writeHead(200, { "Content-Type": "text/javascript" });
    response.end(body.subarray(0, body.length >> 1));
  }],
  ["the connection drops as its worker comes", WORKER, drop],
  ["a file its worker keeps is not found (404)", ICON, errorPage(404)],
  ["the connection drops halfway through a file its worker keeps", ICON, (response, body) => {
    response.writeHead(200, { "Content-Type": "image/png", "Content-Length": body.length });
    response.write(body.subarray(0, body.length >> 1), () => response.socket.destroy());
  }],
  ["the site drops every connection", null, drop],
];

const updateFails = ([how, path, answer]) => Object.assign(new Step(
  `the next release fails to reach the app (${how}), and the pupil reloads`, null,
  async (model, walker) => {
    const server = walker.riduci;
    server.root = process.env.RIDUCI_NEXT_APP;
    server.answer = (asked) => (path === null || asked === path ? answer : null);
    const from = server.asked.length;
    await walker.tab.reload();
    await walker.arrived();
    model.restart();
    // The sign that the browser met the failure: the host was asked for what fails.
    const met = path ?? SCHOOL_FOLDER;
    const deadline = Date.now() + ANSWER;
    while (!server.asked.slice(from).includes(met)) {
      assert.ok(Date.now() < deadline, `the browser never asked for ${met}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }), { when: (model) => model.start.app && !model.offline });

// The browser's own offline mode is turned on, and the pupil reloads or goes on; or it is
// turned off again.
const offline = (reloads) => Object.assign(new Step(
  `the browser goes offline${reloads ? ", and the pupil reloads" : ""}`, null, async (model, walker) => {
    await walker.tab.offline(true);
    model.offline = true;
    if (reloads) {
      await walker.tab.reload();
      await walker.arrived();
      model.restart();
    }
  }), { when: (model) => model.start.app && !model.offline });

const online = Object.assign(new Step("the browser goes online again", null, async (model, walker) => {
  await walker.tab.offline(false);
  model.offline = false;
}), { when: (model) => model.offline });

// Two lines pasted at once, as a pupil pastes them from a worksheet: sent as a console takes them,
// the text after the last break waiting in the field.
const paste = (first, second) => new Step(`paste ${JSON.stringify(`${first}\n${second}`)}`, "line",
  async (model, walker) => {
    const text = `${first}\n${second}`;
    await walker.doc.evaluate(`(() => {
      const field = document.getElementById("termini");
      const source = document.createElement("textarea");
      source.id = "copiato";
      source.value = ${JSON.stringify(text)};
      document.body.append(source);
      source.select();
      return true;
    })()`);
    await walker.tab.pressWith("Control", "c");
    await walker.doc.evaluate(`(() => {
      document.getElementById("copiato").remove();
      const field = document.getElementById("termini");
      field.focus();
      field.setSelectionRange(field.value.length, field.value.length);
      return true;
    })()`);
    await walker.tab.pressWith("Control", "v");
    const sent = `${model.field}${first}\n`;
    model.field = "";
    await model.carryOn((run) => run.chunks.push(sent));
    model.field = second;
  });

// A key at the pause, or a tap on it.
const key = (name) => new Step(`press ${JSON.stringify(name)} at the pause`, "key", async (model, walker) => {
  await walker.tab.press(name);
  await model.carryOn((run) => { run.key = true; });
});

const tap = new Step("tap at the pause", "key", async (model, walker) => {
  const words = await walker.doc.evaluate(`(() => {
    const { x, y, width, height } = [...document.querySelector(".esecuzione:last-child .pezzo:last-child")
      .getClientRects()].pop();
    return { x: x + width / 2, y: y + height / 2 };
  })()`);
  await walker.tapAt(words);
  await model.carryOn((run) => { run.key = true; });
});

// Typing on at the pause: the first key ends it; of what follows, the next prompt's field holds
// what came once it was there, in order, and nothing else.
const typeAtPause = (text) => new Step(`type ${JSON.stringify(text)} at the pause`, "key",
  async (model, walker) => {
    await walker.tab.typeKeys(text);
    await model.carryOn((run) => { run.key = true; });
    await walker.doc.waitFor(`!document.getElementById("riga").hidden`, ANSWER).catch(() => {});
    const held = await walker.doc.evaluate(`document.getElementById("termini").value`);
    assert.ok(text.slice(1).endsWith(held), `the field holds ${JSON.stringify(held)} of ${JSON.stringify(text)}`);
    model.field = held;
  });

// The window resized, or the phone turned, or the browser zoomed.
const resize = ({ width, height }) => new Step(`the window ${width}x${height}`, null,
  async (model, walker) => {
    await walker.tab.resize(width, height);
  });

const reload = new Step("reload", null, async (model, walker) => {
  await walker.tab.reload();
  await walker.arrived();
  model.restart();
});

// Away from the page and Back to it: the browser brings it back as it was, or loads it afresh.
const backAndForward = new Step("leave the page, then Back", null, async (model, walker) => {
  const before = await model.shown();
  const wants = model.wants;
  // The page itself goes: over BiDi, Firefox never tells the automation's own navigation from a
  // page it brought back from its cache that it has loaded.
  await walker.tab.evaluate(`(setTimeout(() => location.assign("about:blank")), true)`);
  const deadline = Date.now() + ANSWER;
  while (!(await walker.tab.evaluate(`location.href === "about:blank" &&
    document.readyState === "complete"`).catch(() => false))) {
    assert.ok(Date.now() < deadline, "the page was never left");
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  await walker.tab.back();
  await walker.arrived();
  const fresh = new Model();
  await walker.doc.waitFor(`[${JSON.stringify(JSON.stringify(before))}, ${JSON.stringify(
    JSON.stringify(await fresh.shown()))}].includes(JSON.stringify(${SHOWN_RUNS}))`, ANSWER).catch(() => {});
  const kept = JSON.stringify(await walker.doc.evaluate(SHOWN_RUNS)) === JSON.stringify(before);
  // Loaded afresh, whatever the browser kept of a form, a line half typed does not come back.
  // Kept, the page is as it was left, but for its field, which keeps no words (autocomplete off)
  // and which a browser may empty (WebKit does).
  if (!kept) {
    model.restart();
    return;
  }
  model.wants = wants;
  if (wants === "line" && await walker.doc.evaluate(`document.getElementById("termini").value === ""`)) {
    model.field = "";
  }
});

// The window loses the focus to another, and gets it back, as the browser tells the page.
const awayAndBack = new Step("the window loses the focus and gets it back", null, async (model, walker) => {
  await walker.doc.evaluate(`(() => {
    const focused = document.activeElement;
    focused.dispatchEvent(new FocusEvent("blur"));
    dispatchEvent(new FocusEvent("blur"));
    dispatchEvent(new FocusEvent("focus"));
    focused.dispatchEvent(new FocusEvent("focus"));
    return true;
  })()`);
});

// A term as pupils type them: small ones, zero, negatives, and the ends of the range.
const term = fc.oneof(fc.integer({ min: -99, max: 999 }),
  fc.constantFrom(0, 1, -1, 2, 2147483647, -2147483648), fc.integer({ min: -2147483648, max: 2147483647 }));
const pair = fc.tuple(term, term).map(([num, den]) => `${num} ${den}`);
// A pair whose fraction is a whole number, as pupils often type one (8 4): its result line, with
// the value after it, is the longest the program writes.
const whole = fc.tuple(term, fc.constantFrom(1, -1, 2, -2, 4))
  .map(([num, den]) => `${num - (num % den)} ${den}`);

// Every step fast-check draws from, in ENGINE.
function steps(engine) {
  return [
    // Pupils type a pair far more often than anything else: pairs are drawn three times as often.
    ...Array.from({ length: 3 }, () => [pair.map(line), whole.map(line)]).flat(),
    fc.constantFrom("abc", "xyz", "dodici").map(line),
    fc.tuple(fc.constantFrom("99999999999", "-2147483649", "2147483648"), term)
      .map(([big, other]) => line(`${big} ${other}`)),
    fc.tuple(term, term).map(([num, den]) => line(`${num}/${den}`)),
    fc.constant(line("")),
    fc.tuple(term.map(String), term.map(String)).map(([a, b]) => paste(a, b)),
    fc.tuple(fc.constantFrom("x", "1", " "), pair).map(([first, rest]) => typeAtPause(`${first}${rest}`)),
    fc.constantFrom("x", "Enter", " ", "Escape").map(key),
    fc.constant(tap),
    fc.constantFrom(...PHONE, ...DESKTOP).map(resize),
    fc.constant(reload),
    fc.constant(backAndForward),
    fc.constant(awayAndBack),
    // A page that cannot answer yet takes few steps: those that end the wait come often.
    ...Array.from({ length: 2 }, () => [fc.constant(arrives), fc.constant(ready)]).flat(),
    fc.tuple(pair, pair).map(([first, second]) => typeAhead(first, second, false)),
    fc.tuple(term.map(String), fc.oneof(term.map(String), pair))
      .map(([first, second]) => typeAhead(first, second, true)),
    fc.constantFrom(...UPDATE_FAILURES).map(updateFails),
    ...(engine.can.offline ? [fc.boolean().map(offline), fc.constant(online)] : []),
  ];
}

// Where a pupil starts, in ENGINE: a laptop's window or a phone; the page from disk, or framed by
// a class page of another site in a sandbox that allows scripts alone, or scripts and forms, as
// most learning platforms frame what they embed; a browser as old as the page's oldest, or not;
// a slow device, where the engine can slow its processor, and one whose module is ready only
// when the walk says (held); the page, not framed, still arriving over a slow network, its main
// script or the second half of its module still to come, where the engine draws a page before
// it has come whole (the automation reaches no frame before its page has loaded); or the app,
// installed from a folder of a school's site, its worker in control.
const starts = (engine) => fc.record({
  phone: fc.boolean(),
  sandbox: fc.constantFrom(null, "allow-scripts", "allow-scripts allow-forms"),
  older: fc.boolean(),
  slow: engine.can.slowdown ? fc.boolean() : fc.constant(false),
  held: fc.boolean(),
  arriving: engine.can.framesWhileArriving ? fc.constantFrom(null, "main", "module") : fc.constant(null),
  app: fc.boolean(),
}).map((start) => {
  if (start.app) return { ...start, sandbox: null, older: false, held: false, arriving: null };
  return start.sandbox ? { ...start, arriving: null } : start;
});

// How many times slower a slow school device is than this machine.
const SLOWDOWN = 4;

// The walk's figures: how many walks, of at most how many steps, and, to run one again, its seed,
// its path and its steps' replayPath, as fast-check printed them. The seed is fixed unless told,
// so that CI walks the same paths at every run and a failure there is one anybody can replay;
// another seed walks other paths.
export const WALKS = {
  walks: Number(process.env.RIDUCI_WALKS ?? 20),
  steps: Number(process.env.RIDUCI_WALK_STEPS ?? 15),
  seed: Number(process.env.RIDUCI_WALK_SEED ?? 1),
  path: process.env.RIDUCI_WALK_PATH,
  replay: process.env.RIDUCI_WALK_REPLAY,
};

// How long one walk may take, and all of them with the shrinking of one that failed: a step
// whose browser never answers fails its walk, and a failure is reported as far as it has shrunk,
// well before the test's own time is up.
const WALK_TIME = 5 * 60_000;
const ALL_WALKS_TIME = 20 * 60_000;

export async function walk(t, session) {
  const commands = fc.commands(steps(session.engine), { maxCommands: WALKS.steps, replayPath: WALKS.replay });
  const property = fc.asyncProperty(starts(session.engine), commands, async (start, commands) => {
    const walker = new Walker(session, start, t);
    try {
      await walker.open();
      const model = new Model(start);
      model.arriving = start.arriving;
      // Back is a step wherever the automation can follow the pupil there.
      model.canGoBack = !start.sandbox || Boolean(session.engine.can.framesBroughtBack);
      await walker.check(model);
      await fc.asyncModelRun(() => ({ model, real: walker }), commands);
    } finally {
      await walker.tab?.close();
      walker.riduci?.release?.();
    }
  });
  const details = await fc.check(property, {
    numRuns: WALKS.walks,
    includeErrorInReport: true,
    seed: WALKS.seed,
    ...(WALKS.path ? { path: WALKS.path } : {}),
    plugins: [fc.timeout(WALK_TIME), fc.interruptAfterTimeLimit(ALL_WALKS_TIME, { failOnInterrupt: true })],
  });
  t.diagnostic(`${details.numRuns} walks from seed ${details.seed}`);
  if (details.failed) throw new Error(fc.defaultReportMessage(details));
}

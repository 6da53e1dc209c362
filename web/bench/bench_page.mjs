// What the page costs, measured beside references in the same run; it reports, it does not judge.
// - its size, raw and as a web server would send it gzipped, beside the native program's;
// - in each engine that pupils' devices run (engines.mjs), and in Chromium with its processor
//   slowed 4 and 6 times (a slow school Chromebook), the time from navigation to the prompt
//   with its field focused, beside a plain page that shows the prompt's line and a focused
//   field, opened the same way from disk: by the marks each page sets at the first frame that
//   shows its line with its field focused, and by the engine's first contentful paint where it
//   reports one;
// - where the page's time goes after that, from its own marks: its main script's start, the
//   module decoded from base64, then inflated and compiled, and the module ready (its first
//   replay agreeing with the page);
// - the first Enter, sent as soon as the harness can after the page has loaded: when it went,
//   and how long its result took; and a later Enter, in the second run, to its result;
// - the answer: from the Enter key, pressed as a pupil presses it once the page is ready, to the
//   frame that shows the result line, beside a plain page whose script writes the same line on
//   Enter, timed the same way.
// Each time is the page's own clock, from navigation, in milliseconds.
//
// Usage: node bench_page.mjs [--short] PAGE NATIVE_PROGRAM, with the engines' programs in the environment.
// It exits with 77, which CTest counts as skipped, when the page has not been built.

import { mkdtemp, readFile, rm, stat, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { engines } from "../drive/engines.mjs";
import * as texts from "../drive/texts.mjs";
import { goals } from "./goals.mjs";

// --short: a few runs, to see that it runs and what it reports, not figures to quote.
const short = process.argv[2] === "--short";
const [pagePath, nativePath] = process.argv.slice(short ? 3 : 2);
// The bench's own build makes no page; the web preset's does.
if (!(await stat(pagePath).catch(() => null))) {
  console.log(`No page at ${pagePath}: build it first with cmake --workflow --preset web.`);
  process.exit(77);
}
const PROMPT = texts.PROMPT.trim();
const RESULT = `${texts.RESULT}2/3`;
const RUNS = short ? 3 : 15;

const median = (values) => {
  const known = values.filter((value) => value !== null && !Number.isNaN(value));
  return known.length ? [...known].sort((a, b) => a - b)[Math.floor(known.length / 2)] : null;
};
// How far apart the middle half of VALUES lies, as a share of their median: a ratio of medians
// tells a difference smaller than that only by chance.
const spread = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const quartile = (q) => sorted[Math.floor((sorted.length - 1) * q)];
  return sorted.length ? (quartile(0.75) - quartile(0.25)) / quartile(0.5) : null;
};
const kb = (bytes) => `${(bytes / 1000).toFixed(1)} KB`;
const ms = (value) => (value === null ? "-" : value.toFixed(1));
const ratio = (a, b) => (a === null || b === null ? null : a / b);
const times = (value) => (value === null ? "-" : value.toFixed(2));

const page = await readFile(pagePath);
const gzipped = gzipSync(page, { level: 9 }).length;
const native = (await stat(nativePath)).size;
console.log("| file | bytes | gzipped |\n|---|--:|--:|");
console.log(`| riduci.html | ${page.length} (${kb(page.length)}) | ${gzipped} (${kb(gzipped)}) |`);
console.log(`| native riduci, stripped | ${native} (${kb(native)}) | - |`);

// The plain page is the prompt's line with a field that takes typing, and marks it as the page
// marks its prompt: at the first frame that shows the line with the field focused.
const work = await mkdtemp(join(tmpdir(), "riduci-bench-"));
const plainPath = join(work, "plain.html");
await writeFile(
  plainPath,
  `<!DOCTYPE html><html lang="it"><head><meta charset="utf-8"><title>riduci</title></head>` +
    `<body><p>${PROMPT} <input id="termini" autofocus aria-label="${PROMPT}"></p><script>` +
    "requestAnimationFrame(() => { if (document.activeElement === document.body) " +
    'document.getElementById("termini").focus(); performance.mark("riduci:prompt"); })' +
    "</script></body></html>",
);

// The plain page that answers: the same line and field, and on Enter the result line, written
// at once by its script.
const plainAnswerPath = join(work, "plain-answer.html");
await writeFile(
  plainAnswerPath,
  `<!DOCTYPE html><html lang="it"><head><meta charset="utf-8"><title>riduci</title></head>` +
    `<body><p>${PROMPT} <input id="termini" autofocus aria-label="${PROMPT}"></p><p id="risultato">` +
    `</p><script>document.getElementById("termini").addEventListener("keydown", (event) => { ` +
    `if (event.key === "Enter") document.getElementById("risultato").textContent = ` +
    `${JSON.stringify(RESULT)}; }); performance.mark("riduci:ready");</script></body></html>`,
);

const at = (name) => `(performance.getEntriesByName(${JSON.stringify(name)})[0]?.startTime ?? null)`;
const MARKS = `({ start: ${at("riduci:start")}, decoded: ${at("riduci:decoded")},
  compiled: ${at("riduci:compiled")}, prompt: ${at("riduci:prompt")}, ready: ${at("riduci:ready")},
  paint: ${at("first-contentful-paint")} })`;

// A paint entry comes with the frame after the text; an engine that reports none is given a while.
// A page that never gets there is a fault of the page's, told with what the page knows of it.
async function settled(tab, names) {
  for (const name of names) {
    await tab.waitFor(`${at(name)} !== null`).catch(async (error) => {
      const known = await tab.evaluate(`({ marks: ${MARKS}, errors: window.riduciErrors })`);
      throw new Error(`${error.message}: ${JSON.stringify(known)}`);
    });
  }
  await tab.waitFor(`${at("first-contentful-paint")} !== null`, 2000).catch(() => {});
  return tab.evaluate(MARKS);
}

async function marks(browser, path, view, names) {
  const tab = await browser.open(pathToFileURL(path).href, view);
  try {
    return await settled(tab, names);
  } finally {
    await tab.close();
  }
}

// Submits a line and resolves, in the page, with when it went and when its result showed.
const ENTER = `new Promise((resolve, reject) => {
  setTimeout(() => reject(new Error("no result line within 10 s")), 10000);
  const runs = () => document.querySelectorAll(".esecuzione");
  const run = runs()[runs().length - 1];
  const sent = performance.now();
  new MutationObserver((_, observer) => {
    if (run.textContent.includes(${JSON.stringify(RESULT)})) {
      observer.disconnect();
      resolve({ sent, result: performance.now() - sent });
    }
  }).observe(run, { subtree: true, childList: true, characterData: true });
  document.getElementById("termini").value = "12 18";
  document.getElementById("riga").requestSubmit();
})`;

async function enters(browser, view) {
  const tab = await browser.open(pathToFileURL(pagePath).href, view);
  try {
    const first = await tab.evaluate(ENTER);
    const { prompt, ready } = await settled(tab, ["riduci:ready"]);
    await tab.press("x");
    await tab.waitFor(`document.querySelectorAll(".esecuzione").length === 2 &&
      !document.getElementById("riga").hidden`);
    const later = await tab.evaluate(ENTER);
    return { sent: first.sent - prompt, first: first.result, ready: ready - prompt, later: later.result };
  } finally {
    await tab.close();
  }
}

// In the page: times the next Enter to the first frame that shows the result line, as a promise
// of that time kept in the page, so that the key can be pressed while it waits. The frame is the
// one whose animation callbacks run after the line is in the page: the next to be painted.
const ANSWER = `(window.riduciAnswer = new Promise((resolve, reject) => {
  setTimeout(() => reject(new Error("no result line within 10 s")), 10000);
  let pressed = null;
  addEventListener("keydown", (event) => { if (event.key === "Enter") pressed = performance.now(); },
    { capture: true, once: true });
  new MutationObserver((_, observer) => {
    if (pressed !== null && document.body.textContent.includes(${JSON.stringify(RESULT)})) {
      observer.disconnect();
      requestAnimationFrame(() => resolve(performance.now() - pressed));
    }
  }).observe(document.body, { subtree: true, childList: true, characterData: true });
}), true)`;

// Opens PATH, waits until it is ready for a line, types 12 18 into its field and presses Enter:
// resolves with the time from the key to the frame that shows the answer.
async function answer(browser, path, view) {
  const tab = await browser.open(pathToFileURL(path).href, view);
  try {
    await settled(tab, ["riduci:ready"]);
    await tab.type("#termini", "12 18");
    await tab.evaluate(ANSWER);
    await tab.press("Enter");
    return await tab.evaluate("window.riduciAnswer");
  } finally {
    await tab.close();
  }
}

const setups = [];
for (const engine of engines) {
  setups.push({ engine, name: engine.name, view: {} });
  if (engine.can.slowdown) {
    for (const slowdown of [4, 6]) {
      setups.push({ engine, name: `${engine.name}, processor ${slowdown}x slower`, view: { slowdown } });
    }
  }
}

const rows = [];
for (const { engine, name, view } of setups) {
  const browser = await engine.start();
  const riduci = [];
  const plain = [];
  const typed = [];
  const answers = [];
  const plainAnswers = [];
  try {
    for (let run = 0; run < RUNS; run += 1) {
      // Interleaved, so that whatever else the machine does weighs on both alike.
      riduci.push(await marks(browser, pagePath, view, ["riduci:prompt", "riduci:ready"]));
      plain.push(await marks(browser, plainPath, view, ["riduci:prompt"]));
      typed.push(await enters(browser, view));
      answers.push(await answer(browser, pagePath, view));
      plainAnswers.push(await answer(browser, plainAnswerPath, view));
    }
  } finally {
    await browser.close();
  }
  const of = (list, pick) => median(list.map(pick));
  rows.push({
    name,
    start: of(riduci, (t) => t.start),
    decode: of(riduci, (t) => t.decoded - t.start),
    compile: of(riduci, (t) => t.compiled - t.decoded),
    prompt: of(riduci, (t) => t.prompt),
    plain: of(plain, (t) => t.prompt),
    paint: of(riduci, (t) => t.paint),
    plainPaint: of(plain, (t) => t.paint),
    ready: of(riduci, (t) => t.ready - t.prompt),
    sent: of(typed, (t) => t.sent),
    first: of(typed, (t) => t.first),
    later: of(typed, (t) => t.later),
    answer: median(answers),
    plainAnswer: median(plainAnswers),
    answerSpread: spread(answers),
  });
}
await rm(work, { recursive: true });

console.log(`\nMedians of ${RUNS} runs, in ms from navigation unless said otherwise:\n`);
console.log("| engine | prompt shown, field focused | a plain page's line and field | prompt / plain | first paint | " +
  "a plain page's first paint | paint / plain | main script starts | base64 decoded in | " +
  "inflated and compiled in | ready, after the prompt |");
console.log("|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|");
for (const row of rows) {
  console.log(`| ${row.name} | ${ms(row.prompt)} | ${ms(row.plain)} | ` +
    `${times(ratio(row.prompt, row.plain))} | ${ms(row.paint)} | ${ms(row.plainPaint)} | ` +
    `${times(ratio(row.paint, row.plainPaint))} | ${ms(row.start)} | ${ms(row.decode)} | ` +
    `${ms(row.compile)} | ${ms(row.ready)} |`);
}
console.log("\n| engine | first Enter sent, after the prompt | its result, after Enter | " +
  "a later Enter's result |\n|---|--:|--:|--:|");
for (const row of rows) {
  console.log(`| ${row.name} | ${ms(row.sent)} | ${ms(row.first)} | ${ms(row.later)} |`);
}

console.log("\n| engine | the answer, from Enter to its frame | a plain page's answer | answer / plain | " +
  "spread of the answer's times |\n|---|--:|--:|--:|--:|");
for (const row of rows) {
  console.log(`| ${row.name} | ${ms(row.answer)} | ${ms(row.plainAnswer)} | ` +
    `${times(ratio(row.answer, row.plainAnswer))} | ${times(row.answerSpread)} |`);
}

console.log("\nand the goals, each measured in this run:\n");
const verdict = (value, goal) => (value === null ? "not reported" : value <= goal ? "met" : "MISSED");
console.log(`- the page gzipped: ${kb(gzipped)}; goal: at most ${kb(goals.gzipped)}: ` +
  verdict(gzipped, goals.gzipped));
for (const row of rows) {
  for (const [what, value, goal] of [
    ["the prompt with its field focused", ratio(row.prompt, row.plain), goals.prompt],
    ["the first paint", ratio(row.paint, row.plainPaint), goals.prompt],
    ["the answer painted", ratio(row.answer, row.plainAnswer), goals.answer],
  ]) {
    console.log(`- ${row.name}, ${what}, riduci.html / the plain page: ${times(value)}; ` +
      `goal: at most ${goal}: ${verdict(value, goal)}`);
  }
}

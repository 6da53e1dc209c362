// What the page costs, measured beside references in the same run; it reports, it does not judge.
// - its size, raw and as a web server would send it gzipped, beside the native program's;
// - in each engine that pupils' devices run (engines.mjs), the time from navigation to the
//   prompt, beside a page that shows one fixed line of text, opened the same way from disk, and
//   where that time goes, from the marks the page sets: the script's start, the module decoded
//   from base64, then inflated and compiled;
// - the time from Enter to the result line.
// Each time is the page's own clock (from navigation) at the moment the text is put on the page.
//
// Usage: node bench_page.mjs PAGE NATIVE_PROGRAM, with the engines' programs in the environment.
// It exits with 77, which CTest counts as skipped, when the page has not been built.

import { mkdtemp, readFile, rm, stat, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { engines } from "./engines.mjs";

const [pagePath, nativePath] = process.argv.slice(2);
// The bench's own build makes no page; the web preset's does.
if (!(await stat(pagePath).catch(() => null))) {
  console.log(`No page at ${pagePath}: build it first with cmake --workflow --preset web.`);
  process.exit(77);
}
const PROMPT = "Assegna una frazione: (num den)";
const RUNS = 15;
const goals = { gzipped: 150 * 1024, promptRatio: 2 };

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

const page = await readFile(pagePath);
const gzipped = gzipSync(page, { level: 9 }).length;
const native = (await stat(nativePath)).size;
console.log("| file | bytes | gzipped |\n|---|--:|--:|");
console.log(`| riduci.html | ${page.length} (${kib(page.length)}) | ${gzipped} (${kib(gzipped)}) |`);
console.log(`| native riduci, stripped | ${native} (${kib(native)}) | - |`);

// The plain page marks its line as the page marks its prompt: once it is on the page.
const work = await mkdtemp(join(tmpdir(), "riduci-bench-"));
const plainPath = join(work, "plain.html");
await writeFile(
  plainPath,
  `<!DOCTYPE html><html lang="it"><head><meta charset="utf-8"><title>riduci</title></head>` +
    `<body><p>${PROMPT}</p><script>performance.mark("riduci:prompt")</script></body></html>`,
);

const MARKS = `(() => {
  const at = (name) => performance.getEntriesByName(name)[0]?.startTime ?? null;
  return { start: at("riduci:start"), decoded: at("riduci:decoded"),
           compiled: at("riduci:compiled"), prompt: at("riduci:prompt") };
})()`;

async function marks(browser, path) {
  const tab = await browser.open(pathToFileURL(path).href);
  try {
    await tab.waitFor(`performance.getEntriesByName("riduci:prompt").length > 0`);
    return await tab.evaluate(MARKS);
  } finally {
    await tab.close();
  }
}

async function timeToResult(browser) {
  const tab = await browser.open(pathToFileURL(pagePath).href);
  try {
    await tab.waitFor(`!document.getElementById("riga").hidden`);
    return await tab.evaluate(`new Promise((resolve, reject) => {
      setTimeout(() => reject(new Error("no result line within 10 s")), 10000);
      const start = performance.now();
      new MutationObserver((_, observer) => {
        if (document.body.textContent.includes("La frazione ridotta risulta: 2/3")) {
          observer.disconnect();
          resolve(performance.now() - start);
        }
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
      document.getElementById("termini").value = "12 18";
      document.getElementById("riga").requestSubmit();
    })`);
  } finally {
    await tab.close();
  }
}

const rows = [];
for (const engine of engines) {
  const browser = await engine.start();
  const riduci = [];
  const plain = [];
  const result = [];
  try {
    for (let run = 0; run < RUNS; run += 1) {
      // Interleaved, so that whatever else the machine does weighs on both alike.
      riduci.push(await marks(browser, pagePath));
      plain.push((await marks(browser, plainPath)).prompt);
      result.push(await timeToResult(browser));
    }
  } finally {
    await browser.close();
  }
  const of = (name) => median(riduci.map((times) => times[name]));
  rows.push({
    engine: engine.name,
    start: of("start"),
    decode: median(riduci.map((times) => times.decoded - times.start)),
    compile: median(riduci.map((times) => times.compiled - times.decoded)),
    prompt: of("prompt"),
    plain: median(plain),
    result: median(result),
  });
}
await rm(work, { recursive: true });

console.log(`\nMedians of ${RUNS} runs in each engine, from navigation, in ms:\n`);
console.log("| engine | script starts | base64 decoded in | inflated and compiled in | " +
  "prompt shown | a plain page's line | prompt / plain | Enter to the result |");
console.log("|---|--:|--:|--:|--:|--:|--:|--:|");
for (const row of rows) {
  console.log(`| ${row.engine} | ${row.start.toFixed(1)} | ${row.decode.toFixed(1)} | ` +
    `${row.compile.toFixed(1)} | ${row.prompt.toFixed(1)} | ${row.plain.toFixed(1)} | ` +
    `${(row.prompt / row.plain).toFixed(2)} | ${row.result.toFixed(1)} |`);
}
console.log("\nand the goals, each measured in this run:\n");
const verdict = (met) => (met ? "met" : "MISSED");
console.log(`- the page gzipped: ${kib(gzipped)}; goal: at most ${kib(goals.gzipped)}: ` +
  verdict(gzipped <= goals.gzipped));
for (const row of rows) {
  const ratio = row.prompt / row.plain;
  console.log(`- ${row.engine}, the prompt, riduci.html / the plain page: ${ratio.toFixed(2)}; ` +
    `goal: at most ${goals.promptRatio}: ${verdict(ratio <= goals.promptRatio)}`);
}

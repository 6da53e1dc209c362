// What the page costs, measured beside references in the same run; it reports, it does not judge.
// - its size, raw and as a web server would send it gzipped, beside the native program's;
// - the time from navigation to the prompt in headless Chromium, beside a page that shows one
//   fixed line of text, opened the same way from disk;
// - the time from Enter to the result line.
//
// Usage: node bench_page.mjs PAGE NATIVE_PROGRAM CHROMIUM
// It exits with 77, which CTest counts as skipped, when the page has not been built.

import { mkdtemp, readFile, rm, stat, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";
import { chromium } from "playwright-core";

const [pagePath, nativePath, chromiumPath] = process.argv.slice(2);
// The bench's own build makes no page; the web preset's does.
if (!(await stat(pagePath).catch(() => null))) {
  console.log(`No page at ${pagePath}: build it first with cmake --workflow --preset web.`);
  process.exit(77);
}
const PROMPT = "Assegna una frazione: (num den)";
const RUNS = 21;
const goals = { gzipped: 150 * 1024, promptRatio: 2 };

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

const page = await readFile(pagePath);
const gzipped = gzipSync(page, { level: 9 }).length;
const native = (await stat(nativePath)).size;
console.log("| file | bytes | gzipped |\n|---|--:|--:|");
console.log(`| riduci.html | ${page.length} (${kib(page.length)}) | ${gzipped} (${kib(gzipped)}) |`);
console.log(`| native riduci, stripped | ${native} (${kib(native)}) | - |`);

const work = await mkdtemp(join(tmpdir(), "riduci-bench-"));
const plainPath = join(work, "plain.html");
await writeFile(
  plainPath,
  `<!DOCTYPE html><html lang="it"><head><meta charset="utf-8"><title>riduci</title></head>` +
    `<body><p>${PROMPT}</p></body></html>`,
);

// Notes, in the page's own clock (from the start of navigation), the first frame in which the
// prompt's text is on screen, however it got there: parsed, as in the plain page, or written by
// the program.
const watchForPrompt = `(() => {
  const check = () => {
    if (document.body && document.body.innerText.includes(${JSON.stringify(PROMPT)})) {
      window.promptShownAt = performance.now();
    } else {
      requestAnimationFrame(check);
    }
  };
  requestAnimationFrame(check);
})()`;

const browser = await chromium.launch({
  executablePath: chromiumPath,
  args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});

async function timeToPrompt(path) {
  const context = await browser.newContext();
  const tab = await context.newPage();
  await tab.addInitScript(watchForPrompt);
  await tab.goto(pathToFileURL(path).href);
  const shownAt = await tab.waitForFunction(() => window.promptShownAt, null, { timeout: 10_000 });
  const value = await shownAt.jsonValue();
  await context.close();
  return value;
}

async function timeToResult() {
  const context = await browser.newContext();
  const tab = await context.newPage();
  await tab.goto(pathToFileURL(pagePath).href);
  await tab.locator("#termini").waitFor();
  const value = await tab.evaluate(
    () =>
      new Promise((resolve, reject) => {
        setTimeout(() => reject(new Error("no result line within 10 s")), 10_000);
        const start = performance.now();
        new MutationObserver((_, observer) => {
          if (document.body.textContent.includes("La frazione ridotta risulta: 2/3")) {
            observer.disconnect();
            resolve(performance.now() - start);
          }
        }).observe(document.body, { subtree: true, childList: true, characterData: true });
        document.getElementById("termini").value = "12 18";
        document.getElementById("riga").requestSubmit();
      }),
  );
  await context.close();
  return value;
}

const riduci = [];
const plain = [];
const result = [];
for (let run = 0; run < RUNS; run += 1) {
  // Interleaved, so that whatever else the machine does weighs on both alike.
  riduci.push(await timeToPrompt(pagePath));
  plain.push(await timeToPrompt(plainPath));
  result.push(await timeToResult());
}
await browser.close();
await rm(work, { recursive: true });

const ratio = median(riduci) / median(plain);
console.log(`\nMedians of ${RUNS} runs in headless Chromium, from navigation:\n`);
console.log("| measure | ms |\n|---|--:|");
console.log(`| riduci.html: the prompt shown | ${median(riduci).toFixed(1)} |`);
console.log(`| a plain page: its line shown | ${median(plain).toFixed(1)} |`);
console.log(`| riduci.html: Enter to the result line | ${median(result).toFixed(1)} |`);
console.log("\nand the goals, each measured in this run:\n");
const verdict = (met) => (met ? "met" : "MISSED");
console.log(`- the page gzipped: ${kib(gzipped)}; goal: at most ${kib(goals.gzipped)}: ` +
  verdict(gzipped <= goals.gzipped));
console.log(`- the prompt, riduci.html / the plain page: ${ratio.toFixed(2)}; goal: at most ` +
  `${goals.promptRatio}: ${verdict(ratio <= goals.promptRatio)}`);

// The page in a real browser: headless Chromium, driven by playwright-core, opens riduci.html
// from disk and uses it as a pupil would, with a keyboard and on a phone's touch screen.
//
// Environment: RIDUCI_PAGE, the built page; RIDUCI_CHROMIUM, the browser; RIDUCI_SCREENSHOT, where
// to save a picture of the page after two runs.

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

const pageUrl = pathToFileURL(process.env.RIDUCI_PAGE).href;
const PROMPT = "Assegna una frazione: (num den)  ";
const RESULT = "La frazione ridotta risulta: ";
const PAUSE = "Premere un tasto per continuare . . . ";

// What Chromium needs to start as root in a container, and to keep from calling out to Google's
// services, which this machine's network refuses.
export const chromiumOptions = {
  executablePath: process.env.RIDUCI_CHROMIUM,
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ],
};

let browser;
before(async () => {
  browser = await chromium.launch(chromiumOptions);
});
after(async () => {
  await browser?.close();
});

// Opens the page in a fresh context, recording every request it makes and every error it logs.
async function open(options = {}) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const requests = [];
  const errors = [];
  page.on("request", (request) => requests.push(request.url()));
  page.on("console", (message) => {
    if (message.type() === "error") errors.push(message.text());
  });
  page.on("pageerror", (error) => errors.push(String(error)));
  await page.goto(pageUrl);
  return { context, page, requests, errors };
}

// The text of every run so far, as the console shows it: what the program wrote and the lines
// that were sent to it, without the field the next line is typed in.
const SHOWN_RUNS = `[...document.querySelectorAll(".esecuzione")].map((run) =>
  [...run.querySelectorAll("span")].map((span) => span.textContent).join(""))`;

function runs(page) {
  return page.evaluate(SHOWN_RUNS);
}

async function waitForRuns(page, expected) {
  const want = JSON.stringify(JSON.stringify(expected));
  await page
    .waitForFunction(`JSON.stringify(${SHOWN_RUNS}) === ${want}`, null, { timeout: 10_000 })
    .catch(async () => assert.deepEqual(await runs(page), expected));
}

async function type(page, line) {
  await page.locator("#termini").fill(line);
  await page.keyboard.press("Enter");
}

test("the page asks for a fraction, reduces it, pauses, and starts again on a key", async () => {
  const { context, page, requests, errors } = await open();
  await waitForRuns(page, [PROMPT]);
  await assert.doesNotReject(page.locator("#termini:focus").waitFor({ timeout: 5_000 }));
  // The line is typed where a console would take it: on the prompt's line, after it.
  const prompt = await page.locator(".esecuzione .uscita").boundingBox();
  const field = await page.locator("#termini").boundingBox();
  assert.ok(field.x >= prompt.x + prompt.width - 1, "the field is not after the prompt");
  assert.ok(Math.abs(field.y + field.height / 2 - (prompt.y + prompt.height / 2)) < prompt.height,
    "the field is not on the prompt's line");

  await type(page, "12 18");
  const first = `${PROMPT}12 18\n${RESULT}2/3\n${PAUSE}`;
  await waitForRuns(page, [first]);

  // A modifier alone is not a key; then any key starts a new run, the first one still shown.
  await page.keyboard.press("Shift");
  await page.waitForTimeout(200);
  assert.deepEqual(await runs(page), [first]);
  await page.keyboard.press("x");
  await waitForRuns(page, [`${first}\n`, PROMPT]);

  await type(page, "-8 4");
  const second = `${PROMPT}-8 4\n${RESULT}-2/1   vale a dire  -2\n${PAUSE}`;
  await waitForRuns(page, [`${first}\n`, second]);
  await page.keyboard.press("Enter");
  await waitForRuns(page, [`${first}\n`, `${second}\n`, PROMPT]);
  await page.locator("#termini").fill("35 49");
  await page.screenshot({ path: process.env.RIDUCI_SCREENSHOT, fullPage: true });

  assert.deepEqual(requests, [pageUrl], "the page asked for more than itself");
  assert.deepEqual(errors, []);
  await context.close();
});

test("the two terms may come on two lines, as at a console", async () => {
  const { context, page, errors } = await open();
  await waitForRuns(page, [PROMPT]);
  await type(page, "12");
  await waitForRuns(page, [`${PROMPT}12\n`]);
  await page.locator("#termini").waitFor();
  await type(page, "18 e poi altro");
  await waitForRuns(page, [`${PROMPT}12\n18 e poi altro\n${RESULT}2/3\n${PAUSE}`]);
  assert.deepEqual(errors, []);
  await context.close();
});

test("an error is the program's own line, styled apart, and the run is marked", async () => {
  const { context, page, errors } = await open();
  await waitForRuns(page, [PROMPT]);
  await type(page, "abc 3");
  const error =
    "Errore: il numeratore \"abc\" non e' un numero intero. " +
    "Servono due numeri interi da -2147483648 a 2147483647, separati da uno spazio.\n";
  await waitForRuns(page, [`${PROMPT}abc 3\n${error}${PAUSE}`]);

  const line = page.locator(".esecuzione .errore");
  assert.equal(await line.textContent(), error);
  const colour = (locator) => locator.evaluate((element) => getComputedStyle(element).color);
  assert.notEqual(await colour(line), await colour(page.locator(".esecuzione .uscita").first()));
  await page.keyboard.press("Enter");
  await waitForRuns(page, [`${PROMPT}abc 3\n${error}${PAUSE}\n`, PROMPT]);
  assert.equal(await page.locator(".esecuzione").first().getAttribute("data-stato"), "1");
  assert.equal(await page.locator(".esecuzione").last().getAttribute("data-stato"), null);
  assert.deepEqual(errors, []);
  await context.close();
});

test("on a phone, a tap on the field, typing and a tap on the button work, and a tap goes on", async () => {
  const { context, page, errors } = await open({
    viewport: { width: 390, height: 844 },
    deviceScaleFactor: 3,
    isMobile: true,
    hasTouch: true,
  });
  await waitForRuns(page, [PROMPT]);
  // Nothing is wider than the phone's screen.
  const width = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(width <= 390, `the page is ${width} pixels wide`);

  await page.tap("#termini");
  await page.keyboard.type("100 75");
  await page.tap("#invio");
  const first = `${PROMPT}100 75\n${RESULT}4/3\n${PAUSE}`;
  await waitForRuns(page, [first]);
  await page.tap(".schermo");
  await waitForRuns(page, [`${first}\n`, PROMPT]);
  assert.deepEqual(errors, []);
  await context.close();
});

test("axe finds no accessibility violation, at the prompt and at the pause", async () => {
  const axe = await readFile(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
  // The page's policy lets no other script in, axe included; only this test's context waives it.
  const { context, page } = await open({ bypassCSP: true });
  await page.addScriptTag({ content: axe });
  const violations = async () =>
    (await page.evaluate(() => window.axe.run())).violations.map(
      (v) => `${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`,
    );
  await waitForRuns(page, [PROMPT]);
  assert.deepEqual(await violations(), []);
  await type(page, "abc 3");
  await page.locator(".errore").waitFor();
  assert.deepEqual(await violations(), []);
  await context.close();
});

test("the page forbids what it does not need", async () => {
  const html = await readFile(process.env.RIDUCI_PAGE, "utf8");
  const policy = html.match(/http-equiv="Content-Security-Policy" content="([^"]*)"/)[1];
  assert.match(policy, /default-src 'none'/);
  assert.doesNotMatch(policy, /unsafe-inline|https?:|\*/);
  assert.doesNotMatch(html, /(src|href|action)=["']?https?:/);
  // Images only from the page itself, and the one image is riduci's icon.
  assert.match(policy, /(^|; )img-src data:(;|$)/);
  const images = [...html.matchAll(/"data:([^;,"]+)[^"]*"/g)];
  assert.deepEqual(images.map((image) => image[1]), ["image/svg+xml"]);
  const icon = html.match(/<link rel="icon" type="image\/svg\+xml" href="data:image\/svg\+xml;base64,([^"]+)">/);
  assert.match(Buffer.from(icon[1], "base64").toString(), /^<svg[^>]*viewBox="0 0 48 48"[\s\S]*<\/svg>$/);
});

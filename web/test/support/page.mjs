// The page as the browser tests meet it: its texts, what they read of it, what they do in it, and
// what they assert of it, in any engine's tab (drive/engines.mjs).
//
// Environment: RIDUCI_PAGE, the built page.

import assert from "node:assert/strict";
import { pathToFileURL } from "node:url";
import { WAIT } from "../../drive/engines.mjs";
import { PAUSE, PROMPT, RESULT, WHAT_TO_TYPE } from "../../drive/texts.mjs";

// The tools that only read the tests' lists of states run without a page.
export const pageUrl = process.env.RIDUCI_PAGE && pathToFileURL(process.env.RIDUCI_PAGE).href;
// The tests' copy of the page, whose module is ready only when release() lets it go: a slow
// device, at a moment of the test's choosing.
export const heldPageUrl = process.env.RIDUCI_HELD_PAGE &&
  pathToFileURL(process.env.RIDUCI_HELD_PAGE).href;
export const release = (tab) => tab.evaluate(`dispatchEvent(new Event("riduci:rilascia"))`);
export { PAUSE, PROMPT, RESULT, WHAT_TO_TYPE };
// A first run that reduced 12 18, up to its pause.
export const REDUCED = `${PROMPT}12 18\n${RESULT}2/3\n${PAUSE}`;

// The text of every run so far, as the console shows it: what the program wrote and the lines
// that were sent to it, without the field the next line is typed in.
export const SHOWN_RUNS = `[...document.querySelectorAll(".esecuzione")].map((run) =>
  [...run.querySelectorAll(".pezzo > span")].map((span) => span.textContent).join(""))`;

// The exit status each run is marked with, null for one still running.
export const STATUSES =
  `[...document.querySelectorAll(".esecuzione")].map((run) => run.dataset.stato ?? null)`;

// The page's clock of its module, ready and agreeing with the page.
export const READY = `performance.getEntriesByName("riduci:ready").length > 0`;

// The words the focus is on at the pause: the run's last, which end with the pause's; null when
// the focus is elsewhere.
export const FOCUSED_PAUSE = `document.activeElement.matches(".esecuzione:last-child .pezzo:last-child")
  ? document.activeElement.textContent : null`;

// The visual lines of the last run, each as the text it shows: a line of the program's that the
// page had to wrap shows as two.
export const VISUAL_LINES = `(() => {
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

// How much wider than the window the page is: above 0, it scrolls sideways.
export const OVERFLOW = `document.documentElement.scrollWidth - innerWidth`;

// Opens URL (the page by default) in a new tab, closed when the test ends however it ends.
export async function open(t, browser, url = pageUrl, view = {}) {
  const tab = await browser.open(url, view);
  t.after(() => tab.close());
  return tab;
}

// Opens the page and waits for its first prompt.
export async function openAtPrompt(t, browser, view = {}) {
  const tab = await open(t, browser, pageUrl, view);
  await waitForRuns(tab, [PROMPT]);
  return tab;
}

// A phone's screen, WIDTH by HEIGHT, touched where the engine has a touch screen to emulate.
export const phone = (engine, width, height) =>
  (engine.can.touch ? { width, height, touch: true } : { width, height });

export async function waitForRuns(tab, expected) {
  const want = JSON.stringify(JSON.stringify(expected));
  await tab
    .waitFor(`JSON.stringify(${SHOWN_RUNS}) === ${want}`)
    .catch(async () => assert.deepEqual(await tab.evaluate(SHOWN_RUNS), expected));
}

export const fieldFocused = (tab) => tab.waitFor(`document.activeElement?.id === "termini"`);

export const fieldShown = (tab) => tab.waitFor(`!document.getElementById("riga").hidden`);

export const errorShown = (tab) => tab.waitFor(`document.querySelector(".errore") !== null`);

// Records in the page each key that reaches its window, as [key, handled]: the page's own handler
// of a key runs before the window's, and a key it took as the pause's comes marked as handled
// (defaultPrevented).
export async function recordKeys(tab) {
  await tab.evaluate(`(window.riduciKeys = [], addEventListener("keydown",
    (event) => riduciKeys.push([event.key, event.defaultPrevented])), true)`);
}

// Types a line where the focus is, as a pupil does, and sends it.
export async function typeInFocus(tab, line) {
  await tab.typeKeys(line);
  await tab.press("Enter");
}

// Types a line in the field once it shows, and sends it.
export async function type(tab, line) {
  await fieldShown(tab);
  await tab.type("#termini", line);
  await tab.press("Enter");
}

// Sends 12 18 at the first run's prompt and waits for the program's answer.
export async function reduce(tab) {
  await type(tab, "12 18");
  await waitForRuns(tab, [REDUCED]);
}

// Where an element is in the window, as the page lays it out.
export const box = (tab, selector) =>
  tab.evaluate(`(() => {
    const { x, y, width, height } = document.querySelector(${JSON.stringify(selector)})
      .getBoundingClientRect();
    return { x, y, width, height, windowHeight: innerHeight, windowWidth: innerWidth };
  })()`);

// Waits until the box of SELECTOR lies within the window, give or take SLACK pixels: the page
// brings what it shows into view as it draws the next frame. Fails with where WHAT is.
export const withinWindow = (tab, selector, what, slack = 0) =>
  tab.waitFor(`(() => {
    const { top, bottom } = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return top >= 0 && bottom <= innerHeight + ${slack};
  })()`).catch(async () => {
    const { y, height, windowHeight } = await box(tab, selector);
    assert.fail(`${what} spans ${y} to ${y + height} in ${windowHeight} pixels`);
  });

// The colour of an element's text.
export const colour = (tab, selector) =>
  tab.evaluate(`getComputedStyle(document.querySelector(${JSON.stringify(selector)})).color`);

// A phone's pointer is a finger, and the page sizes its text for it (pointer: coarse). Where the
// engine's automation has no finger to emulate, the page's own rule for one is applied by hand.
export async function asOnAPhone(tab) {
  await tab.evaluate(`(() => {
    if (matchMedia("(pointer: coarse)").matches) return true;
    const rule = [...document.styleSheets[0].cssRules].find(
      (rule) => rule.media?.mediaText === "(pointer: coarse)");
    document.documentElement.style.fontSize = rule.cssRules[0].style.fontSize;
    return true;
  })()`);
}

// The first run is marked as one that ended in an error: a screen reader names its error's words
// so, and a bar in another colour than the page's runs down its side.
export async function assertErrorMarked(tab) {
  const mark = await tab.evaluate(`(() => {
    const run = document.querySelector(".esecuzione");
    // The bar runs down the run's body, which holds its lines.
    const style = getComputedStyle(run.querySelector(".corpo"));
    const named = run.querySelector("[aria-label]");
    return { name: named?.getAttribute("aria-label"), role: run.getAttribute("role"),
      namesError: Boolean(named?.querySelector(".errore")),
      width: parseFloat(style.borderLeftWidth), line: style.borderLeftStyle,
      colour: style.borderLeftColor,
      page: getComputedStyle(document.documentElement).backgroundColor };
  })()`);
  assert.equal(mark.role, "group");
  assert.match(mark.name ?? "", /errore/, "the run is not named for its error");
  assert.ok(mark.namesError, "the error's name is not over the error's words");
  assert.ok(mark.width >= 2 && mark.line === "solid", `the bar is ${mark.width} px ${mark.line}`);
  assert.notEqual(mark.colour, mark.page, "the bar has the page's colour");
}

export async function assertNoErrors(tab) {
  assert.deepEqual(await tab.errors(), []);
}

// The message that this browser cannot run riduci shows, and it shows alone: no prompt, and no
// field, that nothing would ever answer.
export async function assertToldUnsupported(tab) {
  await tab.waitFor(`document.getElementById("non-supportato")?.checkVisibility?.() ?? ` +
    `!document.getElementById("non-supportato").hidden`);
  const told = await tab.evaluate(`document.getElementById("non-supportato").textContent`);
  assert.match(told, /non può eseguire riduci/);
  assert.match(told, /aggiornarlo|un altro browser/);
  assert.deepEqual(await tab.evaluate(`["terminale", "non-avviato"].map((id) =>
    document.getElementById(id).getClientRects().length)`), [0, 0],
  "the prompt and the field, or the other message, show with the message");
}

// Waits until an expression, which may be a promise, holds in the page.
export async function until(tab, expression, what) {
  const deadline = Date.now() + WAIT;
  while (!(await tab.evaluate(expression))) {
    assert.ok(Date.now() < deadline, `${what} never came`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

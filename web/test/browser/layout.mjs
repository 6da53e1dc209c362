// Layout, zoom and phones: where the field is, how the text grows with zoom and wraps, a phone's
// narrow screen and touch, the field and its button in view at every prompt.

import assert from "node:assert/strict";
import { test } from "node:test";
import {
  asOnAPhone, assertNoErrors, box, errorShown, fieldFocused, fieldShown, open, openAtPrompt,
  OVERFLOW, PAUSE, pageUrl, phone, PROMPT, RESULT, type, typeInFocus, VISUAL_LINES, waitForRuns,
  withinWindow,
} from "../support/page.mjs";
import { engine, session } from "../support/browser.mjs";

test("the line is typed where a console takes it: on the prompt's line, after the prompt", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
  const prompt = await box(tab, ".esecuzione .uscita");
  const field = await box(tab, "#termini");
  assert.ok(field.x >= prompt.x + prompt.width - 1, "the field is not after the prompt");
  assert.ok(
    Math.abs(field.y + field.height / 2 - (prompt.y + prompt.height / 2)) < prompt.height,
    "the field is not on the prompt's line",
  );
});

test("the field asks a phone for its full keyboard, with the space and the minus sign", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
  // A digits-only keypad lacks the letters' row, and the space and the minus sign with it.
  assert.deepEqual(await tab.evaluate(`[document.getElementById("termini").type,
    document.getElementById("termini").inputMode]`), ["text", ""]);
});

test("the text grows with the browser's zoom, and wraps inside the window", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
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
  await errorShown(tab);
  const overflow = () => tab.evaluate(OVERFLOW);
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
  await fieldShown(tab);
  const narrow = await tab.evaluate("innerWidth");
  for (const selector of ["#termini", "#invio"]) {
    const { x, width } = await box(tab, selector);
    assert.ok(x >= 0 && x + width <= narrow, `spaced, ${selector} spans ${x} to ${x + width}`);
  }
});

test("on a phone, a tap on the field, typing and a tap on the button work, and a tap goes on", async (t) => {
  const tab = await openAtPrompt(t, session.browser, phone(engine, 390, 844));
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
    const tab = await session.browser.open(pageUrl, phone(engine, width, 800));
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
      const overflow = await tab.evaluate(OVERFLOW);
      assert.ok(overflow <= 0, `at ${width} pixels the page is ${overflow} pixels too wide`);
      // Legible as the phone shows it: a page without its viewport would be laid out 980
      // pixels wide and shown shrunk to the screen (Chromium, which emulates a phone's).
      const size = await tab.evaluate(`parseFloat(getComputedStyle(document.documentElement)
        .fontSize) * (visualViewport?.scale ?? 1)`);
      assert.ok(size >= 13, `at ${width} pixels the text shows ${size} pixels high`);
      // A button a finger can hit: 44 pixels each way, as Apple, Google and WCAG 2.5.5 ask.
      await tab.press("x");
      await fieldShown(tab);
      const button = await box(tab, "#invio");
      assert.ok(button.width >= 44 && button.height >= 44,
        `at ${width} pixels the button is ${button.width} by ${button.height}`);
      // A long line typed without spaces wraps; the page never scrolls sideways.
      await type(tab, "1".repeat(60));
      await errorShown(tab);
      const wider = await tab.evaluate(OVERFLOW);
      assert.ok(wider <= 0, `at ${width} pixels a long line makes the page ${wider} too wide`);
    } finally {
      await tab.close();
    }
  }
});

// The text follows the screen's width there, down to what the narrowest screen and the
// browser's smallest text size give, at which the word Invio alone is narrower than a finger.
(engine.can.textSize ? test : test.skip)("on a folding phone's outer screen, with the browser's text at its smallest, Invio is still a finger's size", async (t) => {
  // 280 pixels wide, as a Galaxy Z Fold's outer screen; 9 pixels, the smallest text size that
  // Chrome's settings offer.
  const tab = await openAtPrompt(t, session.browser, phone(engine, 280, 653));
  await tab.textSize(9);
  await asOnAPhone(tab);
  const button = await box(tab, "#invio");
  assert.ok(button.width >= 44 && button.height >= 44,
    `the button is ${button.width} by ${button.height}`);
});

test("the field is focused and in view with its button at every prompt, once the runs fill the window", async (t) => {
  const tab = await open(t, session.browser, pageUrl, { width: 1280, height: 800 });
  for (let run = 1; run <= 7; run += 1) {
    await tab.waitFor(`document.querySelectorAll(".esecuzione").length === ${run}`);
    for (const selector of ["#termini", "#invio"]) {
      await withinWindow(tab, selector, `at run ${run} ${selector}`);
    }
    // The pupil types at once, where the focus is; the test focuses nothing.
    await fieldFocused(tab);
    await typeInFocus(tab, "12 18");
    await tab.waitFor(`document.querySelectorAll(".esecuzione")[${run - 1}].textContent.includes("Premere")`);
    // And the pause's line, the last the program wrote; a fraction of a pixel is the engine's
    // rounding.
    await withinWindow(tab, ".esecuzione:last-child .pezzo:last-child > span:last-child",
      `at run ${run} the pause`, 1);
    await tab.press("x");
  }
  await assertNoErrors(tab);
});

test("at 400 % zoom and after the window turns, what the program waits on stays in view: the pause's words, the field", async (t) => {
  const tab = await open(t, session.browser, pageUrl, { width: 360, height: 640 });
  const inView = async (selector, what) => {
    await tab.waitFor(`(() => { const rect = [...document.querySelector(${JSON.stringify(selector)})
      .getClientRects()].pop(); return rect && rect.top >= 0 && rect.bottom <= innerHeight + 1; })()`)
      .catch(async () => assert.fail(`${what} is out of view: ${JSON.stringify(await box(tab, selector))}`));
  };
  const pauseWords = ".esecuzione:last-child .pezzo:last-child > span:last-child";
  // An error's step, taller than a window of 320 by 360 CSS pixels.
  await tab.resize(320, 360);
  await fieldFocused(tab);
  await typeInFocus(tab, "99999999999 3");
  await errorShown(tab);
  await inView(pauseWords, "at 400 %, the pause's words");
  // A result's pause, then the window turned and zoomed back.
  await tab.press("x");
  await fieldShown(tab);
  await typeInFocus(tab, "-2147483648 2");
  await tab.waitFor(`document.querySelectorAll(".esecuzione")[1].textContent.includes("Premere")`);
  for (const [width, height] of [[640, 360], [320, 360], [360, 640]]) {
    await tab.resize(width, height);
    await inView(pauseWords, `in a window of ${width} by ${height}, the pause's words`);
  }
  await tab.press("x");
  await fieldShown(tab);
  for (const [width, height] of [[640, 360], [320, 360]]) {
    await tab.resize(width, height);
    await inView("#riga", `in a window of ${width} by ${height}, the field's line`);
  }
  await assertNoErrors(tab);
});

test("a tap anywhere on the prompt's line puts the cursor in the field: on the prompt, and on the empty part beside the field", async (t) => {
  const tab = await openAtPrompt(t, session.browser, phone(engine, 820, 1180));
  // Where no key or tap has been, a tablet shows no keyboard, and the field has no cursor.
  await tab.evaluate(`document.activeElement.blur()`);
  await tab.tap(".esecuzione .uscita");
  await fieldFocused(tab);
  const button = await box(tab, "#invio");
  const beside = [(button.x + button.width + button.windowWidth) / 2, button.y + button.height / 2];
  await tab.evaluate(`document.activeElement.blur()`);
  await tab.clickAt(...beside);
  await fieldFocused(tab).catch(() => assert.fail(`a tap at ${beside} beside the field did not focus it`));
  await assertNoErrors(tab);
});

// Accessibility: what a screen reader is given to read, the focus a keyboard user follows, and
// axe-core's checks of WCAG at each step of a run and on a phone. (The pause's focus is
// pause.mjs's; the error run's mark, runs.mjs's; a real screen reader, screen_reader/.)

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { test } from "node:test";
import { PNG } from "pngjs";
import {
  box, errorShown, fieldFocused, heldPageUrl, open, openAtPrompt, pageUrl, PROMPT, reduce,
  REDUCED, release, type, waitForRuns,
} from "../support/page.mjs";
import { still } from "../support/states.mjs";
import { session } from "../support/browser.mjs";

// The pixels that differ between two pictures of the window in a band around a box, where a
// ring around it shows: 0.1rem from the box and 0.15rem wide, 6 pixels in a laptop's window,
// short of the field's own ring, 12 pixels away.
function changedAround(before, after, { x, y, width, height, windowWidth }) {
  const [one, other] = [before, after].map((bytes) => PNG.sync.read(bytes));
  const scale = one.width / windowWidth;
  const band = Math.round(6 * scale);
  // A pixel the box's edge passes through is the box's own.
  const [left, top] = [Math.floor(x * scale), Math.floor(y * scale)];
  const [right, bottom] = [Math.ceil((x + width) * scale), Math.ceil((y + height) * scale)];
  let changed = 0;
  const [firstRow, lastRow] = [Math.max(0, top - band), Math.min(one.height, bottom + band)];
  const [firstColumn, lastColumn] = [Math.max(0, left - band), Math.min(one.width, right + band)];
  for (let row = firstRow; row < lastRow; row += 1) {
    for (let column = firstColumn; column < lastColumn; column += 1) {
      const inside = column >= left && column < right && row >= top && row < bottom;
      const at = (row * one.width + column) * 4;
      if (!inside && one.data.readUInt32BE(at) !== other.data.readUInt32BE(at)) changed += 1;
    }
  }
  return changed;
}

test("what a screen reader reads: a title and a heading that say what the page does, a named log of the program's words alone", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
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

test("a keyboard user sees where the focus is: a ring around the field in the accent's colour", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
  await fieldFocused(tab);
  // Typing is what shows a ring where only the keyboard's focus has one.
  await tab.typeKeys("1");
  const ring = await tab.evaluate(`(() => {
    const style = getComputedStyle(document.getElementById("termini"));
    return [style.outlineStyle, parseFloat(style.outlineWidth) >= 2, style.outlineColor];
  })()`);
  assert.deepEqual(ring, ["solid", true, "rgb(255, 209, 102)"]);
});

// The button keeps a mouse's focus until the program answers, which on a slow device takes a
// while: the tests' copy of the page whose module is ready only when released is that device.
// Nor does the click send the focus to the field, whose ring would show.
test("a pupil who clicks Invio sees no ring around it, which only the keyboard's focus shows, nor around the field", async (t) => {
  const tab = await open(t, session.browser, heldPageUrl);
  await waitForRuns(tab, [PROMPT]);
  await fieldFocused(tab);
  await tab.typeKeys("12 18");
  const button = await box(tab, "#invio");
  await tab.clickAt(button.x + button.width / 2, button.y + button.height / 2);
  await waitForRuns(tab, [`${PROMPT}12 18\n`]);
  // Clicked, then with nothing focused, each once drawn: around the button, the two pictures
  // are one.
  await still(tab);
  const clicked = await tab.picture();
  await tab.evaluate(`document.activeElement.blur()`);
  await still(tab);
  const unfocused = await tab.picture();
  assert.equal(changedAround(clicked, unfocused, await box(tab, "#invio")), 0,
    "the clicked button shows a ring");
  assert.equal(changedAround(clicked, unfocused, await box(tab, "#termini")), 0,
    "the field shows a ring once Invio is clicked");
  await release(tab);
  await waitForRuns(tab, [REDUCED]);
});

test("axe finds no accessibility violation: at the prompt, after a result, at an error's pause, on a phone", async (t) => {
  const axe = await readFile(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
  const tab = await open(t, session.browser, pageUrl, { injecting: true });
  await waitForRuns(tab, [PROMPT]);
  await tab.inject(axe);
  const violations = async (where) => {
    await tab.evaluate(`(window.riduciAxe = null, axe.run().then((result) => {
      riduciAxe = result.violations.map((v) => v.id + ": " + v.nodes.map((n) => n.target).join(", "));
    }), true)`);
    await tab.waitFor(`window.riduciAxe !== null`, 30_000);
    assert.deepEqual(await tab.evaluate(`riduciAxe`), [], where);
  };
  await fieldFocused(tab);
  await violations("at the prompt");
  await reduce(tab);
  await violations("after a result");
  await tab.press("x");
  await type(tab, "abc");
  await errorShown(tab);
  await violations("at an error's pause");
  await tab.resize(360, 740);
  await violations("at 360 pixels");
});

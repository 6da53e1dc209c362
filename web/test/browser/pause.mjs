// The pause: the focus on its words, the keys that read or move and do not end it, the keys and
// taps that do.

import assert from "node:assert/strict";
import { test } from "node:test";
import {
  assertNoErrors, fieldFocused, FOCUSED_PAUSE, openAtPrompt, PAUSE, PROMPT, recordKeys, reduce,
  REDUCED, SHOWN_RUNS, type, waitForRuns,
} from "../support/page.mjs";
import { session } from "../support/browser.mjs";

// The field cannot be seen: gone, or leaving.
const FIELD_UNSEEN = `(() => { const form = document.getElementById("riga");
  return form.getClientRects().length === 0 || getComputedStyle(form).opacity === "0"; })()`;

// The ends of the result's line, in the window's CSS pixels, a little inside them, and its height.
const RESULT_ENDS = `(() => {
  const walker = document.createTreeWalker(document.querySelector(".esecuzione:last-child"),
    NodeFilter.SHOW_TEXT);
  while (walker.nextNode() && !walker.currentNode.data.includes("La frazione ridotta")) {}
  const range = document.createRange();
  const start = walker.currentNode.data.indexOf("La frazione ridotta");
  range.setStart(walker.currentNode, start);
  range.setEnd(walker.currentNode, walker.currentNode.data.indexOf("\\n", start));
  const line = range.getClientRects()[0];
  const middle = (line.top + line.bottom) / 2;
  return [[line.left + 2, middle], [line.right - 2, middle], line.bottom - line.top];
})()`;

test("at the pause the focus is on the pause's words, and keys that read or move do not end it", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
  await reduce(tab);
  // The focus is on the run's last words, which end with the pause's, not on the page's body.
  await tab.waitFor(`(${FOCUSED_PAUSE}) !== null`);
  assert.ok((await tab.evaluate(FOCUSED_PAUSE)).endsWith(PAUSE),
    await tab.evaluate(FOCUSED_PAUSE));
  // The field is not seen from then on, though it leaves the page only a moment later.
  assert.ok(await tab.evaluate(FIELD_UNSEEN), "the field is seen at the pause");
  await recordKeys(tab);
  const reading = ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "PageUp", "PageDown",
    "Home", "End", "Shift"];
  for (const key of reading) {
    await tab.press(key);
  }
  await tab.waitFor(`riduciKeys.length === ${reading.length}`);
  assert.deepEqual(await tab.evaluate("riduciKeys"), reading.map((key) => [key, false]));
  assert.notEqual(await tab.evaluate(FOCUSED_PAUSE), null, "the focus left the pause");
  // Then a key that types: it is the key, and the next run asks for a line in the field.
  await tab.press("x");
  await waitForRuns(tab, [`${REDUCED}\n`, PROMPT]);
  assert.deepEqual((await tab.evaluate("riduciKeys")).at(-1), ["x", true]);
  await fieldFocused(tab);
  // Tab moves on from the pause, and is not the key either.
  await type(tab, "12 18");
  await tab.waitFor(`(${FOCUSED_PAUSE}) !== null`);
  await tab.press("Tab");
  await tab.waitFor(`riduciKeys.at(-1)[0] === "Tab"`);
  assert.deepEqual((await tab.evaluate("riduciKeys")).at(-1), ["Tab", false]);
  assert.notEqual(await tab.evaluate("document.activeElement.id"), "termini",
    "Tab at the pause went to the field");
  await tab.evaluate(`document.querySelector(".schermo").click()`);
  await waitForRuns(tab, [`${REDUCED}\n`, `${REDUCED}\n`, PROMPT]);
  await assertNoErrors(tab);
});

test("at the pause a modifier alone is not the key, and the result stays", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
  await reduce(tab);
  // A modifier alone (Control, say, as Ctrl+C to copy the result begins) reaches the window
  // unhandled by the page, whose handler runs first.
  await recordKeys(tab);
  await tab.press("Shift");
  await tab.press("Control");
  await tab.waitFor(`riduciKeys.length === 2`);
  assert.deepEqual(await tab.evaluate("riduciKeys"), [["Shift", false], ["Control", false]]);
  assert.deepEqual(await tab.evaluate(SHOWN_RUNS), [REDUCED]);
  await tab.press("x");
  await waitForRuns(tab, [`${REDUCED}\n`, PROMPT]);
  await assertNoErrors(tab);
});

test("at the pause a pupil selects the result and copies it, and the pause still waits", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
  await reduce(tab);
  await tab.waitFor(`(${FOCUSED_PAUSE}) !== null`);
  // What the page did with each click and key (whether it took it as the key), and what each
  // copy took, seen by the window once the page's own handler has run.
  await recordKeys(tab);
  await tab.evaluate(`(window.riduciClicks = [], window.riduciCopies = [],
    addEventListener("mouseup", () => riduciClicks.push("up")),
    addEventListener("click", (event) => riduciClicks.push(event.defaultPrevented)),
    addEventListener("copy", () => riduciCopies.push(String(getSelection()))), true)`);
  const [from, to, height] = await tab.evaluate(RESULT_ENDS);
  await tab.drag(from, to);
  // A click after a mouseup comes in the same task: once the mouseup is seen, so is any click.
  await tab.waitFor(`riduciClicks.includes("up")`);
  assert.ok(!(await tab.evaluate("riduciClicks")).includes(true), "the drag ended the pause");
  assert.match(await tab.evaluate("String(getSelection())"), /La frazione ridotta risulta: 2\/3/);
  await tab.pressWith("Control", "c");
  await tab.waitFor(`riduciKeys.some(([key]) => key.toLowerCase() === "c")`);
  assert.ok(!(await tab.evaluate("riduciKeys")).some(([, taken]) => taken),
    "Control+C ended the pause");
  await tab.waitFor("riduciCopies.length === 1");
  assert.match((await tab.evaluate("riduciCopies"))[0], /La frazione ridotta risulta: 2\/3/);
  assert.deepEqual(await tab.evaluate(SHOWN_RUNS), [REDUCED]);
  // With nothing selected, a click goes on: on the line above, so that it is not taken with
  // the drag's for a double click, which would select a word.
  await tab.evaluate("(getSelection().removeAllRanges(), true)");
  const above = [from[0] + 4 * height, from[1] - height];
  await tab.drag(above, above);
  await waitForRuns(tab, [`${REDUCED}\n`, PROMPT]);
  await assertNoErrors(tab);
});

test("at the pause a tap anywhere goes on: on the heading, on the words, in the margin, on the empty screen below", async (t) => {
  // A window tall enough that the runs never scroll the heading out of it.
  const tab = await openAtPrompt(t, session.browser, { width: 1024, height: 1000 });
  // Each point in the window's CSS pixels: the words' is the result's line, at each pause.
  const points = await tab.evaluate(`(() => {
    const heading = document.querySelector("h1").getBoundingClientRect();
    return [["the heading", heading.left + 20, (heading.top + heading.bottom) / 2],
      ["the left margin", 2, heading.bottom + 40],
      ["the right margin", innerWidth - 3, (heading.top + heading.bottom) / 2],
      ["the empty screen below", innerWidth / 2, innerHeight - 10], ["the words"]];
  })()`);
  const runs = [];
  for (const [where, ...point] of points) {
    await type(tab, "12 18");
    await tab.waitFor(`(${FOCUSED_PAUSE}) !== null`);
    runs.push(`${REDUCED}\n`);
    const [x, y] = point.length ? point : (await tab.evaluate(RESULT_ENDS))[0];
    await tab.clickAt(x, y);
    await waitForRuns(tab, [...runs, PROMPT]).catch(() => assert.fail(`a tap on ${where} did not go on`));
  }
  await assertNoErrors(tab);
});

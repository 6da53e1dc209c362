// The page as a whole, at every state a pupil meets (support/states.mjs): as it looks, against a
// picture of it that a person has looked at; as a screen reader is given it, against the
// accessibility tree kept as text; and held to the page's general rules over every element
// (support/rules.mjs), axe-core's enhanced contrast of 7:1 among them, and over its picture. A
// fault anywhere on the page, in the markup, the style or the glue, changes one of them.

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { test } from "node:test";
import { assertHeardAsBefore, assertLooksAsBefore, heard } from "../support/references.mjs";
import { FOCUS_RINGS, LENGTHS, pictureBroken, RINGS_WHOLE, RULES } from "../support/rules.mjs";
import { caretBack, reachState, states } from "../support/states.mjs";
import { engine, session } from "../support/browser.mjs";

const axeSource = readFile(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

// What axe-core finds against WCAG 2.1 A and AA, and against the enhanced contrast of AAA.
async function axeViolations(tab) {
  await tab.inject(await axeSource);
  await tab.evaluate(`(window.riduciAxe = null, axe.run(document, {
    runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"] },
    rules: { "color-contrast-enhanced": { enabled: true } },
  }).then((result) => {
    riduciAxe = result.violations.map((v) => v.id + ": " + v.nodes.map((n) => n.target).join(", "));
  }), true)`);
  await tab.waitFor(`window.riduciAxe !== null`, 30_000);
  return tab.evaluate(`riduciAxe`);
}

// In forced colours the pupil's own colours replace the page's, and the page's rules of colour
// are theirs to keep.
const COLOUR_RULES = ["the form controls have the console's colours and an edge",
  "the theme, the scrollbars and the controls are dark"];

for (const state of states) {
  const can = !state.needs || engine.can[state.needs];
  (can ? test : test.skip)(`the page as a whole at ${state.name}: its picture, what a screen reader is given, and its rules`, async (t) => {
    // A test's script in the page waives its policy, in Chromium: a state that shows what the
    // policy does is seen as it is, without axe-core.
    const injecting = !state.policy;
    const tab = await reachState(t, session.browser, engine, { ...state,
      view: (which) => ({ ...state.view(which), injecting }) });
    // The picture first, and the tree: the rules' checks move the focus about.
    const picture = await tab.picture();
    const broken = await pictureBroken(tab, picture);
    await assertLooksAsBefore(engine.name, state.name, picture);
    if (engine.can.accessibilityTree) {
      await assertHeardAsBefore(state.name, heard(await tab.accessibilityTree()));
    }
    const forced = state.name === "forced-colours";
    await caretBack(tab);
    for (const [rule, expression] of Object.entries(RULES)) {
      if (forced && COLOUR_RULES.includes(rule)) continue;
      const found = await tab.evaluate(expression);
      if (found.length) broken[rule] = found;
    }
    // A key first, which makes the focus a keyboard user's and ends nothing: an arrow, which
    // WebKit counts as the keyboard's where it does not count Shift.
    await tab.press("ArrowLeft");
    const rings = await tab.evaluate(FOCUS_RINGS);
    if (rings.length) broken["every focus shows a ring"] = rings;
    const cut = await tab.evaluate(RINGS_WHOLE);
    if (cut.length) broken["no ring is cut by the window's edge or a box around it"] = cut;
    if (!forced && injecting) {
      const violations = await axeViolations(tab);
      if (violations.length) broken["axe-core"] = violations;
    }
    assert.deepEqual(broken, {}, `at ${state.name}`);
  });
}

// Every size on the page follows the browser's own text size, which a pupil who sees poorly
// sets larger: twice the text size, twice every length.
const textSize = engine.can.textSize ? test : test.skip;
textSize("every size on the page follows the browser's text size, at every state", async (t) => {
  for (const state of states.filter((each) => !each.needs)) {
    const tab = await reachState(t, session.browser, engine, state);
    const normal = await tab.evaluate(LENGTHS);
    await tab.textSize(32);
    const large = await tab.evaluate(LENGTHS);
    // A finger's page fits its lines to the screen's width too: there every size grows.
    // An engine draws a line or a ring in whole pixels.
    const scaled = state.touch ? (value, now) => now > 1.2 * value
      : (value, now) => Math.abs(now - 2 * value) <= Math.max(0.2 * value, 1.5);
    const unscaled = Object.entries(normal)
      .filter(([length, value]) => !scaled(value, large[length]))
      .map(([length, value]) => `${length}: ${value} to ${large[length]}`);
    assert.deepEqual(unscaled, [], `at ${state.name}`);
    await tab.close();
  }
});

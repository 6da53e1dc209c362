// The walk's rules of where things are and of each run's block (test/walk/rules.mjs), on small
// pictures and layouts drawn here: what a pupil would see wrong is found, at any pixel ratio and
// beside a scrollbar, and what is right is left alone.

import assert from "node:assert/strict";
import { test } from "node:test";
import { PNG } from "pngjs";
import { blocks, placing } from "../walk/rules.mjs";

const LINE = 20;
const BAR = [255, 140, 140];

// Two runs of two lines each, a blank line between them, both ended in an error.
const layout = (windowWidth = 200) => ({
  runs: [
    { error: true, lines: [{ top: 10, bottom: 30 }, { top: 30, bottom: 50 }] },
    { error: true, lines: [{ top: 70, bottom: 90 }, { top: 90, bottom: 110 }] },
  ],
  barX: 10, barColour: "rgb(255, 140, 140)", rem: 16, lineHeight: LINE,
  width: 190, windowWidth, height: 150, overflow: 0, focused: "termini", focusedRects: [],
  field: { left: 10, right: 100, top: 110, bottom: 130 }, pauseWords: null,
});

// A black window WIDTH by 150 CSS pixels at SCALE device pixels each, with a bar 5 pixels wide
// from BAR_X down each band [top, bottom] of BANDS.
function picture(bands, { scale = 1, width = 200 } = {}) {
  const png = new PNG({ width: width * scale, height: 150 * scale });
  png.data.fill(0);
  for (let i = 3; i < png.data.length; i += 4) png.data[i] = 255;
  for (const [top, bottom] of bands) {
    for (let y = top * scale; y < bottom * scale; y += 1) {
      for (let x = 10 * scale; x < 15 * scale; x += 1) {
        png.data.set(BAR, (y * png.width + x) * 4);
      }
    }
  }
  return PNG.sync.write(png);
}

test("each error run's bar runs down its own lines and no further, at any pixel ratio, beside a scrollbar", () => {
  for (const [what, bands, broken] of [
    ["a bar down each run, a blank line between", [[8, 52], [68, 112]], false],
    ["the bars joined over the blank line", [[8, 112]], true],
    ["a piece of bar on the blank line", [[8, 52], [55, 65], [68, 112]], true],
    ["a run's last line without its bar", [[8, 52], [68, 90]], true],
  ]) {
    for (const scale of [1, 3]) {
      for (const windowWidth of [200, 215]) {
        const found = blocks(layout(windowWidth), picture(bands, { scale, width: windowWidth }));
        assert.equal(found.length > 0, broken, `${what}, at ${scale}x in ${windowWidth} px: ${found}`);
      }
    }
  }
});

test("at a prompt the field is focused and in view, and no focus ring is cut by the window's edge", () => {
  const ring = (left, right) => [{ left, right, top: 110, bottom: 130 }];
  for (const [what, change, wants, broken] of [
    ["a prompt as it should be", {}, "line", false],
    ["the focus elsewhere", { focused: "pezzo" }, "line", true],
    ["the field below the window", { field: { left: 10, right: 100, top: 160, bottom: 180 } }, "line", true],
    ["a ring inside the window", { focusedRects: ring(4, 186) }, "line", false],
    ["a ring past the right edge", { focusedRects: ring(4, 193) }, "line", true],
    ["the page wider than the window", { overflow: 8 }, "line", true],
    ["the pause's words out of view", { pauseWords: { left: 0, right: 50, top: 150, bottom: 170 } }, "key", true],
  ]) {
    const found = placing({ ...layout(), ...change }, wants);
    assert.equal(found.length > 0, broken, `${what}: ${found}`);
  }
});

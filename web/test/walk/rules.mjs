// The rules that hold after every step of a walk, wherever the pupil has got to: each gives what
// breaks it, as a list of sentences, an empty list being a rule kept. They read the page as the
// pupil meets it: where things are on the screen, what has the focus, and the picture.

import { PNG } from "pngjs";
import { RULES } from "../support/rules.mjs";

// The page's general rules (support/rules.mjs), all in one round trip.
export const GENERAL = `(() => {
  const names = ${JSON.stringify(Object.keys(RULES))};
  return [${Object.values(RULES).join(",\n")}].flatMap((broken, i) =>
    broken.map((sentence) => names[i] + ": " + sentence));
})()`;

// Where the screen shows things, in CSS pixels of the document's window (a frame's own, when
// framed): each run's text, as bands from the top of its first line to the bottom of its last,
// each of its lines, and whether it ended in an error; the column where a run's bar is drawn, and
// the bar's colour; the window's size; and what has the focus, with its ring.
export const LAYOUT = `(() => {
  const runs = [...document.querySelectorAll(".esecuzione")].map((run) => {
    const lines = [];
    const walker = document.createTreeWalker(run, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.parentElement.closest(".pezzo")) continue;
      for (let i = 0; i < node.length; i += 1) {
        if (node.data[i] === "\\n") continue;
        const range = document.createRange();
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const rect = [...range.getClientRects()].pop();
        if (!rect || rect.height === 0) continue;
        const last = lines[lines.length - 1];
        if (last && Math.abs(rect.top - last.top) < rect.height / 2) {
          last.bottom = Math.max(last.bottom, rect.bottom);
        } else {
          lines.push({ top: rect.top, bottom: rect.bottom });
        }
      }
    }
    return { error: run.matches("[data-errore]"), lines };
  });
  const root = getComputedStyle(document.documentElement);
  const rem = parseFloat(root.fontSize);
  // The element that draws an error run's bar: the run, or the first within it with a border.
  const erringRun = document.querySelector(".esecuzione[data-errore]");
  const erring = erringRun && [erringRun, ...erringRun.querySelectorAll("*")]
    .find((element) => parseFloat(getComputedStyle(element).borderLeftWidth) > 0);
  const focused = document.activeElement;
  const style = getComputedStyle(focused);
  const ring = style.outlineStyle === "none" ? 0 :
    parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
  return {
    runs,
    barX: document.getElementById("terminale").getBoundingClientRect().left,
    barColour: erring ? getComputedStyle(erring).borderLeftColor : null,
    rem,
    lineHeight: parseFloat(getComputedStyle(document.getElementById("schermo")).lineHeight) || 1.4 * rem,
    width: document.documentElement.clientWidth,
    windowWidth: innerWidth,
    height: innerHeight,
    overflow: document.documentElement.scrollWidth - document.documentElement.clientWidth,
    focused: focused.id || focused.className,
    focusedRects: [...focused.getClientRects()].map(({ left, right, top, bottom }) =>
      ({ left: left - ring, right: right + ring, top: top - ring, bottom: bottom + ring })),
    field: document.getElementById("riga").hidden ? null :
      document.getElementById("termini").getBoundingClientRect().toJSON(),
    pauseWords: [...(document.querySelector(".esecuzione:last-child .pezzo:last-child")
      ?.getClientRects() ?? [])].pop()?.toJSON() ?? null,
  };
})()`;

const inside = (rect, layout) => rect.left >= -0.5 && rect.top >= -0.5 &&
  rect.right <= layout.width + 0.5 && rect.bottom <= layout.height + 0.5;

// What breaks the rules of where things are, at a prompt (WANTS "line") or at the pause ("key").
export function placing(layout, wants) {
  const broken = [];
  if (layout.overflow > 0) broken.push(`the page is ${layout.overflow} px wider than the window`);
  if (wants === "line") {
    if (layout.focused !== "termini") broken.push(`at a prompt the focus is on ${layout.focused}`);
    if (!layout.field || !inside(layout.field, layout)) {
      broken.push(`at a prompt the field is out of view: ${JSON.stringify(layout.field)}`);
    }
  }
  if (wants === "key" && (!layout.pauseWords || !inside(layout.pauseWords, layout))) {
    broken.push(`at the pause its words are out of view: ${JSON.stringify(layout.pauseWords)}`);
  }
  const ringHeight = Math.max(0, ...layout.focusedRects.map((rect) => rect.bottom)) -
    Math.min(...layout.focusedRects.map((rect) => rect.top));
  for (const rect of layout.focusedRects) {
    const cutSideways = rect.left < -0.5 || rect.right > layout.width + 0.5;
    // Across, a ring is cut where it straddles the top or the bottom edge; one wholly out of
    // view is the rule of what is in view.
    const straddles = (edge) => rect.top < edge - 0.5 && rect.bottom > edge + 0.5;
    const cutAcross = ringHeight <= layout.height && (straddles(0) || straddles(layout.height));
    if (cutSideways || cutAcross) {
      broken.push(`the focus ring of ${layout.focused} is cut by the window's edge: ` +
        `${JSON.stringify(rect)} in ${layout.width}x${layout.height}`);
    }
  }
  return broken;
}

// What breaks the rule that each run is its own block, in the picture PNG of the window, the
// document being at OFFSET in it, in a window OFFSET.width wide: an error run's bar runs down its own lines, all of them, and no
// further; between two runs a blank line without a bar.
export function blocks(layout, png, offset = { x: 0, y: 0, width: layout.windowWidth, height: layout.height }) {
  if (!layout.barColour) return [];
  const picture = PNG.sync.read(png);
  const scale = picture.width / offset.width;
  const want = (layout.barColour.match(/[\d.]+/g) ?? []).slice(0, 3).map(Number);
  const x = Math.round((offset.x + layout.barX + 0.15 * layout.rem) * scale);
  const barAt = (y) => {
    const row = Math.round((offset.y + y) * scale);
    if (row < 0 || row >= picture.height) return null;
    const at = (row * picture.width + x) * 4;
    return want.every((channel, i) => Math.abs(picture.data[at + i] - channel) <= 24);
  };
  const broken = [];
  const runs = layout.runs.filter((run) => run.lines.length);
  const pad = 0.25 * layout.lineHeight;
  const own = (y) => runs.some((run) => run.error &&
    y >= run.lines[0].top - pad && y <= run.lines[run.lines.length - 1].bottom + pad);
  const seen = new Set();
  for (let y = 0; y < Math.min(layout.height, offset.height); y += 1 / scale) {
    if (barAt(y) && !own(y)) {
      const line = Math.floor(y / layout.lineHeight);
      if (!seen.has(line)) broken.push(`a bar at ${Math.round(y)} px, outside every error run's lines`);
      seen.add(line);
    }
  }
  runs.forEach((run, number) => {
    if (!run.error) return;
    for (const line of run.lines) {
      const middle = (line.top + line.bottom) / 2;
      // A line scrolled out of the window, or of the frame that shows the page, is not pictured.
      if (middle < 0 || middle >= Math.min(layout.height, offset.height)) continue;
      if (barAt(middle) === false) {
        broken.push(`run ${number + 1} ended in an error, and its line at ${Math.round(middle)} px has no bar`);
      }
    }
  });
  return broken;
}

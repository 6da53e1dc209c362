// riduci framed in a class page: a teacher pastes an <iframe> into a learning platform, a site
// builder or a blog, which frames it from another site, and often sandboxes what it frames. The
// app's folder and the single page each run the cycle there, in a plain frame and in sandboxed
// ones with and without their own origin, with and without forms, once the pupil taps into the
// field: a frame of another site may not take the focus as it loads, so nothing waits for it.
// Where the sandbox runs no script, the page says that riduci did not start.

import assert from "node:assert/strict";
import { dirname } from "node:path";
import { test } from "node:test";
import { classPage } from "../support/class_page.mjs";
import { host, SCHOOL_FOLDER } from "../support/host.mjs";
import { WAIT } from "../../drive/engines.mjs";
import { PROMPT, REDUCED, SHOWN_RUNS } from "../support/page.mjs";
import { session } from "../support/browser.mjs";

// The frames a host gives what it embeds: none of the sandbox, the sandbox that most learning
// platforms use, and that sandbox with the frame's own origin given back; and sandboxes that
// allow scripts but no forms, which refuse every submission of the page's form.
const FRAMES = [
  ["a plain frame", null],
  ["a frame sandboxed without its own origin", "allow-scripts allow-forms"],
  ["a frame sandboxed with its own origin", "allow-scripts allow-forms allow-same-origin"],
  ["a frame sandboxed with scripts alone", "allow-scripts"],
  ["a frame sandboxed with scripts and its own origin, without forms", "allow-scripts allow-same-origin"],
];

// Sandboxes that run no script: the page can only say that riduci did not start.
const SCRIPTLESS = [
  ["a frame sandboxed with nothing allowed", ""],
  ["a frame sandboxed with forms and its own origin, without scripts", "allow-forms allow-same-origin"],
];

// What is framed: the app from a folder of the school's site, and the single page from any host.
const FRAMED = [
  ["the app", () => process.env.RIDUCI_APP, { folder: SCHOOL_FOLDER }, ""],
  ["the single page", () => dirname(process.env.RIDUCI_PAGE), {}, "riduci.html"],
];

const runsShown = (expected) =>
  `JSON.stringify(${SHOWN_RUNS}) === ${JSON.stringify(JSON.stringify(expected))}`;

// Taps, as the pupil does, the element SELECTOR finds in the frame INSIDE, where the frame shows
// it in the class page of TAB.
async function tapInFrame(tab, inside, selector) {
  const frameCorner = `(() => {
    const frame = document.querySelector("iframe");
    const { left, top } = frame.getBoundingClientRect();
    return [left + frame.clientLeft, top + frame.clientTop];
  })()`;
  // The element's centre, and whether a tap there reaches it, read after the frame's next paint.
  const centre = `new Promise((resolve) => requestAnimationFrame(() => {
    const element = document.querySelector(${JSON.stringify(selector)});
    const { x, y, width, height } = element.getBoundingClientRect();
    const at = { x: x + width / 2, y: y + height / 2 };
    resolve({ ...at, reached: document.elementFromPoint(at.x, at.y) === element });
  }))`;
  // The pupil taps what has stopped moving: the class page and the frame both lay out and scroll
  // as they arrive.
  let last = "";
  for (const start = Date.now(); Date.now() - start < WAIT;) {
    const corner = await tab.evaluate(frameCorner);
    const at = await inside.evaluate(centre);
    const seen = JSON.stringify([corner, at]);
    if (at.reached && seen === last) {
      await tab.clickAt(corner[0] + at.x, corner[1] + at.y);
      return;
    }
    last = seen;
  }
  assert.fail(`${selector} in the frame did not stay put where a tap reaches it`);
}

for (const [what, root, setup, file] of FRAMED) {
  for (const [frame, sandbox] of FRAMES) {
    test(`${what}, framed by a class page of another site in ${frame}, runs the cycle once the pupil taps into the field, with Enter and with Invio`, async (t) => {
      const riduci = await host(t, root(), setup);
      const tab = await session.browser.open(await classPage(t, `${riduci.url}${file}`, sandbox));
      t.after(() => tab.close());
      const inside = await tab.frame("iframe");
      await inside.waitFor(runsShown([PROMPT]));
      await inside.waitFor(`!document.getElementById("riga").hidden`);
      await tapInFrame(tab, inside, "#termini");
      await inside.waitFor(`document.activeElement?.id === "termini"`);
      await tab.typeKeys("12 18");
      await tab.press("Enter");
      await inside.waitFor(runsShown([REDUCED]));
      await inside.waitFor(`document.activeElement.matches(".esecuzione:last-child .pezzo:last-child")`);
      await tab.press("x");
      await inside.waitFor(runsShown([`${REDUCED}\n`, PROMPT]));
      await inside.waitFor(`document.activeElement?.id === "termini"`);
      // The next run's line sent with Invio, tapped.
      await tab.typeKeys("12 18");
      await tapInFrame(tab, inside, "#invio");
      await inside.waitFor(runsShown([`${REDUCED}\n`, REDUCED]));
    });
  }
  for (const [frame, sandbox] of SCRIPTLESS) {
    test(`${what}, framed by a class page of another site in ${frame}, says that riduci did not start`, async (t) => {
      const riduci = await host(t, root(), setup);
      const tab = await session.browser.open(await classPage(t, `${riduci.url}${file}`, sandbox));
      t.after(() => tab.close());
      const inside = await tab.frame("iframe");
      await inside.waitFor(`document.readyState === "complete"`);
      assert.deepEqual(await inside.evaluate(`["non-avviato", "terminale", "non-supportato"]
        .map((id) => document.getElementById(id).getClientRects().length > 0)`), [true, false, false]);
    });
  }
}

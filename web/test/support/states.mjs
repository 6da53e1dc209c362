// Every state a pupil meets on the page, each as the view to open the page in and the steps that
// bring it there, in any engine's tab (drive/engines.mjs). A state that only some engines can show
// names what it needs of the engine (needs, one of engine.can's); touch marks a phone's or a
// tablet's; policy, one that only the page's policy brings about. Once reached, a state is still:
// no caret blinks and nothing is still to move, so that its picture is the same from run to run.
//
// Environment: RIDUCI_PAGE and RIDUCI_UNPARSABLE_PAGE, as page.mjs and the browser tests read
// them.

import { pathToFileURL } from "node:url";
import { openHosted } from "./host.mjs";
import {
  asOnAPhone, errorShown, fieldFocused, fieldShown, open, pageUrl, PROMPT, reduce, type,
  waitForRuns,
} from "./page.mjs";

// A laptop's window; a classroom's projector or a wide screen; a phone and a tablet held upright,
// the smallest phone a pupil may have, and a phone held sideways; and the part of a phone's
// screen that its keyboard leaves the page, where the keyboard resizes the page, as Firefox and
// older Chrome do on Android (the rest of the screen's 844 pixels is the keyboard's).
const WINDOW = { width: 1024, height: 640 };
const PROJECTOR = { width: 1920, height: 1080 };
const PHONE = { width: 390, height: 844 };
const SMALLEST_PHONE = { width: 320, height: 568 };
const PHONE_SIDEWAYS = { width: 844, height: 390 };
const PHONE_KEYBOARD = { width: 390, height: 500 };
const TABLET = { width: 820, height: 1180 };
// The narrowest phone that most pupils have, as many Android phones are.
const NARROW_PHONE = { width: 360, height: 780 };

// A touch screen where the engine has one to emulate; elsewhere the page's rule for a finger is
// applied by hand once the page is open (asOnAPhone).
const touched = (engine, size) => (engine.can.touch ? { ...size, touch: true } : size);

// The page at its first prompt, the field focused.
async function atPrompt(t, browser, view) {
  const tab = await open(t, browser, pageUrl, view);
  await waitForRuns(tab, [PROMPT]);
  await fieldFocused(tab);
  return tab;
}

// At the pause: the field gone, the focus on the pause's words.
export const PAUSED = `document.getElementById("riga").hidden &&
  document.activeElement.matches(".esecuzione:last-child .pezzo:last-child")`;

async function atPause(tab) {
  await tab.waitFor(PAUSED);
}

// An error run, at its pause.
async function errorAtPause(tab) {
  await type(tab, "abc");
  await errorShown(tab);
  await atPause(tab);
}

// Several runs, ended each way: a result, an error, and the next run's prompt.
async function severalRuns(tab) {
  await type(tab, "12 18");
  await atPause(tab);
  await tab.press("x");
  await errorAtPause(tab);
  await tab.press("x");
  await fieldShown(tab);
  await fieldFocused(tab);
}

// Runs in a row, one for each of LINES, sent at its prompt: each run after the first started by a
// key at the pause before it, and the last left at its pause.
async function runsInARow(tab, lines) {
  for (const [index, line] of lines.entries()) {
    if (index) await tab.press("x");
    await type(tab, line);
    await tab.waitFor(`document.querySelectorAll(".esecuzione").length === ${index + 1} && ${PAUSED}`);
  }
}

// On a phone, the screen filled by the runs, at the next prompt.
async function filledOnAPhone(tab) {
  await asOnAPhone(tab);
  for (let run = 0; run < 4; run += 1) {
    await severalRuns(tab);
  }
}

export const states = [
  { name: "prompt", view: () => WINDOW, reach: async () => {} },
  { name: "typed", view: () => WINDOW, reach: (tab) => tab.typeKeys("12 18") },
  { name: "result", view: () => WINDOW,
    reach: async (tab) => { await reduce(tab); await atPause(tab); } },
  { name: "error", view: () => WINDOW, reach: errorAtPause },
  { name: "next-run", view: () => WINDOW, reach: severalRuns },
  // Errors and results in a row: each run drawn apart from the one before it.
  { name: "two-errors", view: () => WINDOW, reach: (tab) => runsInARow(tab, ["abc", "xyz"]) },
  { name: "three-errors", view: () => WINDOW,
    reach: (tab) => runsInARow(tab, ["abc", "xyz", "1 2,5"]) },
  { name: "error-after-result", view: () => WINDOW,
    reach: (tab) => runsInARow(tab, ["12 18", "abc"]) },
  { name: "result-after-error", view: () => WINDOW,
    reach: (tab) => runsInARow(tab, ["abc", "12 18"]) },
  { name: "window-filled", view: () => WINDOW,
    reach: async (tab) => {
      for (let run = 0; run < 4; run += 1) {
        await severalRuns(tab);
      }
    } },
  // 200 % of the window: the page laid out in half as many CSS pixels each way.
  { name: "zoomed", view: () => ({ width: WINDOW.width / 2, height: WINDOW.height / 2 }),
    reach: errorAtPause },
  // 320 CSS pixels wide, where WCAG asks a page to reflow (400 % of a screen 1280 pixels wide):
  // the field and Invio no longer fit on one line.
  { name: "zoomed-400", view: () => ({ width: 320, height: 360 }),
    reach: (tab) => tab.typeKeys("12 18") },
  { name: "large-text", view: () => WINDOW, needs: "textSize",
    reach: async (tab) => { await tab.textSize(24); await reduce(tab); await atPause(tab); } },
  { name: "phone", touch: true, view: (engine) => touched(engine, PHONE),
    reach: async (tab) => { await asOnAPhone(tab); await reduce(tab); await atPause(tab); } },
  // The longest result, on a narrow phone: its line wraps, and the ring at the pause goes round it.
  { name: "phone-long-result", touch: true, view: (engine) => touched(engine, NARROW_PHONE),
    reach: async (tab) => { await asOnAPhone(tab); await runsInARow(tab, ["-2147483648 2"]); } },
  // A phone whose screen the runs have filled, at the next prompt: the field, on the line below
  // the prompt's last, brought in as far as it needs.
  { name: "phone-filled", touch: true, view: (engine) => touched(engine, PHONE),
    reach: filledOnAPhone },
  // The same with the keyboard up: the field and the prompt's last line above it.
  { name: "phone-keyboard", touch: true, view: (engine) => touched(engine, PHONE_KEYBOARD),
    reach: filledOnAPhone },
  { name: "smallest-phone", touch: true, view: (engine) => touched(engine, SMALLEST_PHONE),
    reach: async (tab) => { await asOnAPhone(tab); await errorAtPause(tab); } },
  { name: "phone-sideways", touch: true, view: (engine) => touched(engine, PHONE_SIDEWAYS),
    reach: async (tab) => { await asOnAPhone(tab); await reduce(tab); await atPause(tab); } },
  { name: "projector", view: () => PROJECTOR, reach: severalRuns },
  { name: "tablet", touch: true, view: (engine) => touched(engine, TABLET),
    reach: async (tab) => { await asOnAPhone(tab); await errorAtPause(tab); } },
  { name: "forced-colours", view: () => WINDOW, needs: "forcedColours",
    reach: async (tab) => { await tab.forcedColours(true); await errorAtPause(tab); } },
  // The two messages: a browser that cannot run riduci, and one that did not run its scripts.
  { name: "unsupported", view: () => WINDOW,
    open: (t, browser, view) => open(t, browser,
      pathToFileURL(process.env.RIDUCI_UNPARSABLE_PAGE).href, view),
    reach: (tab) => tab.waitFor(`!document.getElementById("non-supportato").hidden`) },
  { name: "not-started", view: () => WINDOW, policy: true,
    open: async (t, browser, view) => (await openHosted(t, browser,
      { rewrite: (page) => page.replace("<script>", "<script> ") }, view)).tab,
    reach: (tab) => tab.waitFor(`document.readyState === "complete"`) },
];

// Opens the page in STATE's view and brings it there, and stills it.
export async function reachState(t, browser, engine, state) {
  const view = state.view(engine);
  const tab = await (state.open ?? atPrompt)(t, browser, view);
  await state.reach(tab);
  await still(tab);
  return tab;
}

// The caret as the page has it, once the picture is taken.
export async function caretBack(tab) {
  await tab.evaluate(`(document.documentElement.style.caretColor = "", true)`);
}

// No caret, and every frame drawn: the field's caret is made the colour of nothing, and two
// frames pass, so that what the last step changed is on the screen.
export async function still(tab) {
  await tab.evaluate(`(document.documentElement.style.caretColor = "transparent", true)`);
  await tab.evaluate(`new Promise((resolve) =>
    requestAnimationFrame(() => requestAnimationFrame(() => resolve(true))))`);
}

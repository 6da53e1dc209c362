// The console's runs: a fraction asked for, reduced and shown, the pause, and the next run below
// the last; the program's first words written by the build; a fraction over two lines; an error.

import assert from "node:assert/strict";
import { test } from "node:test";
import {
  assertErrorMarked, assertNoErrors, colour, fieldFocused, heldPageUrl, open, openAtPrompt, PAUSE,
  PROMPT, READY, reduce, REDUCED, release, RESULT, STATUSES, type, waitForRuns, WHAT_TO_TYPE,
} from "../support/page.mjs";
import { engine, session } from "../support/browser.mjs";

test("the page asks for a fraction, reduces it, pauses, and starts again on a key", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
  await fieldFocused(tab);
  await reduce(tab);
  // The line sent shows as typed text, not as the program's, and the field is gone until the
  // program asks for another.
  assert.equal(await tab.evaluate(`document.querySelector(".esecuzione .digitato").textContent`),
    "12 18\n");
  assert.notEqual(await colour(tab, ".esecuzione .digitato"), await colour(tab, ".esecuzione .uscita"));
  await tab.waitFor(`document.getElementById("riga").getClientRects().length === 0`)
    .catch(() => assert.fail("the field shows at the pause"));

  // Any key starts a new run, the first one still shown and marked as ended well.
  await tab.press("x");
  await waitForRuns(tab, [`${REDUCED}\n`, PROMPT]);
  assert.deepEqual(await tab.evaluate(STATUSES), ["0", null]);

  await type(tab, "-8 4");
  const second = `${PROMPT}-8 4\n${RESULT}-2/1   vale a dire  -2\n${PAUSE}`;
  await waitForRuns(tab, [`${REDUCED}\n`, second]);
  await tab.press("Enter");
  await waitForRuns(tab, [`${REDUCED}\n`, `${second}\n`, PROMPT]);
  // Each run starts below the last with room between them.
  const gap = await tab.evaluate(`(() => {
    const [one, two] = document.querySelectorAll(".esecuzione");
    const end = [...one.getClientRects()].pop().bottom;
    const start = two.querySelector(".pezzo").getClientRects()[0].top;
    return (start - end) / parseFloat(getComputedStyle(document.documentElement).fontSize);
  })()`);
  assert.ok(gap >= 0.5, `the runs are ${gap} ems apart`);
  if (engine.can.screenshot) {
    await tab.type("#termini", "35 49");
    await tab.screenshot(process.env.RIDUCI_SCREENSHOT);
  }
  await assertNoErrors(tab);
});

test("the program's first words are on the page before its module is ready, and agree with it", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
  await tab.waitFor(READY);
  await waitForRuns(tab, [PROMPT]);
  // The page's own clock, which the bench reads: every mark is there, once, in order, and
  // stays so through a whole run and the start of the next, which are no part of it.
  const marks = () => tab.evaluate(`["riduci:prompt", "riduci:start", "riduci:decoded",
    "riduci:compiled", "riduci:ready"].map((name) => performance.getEntriesByName(name))
    .map((entries) => entries.length === 1 ? entries[0].startTime : null)`);
  const first = await marks();
  assert.ok(first.every((time) => time !== null), `marks missing or twice: ${JSON.stringify(first)}`);
  assert.deepEqual(first, [...first].sort((a, b) => a - b), "marks out of order");
  await reduce(tab);
  await tab.press("x");
  await waitForRuns(tab, [`${REDUCED}\n`, PROMPT]);
  assert.deepEqual(await marks(), first, "the marks moved, or came again, with the runs");
  await assertNoErrors(tab);
});

test("the two terms may come on two lines, as at a console", async (t) => {
  // Enter pressed twice in a row sends the line once: the field takes no other until the
  // program has answered. The program answers at once, and an engine may let it answer between
  // two Enters sent in one go: the module here waits for the test, so that it has not.
  const tab = await open(t, session.browser, heldPageUrl);
  await waitForRuns(tab, [PROMPT]);
  await tab.waitFor("window.riduciAvviato === true");
  await tab.evaluate(`(() => {
    document.getElementById("termini").value = "12";
    document.getElementById("riga").requestSubmit();
    document.getElementById("riga").requestSubmit();
    return true;
  })()`);
  await waitForRuns(tab, [`${PROMPT}12\n`]);
  await release(tab);
  await tab.waitFor(READY);
  await type(tab, "18 e poi altro");
  await waitForRuns(tab, [`${PROMPT}12\n18 e poi altro\n${RESULT}2/3\n${PAUSE}`]);
  await assertNoErrors(tab);
});

test("an error is the program's own line, styled apart, and the run is marked", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
  await type(tab, "abc 3");
  const error =
    `Errore: il numeratore "abc" non e' un numero intero.\n${WHAT_TO_TYPE}\n`;
  await waitForRuns(tab, [`${PROMPT}abc 3\n${error}${PAUSE}`]);

  assert.equal(await tab.evaluate(`document.querySelector(".esecuzione .errore").textContent`),
    error);
  assert.notEqual(await colour(tab, ".esecuzione .errore"), await colour(tab, ".esecuzione .uscita"));
  // Each step of the run is one piece, each stream's stretch in it one text node: a screen
  // reader hears the error whole, and then the pause.
  assert.deepEqual(
    await tab.evaluate(`[...document.querySelectorAll(".esecuzione .pezzo")].map((piece) =>
      [...piece.childNodes].map((span) => [span.className, span.childNodes.length]))`),
    [[["uscita", 1]], [["digitato", 1]], [["errore", 1], ["uscita", 1]]],
  );
  // Already at the pause, the run is marked as an error's, by its name and by its bar, in high
  // contrast too where the engine can give it.
  await assertErrorMarked(tab);
  if (engine.can.forcedColours) {
    await tab.forcedColours(true);
    await assertErrorMarked(tab);
    await tab.forcedColours(false);
  }
  await tab.press("Enter");
  await waitForRuns(tab, [`${PROMPT}abc 3\n${error}${PAUSE}\n`, PROMPT]);
  assert.deepEqual(await tab.evaluate(STATUSES), ["1", null]);
  await assertNoErrors(tab);
});

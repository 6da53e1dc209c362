// What pupils do besides typing a fraction and Enter: Enter on an empty field, a pasted line,
// typing while the answer is still to come, leaving the window and coming back, a reload, Back
// and Forward in the middle of a run; and a device that cannot compile the module at all.

import assert from "node:assert/strict";
import { test } from "node:test";
import {
  assertNoErrors, assertToldUnsupported, fieldFocused, fieldShown, heldPageUrl, open, openAtPrompt,
  PAUSE, PROMPT, recordKeys, REDUCED, release, RESULT, SHOWN_RUNS, type, typeInFocus, waitForRuns,
} from "../support/page.mjs";
import { engine, session } from "../support/browser.mjs";

const FIELD_VALUE = `document.getElementById("termini").value`;
const AT_PAUSE = `document.getElementById("riga").hidden &&
  document.activeElement.matches(".esecuzione:last-child .pezzo:last-child")`;

// A run that reduced 4 6 after the lines before it, as the last run shows it.
const reducedFrom = (...lines) => `${PROMPT}${lines.map((line) => `${line}\n`).join("")}${RESULT}2/3\n${PAUSE}`;

// Copies TEXT as a pupil does, selected in the page and copied with Control+C, then gives the
// focus back to the field, its caret where it was.
async function copy(tab, text) {
  await tab.evaluate(`(() => {
    const field = document.getElementById("termini");
    window.riduciCaret = [field.selectionStart, field.selectionEnd];
    const source = document.createElement("textarea");
    source.id = "copiato";
    source.value = ${JSON.stringify(text)};
    document.body.append(source);
    source.select();
    return true;
  })()`);
  await tab.pressWith("Control", "c");
  await tab.evaluate(`(() => {
    document.getElementById("copiato").remove();
    const field = document.getElementById("termini");
    field.focus();
    field.setSelectionRange(...riduciCaret);
    return true;
  })()`);
}

test("Enter on an empty field asks on for the terms, as a console does", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
  await fieldFocused(tab);
  await tab.press("Enter");
  await waitForRuns(tab, [`${PROMPT}\n`]);
  await fieldFocused(tab);
  await type(tab, "12 18");
  await waitForRuns(tab, [`${PROMPT}\n12 18\n${RESULT}2/3\n${PAUSE}`]);
  await assertNoErrors(tab);
});

// What is pasted, where the field already holds TYPED (the caret at its "|", or at its end), and
// the run it gives once the pupil has pressed Enter where the field still waits for one.
for (const [what, typed, pasted, enter, lines] of [
  ["a line without its newline waits for Enter", "", "4 6", true, ["4 6"]],
  ["a line with its newline is sent", "", "4 6\n", false, ["4 6"]],
  ["two lines at once are sent as two", "", "4\n6\n", false, ["4", "6"]],
  ["a line and the start of the next keeps the start in the field", "", "4\r\n6", true, ["4", "6"]],
  ["a term pasted after one typed goes on from it", "4 ", "6\n", false, ["4 6"]],
  ["a line pasted inside a term ends at the caret, and what followed it is the next line", "1|18", "2\n", true, ["12", "18"]],
]) {
  test(`pasted into the field, ${what}`, async (t) => {
    const tab = await openAtPrompt(t, session.browser);
    await fieldFocused(tab);
    const [before, after = ""] = typed.split("|");
    if (typed) await tab.typeKeys(before + after);
    for (let left = 0; left < after.length; left += 1) await tab.press("ArrowLeft");
    await copy(tab, pasted);
    await tab.pressWith("Control", "v");
    if (enter) {
      await tab.waitFor(`${FIELD_VALUE} === ${JSON.stringify(pasted.split(/\r?\n/).pop() + after)}`);
      await tab.press("Enter");
    }
    await waitForRuns(tab, [reducedFrom(...lines)]);
    await assertNoErrors(tab);
  });
}

test("what a pupil typed while the answer was still to come is not in the next prompt's field", async (t) => {
  const tab = await open(t, session.browser, heldPageUrl);
  await waitForRuns(tab, [PROMPT]);
  await fieldFocused(tab);
  await tab.typeKeys("12 18");
  await tab.press("Enter");
  await waitForRuns(tab, [`${PROMPT}12 18\n`]);
  await tab.typeKeys("99");
  await release(tab);
  await tab.waitFor(AT_PAUSE);
  await tab.press("x");
  await waitForRuns(tab, [`${REDUCED}\n`, PROMPT]);
  await fieldFocused(tab);
  assert.equal(await tab.evaluate(FIELD_VALUE), "");
  await type(tab, "4 6");
  await waitForRuns(tab, [`${REDUCED}\n`, reducedFrom("4 6")]);
});

// A phone's keyboard, or a system's input method, composes what is typed, and its Enter ends
// the composition: that Enter sends nothing, and the pupil's own Enter sends the line.
(engine.can.inputMethod ? test : test.skip)("a line typed through an input method is sent by Enter, not by the Enter that ends its composition", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
  await fieldFocused(tab);
  await recordKeys(tab);
  await tab.compose("12 18");
  await tab.waitFor(`${FIELD_VALUE} === "12 18" && riduciKeys.length === 1`);
  assert.deepEqual(await tab.evaluate(SHOWN_RUNS), [PROMPT]);
  await tab.press("Enter");
  await waitForRuns(tab, [REDUCED]);
});

// A pupil who types on while the program is still answering, as on a slow device, loses no
// digit and no Enter: the second term and its Enter, typed before the first term's answer.
test("a line typed with its Enter while the answer to the one before is still to come is sent", async (t) => {
  const tab = await open(t, session.browser, heldPageUrl);
  await waitForRuns(tab, [PROMPT]);
  await fieldFocused(tab);
  await typeInFocus(tab, "12");
  await waitForRuns(tab, [`${PROMPT}12\n`]);
  await typeInFocus(tab, "18");
  await release(tab);
  await waitForRuns(tab, [`${PROMPT}12\n18\n${RESULT}2/3\n${PAUSE}`]);
});

// While the program answers, a paste is the browser's own: what was pasted shows in the field,
// and waits there for the pupil's Enter, as a line typed then does.
test("a line pasted while the answer to the one before is still to come shows in the field, and Enter sends it", async (t) => {
  const tab = await open(t, session.browser, heldPageUrl);
  await waitForRuns(tab, [PROMPT]);
  await fieldFocused(tab);
  await typeInFocus(tab, "12");
  await waitForRuns(tab, [`${PROMPT}12\n`]);
  await copy(tab, "18\n");
  await tab.pressWith("Control", "v");
  // A one-line field takes a pasted line break out, or makes it a space, as its engine does.
  await tab.waitFor(`${FIELD_VALUE}.trim() === "18"`);
  const pasted = await tab.evaluate(FIELD_VALUE);
  await release(tab);
  await tab.press("Enter");
  await waitForRuns(tab, [`${PROMPT}12\n${pasted}\n${RESULT}2/3\n${PAUSE}`]);
});

// The Enter kept for a line typed ahead sends that line alone: the next line waits for its own.
test("an Enter kept for a line typed ahead sends that line, and the line after it waits for its own Enter", async (t) => {
  const tab = await open(t, session.browser, heldPageUrl);
  await waitForRuns(tab, [PROMPT]);
  await fieldFocused(tab);
  await tab.press("Enter");
  await waitForRuns(tab, [`${PROMPT}\n`]);
  await typeInFocus(tab, "12");
  await release(tab);
  await waitForRuns(tab, [`${PROMPT}\n12\n`]);
  await fieldFocused(tab);
  await typeInFocus(tab, "18");
  await waitForRuns(tab, [`${PROMPT}\n12\n18\n${RESULT}2/3\n${PAUSE}`]);
});

test("a pupil who leaves the window and comes back types on where the caret was", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
  await fieldFocused(tab);
  await tab.typeKeys("12");
  // The window loses the focus to another, and gets it back, as the browser tells the page.
  await tab.evaluate(`(() => {
    const field = document.getElementById("termini");
    field.dispatchEvent(new FocusEvent("blur"));
    dispatchEvent(new FocusEvent("blur"));
    dispatchEvent(new FocusEvent("focus"));
    field.dispatchEvent(new FocusEvent("focus"));
    return true;
  })()`);
  await tab.typeKeys(" 18");
  await tab.press("Enter");
  await waitForRuns(tab, [REDUCED]);
});

// Where a run was when the page was reloaded; the page comes back at a first prompt, its
// field empty, whatever the browser keeps of a form.
for (const [where, reach] of [
  ["with a line typed and not sent", (tab) => tab.typeKeys("12")],
  ["with one term sent", async (tab) => {
    await type(tab, "12");
    await waitForRuns(tab, [`${PROMPT}12\n`]);
  }],
  ["at the pause", async (tab) => {
    await type(tab, "12 18");
    await tab.waitFor(AT_PAUSE);
  }],
]) {
  test(`reloaded ${where}, the page starts afresh, and nothing typed comes back`, async (t) => {
    const tab = await openAtPrompt(t, session.browser);
    await fieldFocused(tab);
    await reach(tab);
    await tab.reload();
    await waitForRuns(tab, [PROMPT]);
    await fieldFocused(tab);
    assert.equal(await tab.evaluate(FIELD_VALUE), "");
    await type(tab, "4 6");
    await waitForRuns(tab, [reducedFrom("4 6")]);
  });
}

test("Back and Forward in the middle of a run bring back a page that goes on as it shows", async (t) => {
  const tab = await openAtPrompt(t, session.browser);
  await fieldFocused(tab);
  await type(tab, "12");
  await waitForRuns(tab, [`${PROMPT}12\n`]);
  await tab.goto("about:blank");
  await tab.back();
  // The browser either kept the page as it was, one term sent, or loads it afresh.
  await tab.waitFor(`[${JSON.stringify(`${PROMPT}12\n`)}, ${JSON.stringify(PROMPT)}].includes(
    [...document.querySelectorAll(".esecuzione .pezzo > span")].map((span) => span.textContent).join(""))`);
  const kept = (await tab.evaluate(`document.querySelectorAll(".esecuzione .digitato").length`)) > 0;
  await fieldShown(tab);
  assert.equal(await tab.evaluate(FIELD_VALUE), "", "typing came back in the field");
  await type(tab, kept ? "18" : "12 18");
  await waitForRuns(tab, [kept ? `${PROMPT}12\n18\n${RESULT}2/3\n${PAUSE}` : REDUCED]);
  await tab.waitFor(AT_PAUSE);
  await tab.forward();
  await tab.back();
  // Kept at its pause, a key goes on; loaded afresh, the prompt asks.
  const asking = `!document.getElementById("riga").hidden && !document.getElementById("termini").disabled`;
  await tab.waitFor(`(${AT_PAUSE}) || (${asking})`);
  if (!(await tab.evaluate(asking))) {
    await tab.press("x");
  }
  await fieldShown(tab);
  assert.equal(await tab.evaluate(FIELD_VALUE), "", "typing came back in the field");
  await type(tab, "4 6");
  await tab.waitFor(`${SHOWN_RUNS}.pop() === ${JSON.stringify(reducedFrom("4 6"))}`);
});

// Where the module cannot be compiled (a host's policy, a device short of memory), the page
// says that this browser cannot run riduci, instead of a prompt that nothing answers.
const refusing = engine.can.beforeThePage ? test : test.skip;
refusing("where the module cannot be compiled, the page says so, and shows no prompt", async (t) => {
  const before = `for (const name of ["compile", "compileStreaming", "instantiate", "instantiateStreaming"]) {
    WebAssembly[name] = () => Promise.reject(new WebAssembly.CompileError("out of memory"));
  }`;
  const tab = await open(t, session.browser, undefined, { before });
  await assertToldUnsupported(tab);
});

// The pause's rule for which key counts, as a terminal's: every key but a modifier alone, and
// but a key that reads or moves.

import assert from "node:assert/strict";
import { test } from "node:test";
import { countsAsKey } from "../../src/keys.mjs";

const cases = [
  [{ type: "keydown", key: "x" }, true],
  [{ type: "keydown", key: "Enter" }, true],
  [{ type: "keydown", key: "Escape" }, true],
  [{ type: "keydown", key: "c" }, true],
  [{ type: "keydown", key: " " }, true],
  [{ type: "keydown", key: "Backspace" }, true],
  [{ type: "click" }, true],
  // Copying the result: a key with Control or Meta held, and a click that ends a selection.
  [{ type: "keydown", key: "c", ctrlKey: true }, false],
  [{ type: "keydown", key: "c", metaKey: true }, false],
  [{ type: "keydown", key: "c", ctrlKey: false, metaKey: false }, true],
  [{ type: "click" }, false, "2/3"],
  [{ type: "click" }, true, ""],
  // A tap on Invio, or a key, that the page has taken already, for the line it sent.
  [{ type: "click", defaultPrevented: true }, false, ""],
  [{ type: "keydown", key: "x", defaultPrevented: true }, false],
  [{ type: "keydown", key: "x", defaultPrevented: false }, true],
  ...["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "Fn", "Insert"].map((key) => [
    { type: "keydown", key },
    false,
  ]),
  ...["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "PageUp", "PageDown", "Home", "End", "Tab"].map((key) => [
    { type: "keydown", key },
    false,
  ]),
];
for (const [event, counts, selected] of cases) {
  const held = ["ctrlKey", "metaKey"].filter((modifier) => event[modifier]).join("+");
  const taken = event.defaultPrevented ? "taken already" : "";
  const name = `${event.type} ${held} ${event.key ?? ""} ${selected ? `over "${selected}"` : ""} ${taken}`;
  test(`${name} ${counts ? "ends" : "does not end"} the pause`, () => {
    assert.equal(selected === undefined ? countsAsKey(event) : countsAsKey(event, () => selected), counts);
  });
}

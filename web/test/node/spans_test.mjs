// The page's rule for showing a step of a run (src/spans.mjs).

import assert from "node:assert/strict";
import { test } from "node:test";
import { spans } from "../../src/spans.mjs";

test("a step's pieces become one span a stream's stretch, numbered on from the run's last", () => {
  const cases = [
    // The prompt, the first words of the first run.
    [[{ stream: "uscita", text: "Assegna" }], 1, 0,
      [{ stream: "uscita", text: "Assegna", id: "esecuzione-1-1" }]],
    // Writes to one stream in a row are one stretch, and a span numbers on from those before.
    [[{ stream: "uscita", text: "La frazione " }, { stream: "uscita", text: "2/3\n" }], 3, 2,
      [{ stream: "uscita", text: "La frazione 2/3\n", id: "esecuzione-3-3" }]],
    // A change of stream starts a span, and so does a change back.
    [[{ stream: "errore", text: "Errore: " }, { stream: "errore", text: "x\n" },
      { stream: "uscita", text: "Premere" }, { stream: "errore", text: "!" }], 2, 4,
      [{ stream: "errore", text: "Errore: x\n", id: "esecuzione-2-5" },
        { stream: "uscita", text: "Premere", id: "esecuzione-2-6" },
        { stream: "errore", text: "!", id: "esecuzione-2-7" }]],
    // An empty write shows nothing, and does not part a stretch.
    [[{ stream: "uscita", text: "a" }, { stream: "errore", text: "" }, { stream: "uscita", text: "b" }],
      1, 0, [{ stream: "uscita", text: "ab", id: "esecuzione-1-1" }]],
    [[], 1, 0, []],
  ];
  for (const [pieces, run, before, expected] of cases) {
    assert.deepEqual(spans(pieces, run, before), expected, JSON.stringify(pieces));
  }
});

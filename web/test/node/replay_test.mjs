// The replay that runs the program in the page, run here under Node on the very module the page
// embeds (RIDUCI_MODULE_FILE): where it stops, what it hands the program, and what the page
// shows of a replay beyond an earlier one.

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { describe, test } from "node:test";
import { beyond, byStream, replay } from "../../src/replay.mjs";
import { PAUSE, PROMPT, RESULT, WHAT_TO_TYPE } from "../../drive/texts.mjs";

const ERROR =
  `Errore: il numeratore "abc" non e' un numero intero.\n${WHAT_TO_TYPE}\n`;

const module = await WebAssembly.compile(await readFile(process.env.RIDUCI_MODULE_FILE));
const bytes = (text) => new TextEncoder().encode(text);

// The engines a replay meets: one that instantiates the module at once, as Firefox, WebKit and
// today's Chrome do, and one that refuses to, as Chrome does on a page's thread for a module over
// its limit, and only promises the instance.
const refusing = {
  WebAssembly: {
    Instance: class {
      constructor() {
        throw new RangeError("WebAssembly.Instance is disallowed on the main thread, if the " +
          "buffer size is larger than 4KB. Use WebAssembly.instantiate.");
      }
    },
    instantiate: (...given) => WebAssembly.instantiate(...given),
  },
};
// Each with how a replay answers there: at once, in the task that asked for it, so that the
// page paints the answer in the frame after the key; or as a promise.
const engines = [
  ["an engine that instantiates at once", globalThis, (run) => {
    const result = run();
    assert.ok(!(result instanceof Promise), "a replay that waits where it could run at once");
    return result;
  }],
  ["an engine that only promises the instance", refusing, (run) => {
    const promised = run();
    assert.ok(promised instanceof Promise);
    return promised;
  }],
];

for (const [engine, platform, answer] of engines) {
  describe(`a replay, in ${engine}`, () => {
    const cases = [
      ["stops at the first read, after the prompt", "", false,
        { uscita: PROMPT, errore: "" }, { wants: "line" }],
      ["stops for the second term when a line brings one", "12\n", false,
        { uscita: PROMPT, errore: "" }, { wants: "line" }],
      ["stops at the pause until the key has come", "12 18\n", false,
        { uscita: `${PROMPT}${RESULT}2/3\n${PAUSE}`, errore: "" }, { wants: "key" }],
      ["ends a good run with status 0 once the key has come", "12\n18\n", true,
        { uscita: `${PROMPT}${RESULT}2/3\n${PAUSE}\n`, errore: "" }, { status: 0 }],
      ["ends a run in error with status 1, the error on its own stream", "abc 3\n", true,
        { uscita: `${PROMPT}${PAUSE}\n`, errore: ERROR }, { status: 1 }],
      // The program reads 1024 bytes at a time: what a read does not take is kept for the next.
      ["hands the program a long line whole, over several reads", `1${" ".repeat(1100)}2\n`, true,
        { uscita: `${PROMPT}${RESULT}1/2\n${PAUSE}\n`, errore: "" }, { status: 0 }],
      ["tells each read how much it took", `7${" ".repeat(2100)}14\n`, true,
        { uscita: `${PROMPT}${RESULT}1/2\n${PAUSE}\n`, errore: "" }, { status: 0 }],
    ];
    for (const [what, input, keyPressed, streams, end] of cases) {
      test(what, async () => {
        const result = await answer(() => replay(module, bytes(input), keyPressed, platform));
        assert.deepEqual(byStream(result.written), streams);
        assert.deepEqual({ wants: result.wants, status: result.status }, { wants: undefined, status: undefined, ...end });
      });
    }

    test("fails where the module ends otherwise than by waiting or exiting", async () => {
      // A module whose _start traps at once: (func (export "_start") unreachable), with a memory.
      const trapping = await WebAssembly.compile(new Uint8Array([
        0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x01, 0x04, 0x01, 0x60, 0x00, 0x00, 0x03,
        0x02, 0x01, 0x00, 0x05, 0x03, 0x01, 0x00, 0x01, 0x07, 0x13, 0x02, 0x06, 0x5f, 0x73, 0x74,
        0x61, 0x72, 0x74, 0x00, 0x00, 0x06, 0x6d, 0x65, 0x6d, 0x6f, 0x72, 0x79, 0x02, 0x00, 0x0a,
        0x05, 0x01, 0x03, 0x00, 0x00, 0x0b,
      ]));
      await assert.rejects(async () => answer(() => replay(trapping, bytes(""), false, platform)),
        WebAssembly.RuntimeError);
    });

    test("does the same for the same input every time", async () => {
      const runs = await Promise.all([1, 2, 3].map(() =>
        answer(() => replay(module, bytes("35 49\n"), true, platform))));
      for (const run of runs.slice(1)) {
        assert.deepEqual(run, runs[0]);
      }
    });
  });
}

describe("what a replay writes beyond what is shown", () => {
  const written = [
    { stream: "uscita", text: "ab" },
    { stream: "errore", text: "E" },
    { stream: "uscita", text: "cd" },
  ];
  const cases = [
    ["all of it, where nothing is shown", { uscita: "", errore: "" }, written],
    ["nothing, where all of it is shown", { uscita: "abcd", errore: "E" }, []],
    ["the rest of a piece begun", { uscita: "a", errore: "" },
      [{ stream: "uscita", text: "b" }, { stream: "errore", text: "E" }, { stream: "uscita", text: "cd" }]],
    ["each stream past its own", { uscita: "abc", errore: "E" }, [{ stream: "uscita", text: "d" }]],
    ["in the order it was written", { uscita: "ab", errore: "" },
      [{ stream: "errore", text: "E" }, { stream: "uscita", text: "cd" }]],
  ];
  for (const [what, shown, fresh] of cases) {
    test(what, () => assert.deepEqual(beyond(written, shown), fresh));
  }

  for (const [what, shown] of [
    ["other words", { uscita: "xb", errore: "" }],
    ["more than was written", { uscita: "abcde", errore: "" }],
    ["another stream's words", { uscita: "ab", errore: "F" }],
  ]) {
    test(`is a fault where the page shows ${what}`, () => {
      const stream = shown.errore ? "errore" : "uscita";
      const message = `riduci wrote ${JSON.stringify(byStream(written)[stream])} on ${stream} ` +
        `when run again, where the page shows ${JSON.stringify(shown[stream])}`;
      assert.throws(() => beyond(written, shown), { message });
    });
  }
});

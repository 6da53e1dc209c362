// What a console shows of riduci for what a pupil has sent it: the program itself, the built
// WebAssembly module, run under Node on each run's input, with each line sent echoed where the
// program read it, as a terminal echoes what is typed. The walk holds the page to it, so that no
// text of the program's is written twice.
//
// Environment: RIDUCI_MODULE_FILE, the module the page embeds.

import { readFile } from "node:fs/promises";
import { replay } from "../../src/replay.mjs";

const module = WebAssembly.compile(await readFile(process.env.RIDUCI_MODULE_FILE));
const encoder = new TextEncoder();
const text = (written) => written.map((piece) => piece.text).join("");

// What the program does with a run's CHUNKS (the texts sent, each with its line break) and its
// pause's key come or not: what a console shows of the run, and what the program waits for
// ("line" or "key"), or null once it has ended.
export async function consoleRun(chunks, keyPressed) {
  let sent = "";
  let result = await replay(await module, new Uint8Array(0), false);
  let shown = text(result.written);
  let written = shown.length;
  const step = async (key) => {
    result = await replay(await module, encoder.encode(sent), key);
    const now = text(result.written);
    shown += now.slice(written);
    written = now.length;
  };
  for (const chunk of chunks) {
    shown += chunk;
    sent += chunk;
    await step(false);
  }
  if (keyPressed) await step(true);
  return { shown, wants: result.wants ?? null };
}

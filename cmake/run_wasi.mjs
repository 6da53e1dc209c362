// Runs a WebAssembly module of this project as a program, under Node's WASI: standard input,
// output and error are the process's own, and the exit status is the module's. It is the web
// build's emulator, so that the same tests run the module as run the native program.
//
// Usage: node --no-warnings run_wasi.mjs MODULE [ARG...]
//
// The page's pause waits for a key; here, as for a program whose input is not a terminal, there
// is nobody to press one, so it returns at once.

import { readFile } from "node:fs/promises";
import { WASI } from "node:wasi";

const [modulePath, ...args] = process.argv.slice(2);
const wasi = new WASI({ version: "preview1", args: [modulePath, ...args], returnOnExit: true });
const module = await WebAssembly.compile(await readFile(modulePath));
const imports = { wasi_snapshot_preview1: wasi.wasiImport, riduci: { wait_for_key() {} } };
const instance = await WebAssembly.instantiate(module, imports);
process.exitCode = wasi.start(instance);

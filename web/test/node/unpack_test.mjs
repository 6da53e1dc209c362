// The module's unpacking on each kind of browser at the page's floor, told apart by what their
// stand-ins lack: whatever the browser has, the module compiled is the page's module
// (RIDUCI_MODULE_FILE), and it streams only where the browser can.

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { test } from "node:test";
import { deflateRawSync } from "node:zlib";
import { compilePacked } from "../../src/unpack.mjs";

const bytes = await readFile(process.env.RIDUCI_MODULE_FILE);
const packed = new Uint8Array(deflateRawSync(bytes));
const exportsOf = (module) => WebAssembly.Module.exports(module);

// Chrome 80 to 102: a DecompressionStream that refuses raw deflate.
class NoRawDeflate extends DecompressionStream {
  constructor(format) {
    if (format === "deflate-raw") {
      throw new TypeError(`unsupported format ${format}`);
    }
    super(format);
  }
}

// A browser as today's, less what the case removes; its WebAssembly says how it was asked to
// compile, and with what.
function platform(removed) {
  const asked = [];
  const wasm = {
    compile: (source) => {
      asked.push(["compile", Buffer.from(source).equals(bytes)]);
      return WebAssembly.compile(source);
    },
    compileStreaming: (source) => {
      asked.push(["compileStreaming", source.headers.get("Content-Type")]);
      return WebAssembly.compileStreaming(source);
    },
  };
  const browser = { Blob, Response, DecompressionStream, WebAssembly: wasm };
  for (const name of removed) {
    if (name === "deflate-raw") {
      browser.DecompressionStream = NoRawDeflate;
    } else if (name === "compileStreaming") {
      delete wasm.compileStreaming;
    } else {
      delete browser[name];
    }
  }
  return { browser, asked };
}

const cases = [
  ["today's browsers inflate and compile it as it streams", [],
    [["compileStreaming", "application/wasm"]]],
  ["without compiling from a stream, the browser inflates it and compiles it whole",
    ["compileStreaming"], [["compile", true]]],
  ["where DecompressionStream refuses raw deflate, the page inflates it", ["deflate-raw"],
    [["compile", true]]],
  ["without DecompressionStream, the page inflates it", ["DecompressionStream"],
    [["compile", true]]],
  ["with neither, the page inflates it and the browser compiles it whole",
    ["DecompressionStream", "compileStreaming"], [["compile", true]]],
];
for (const [what, removed, expected] of cases) {
  test(what, async () => {
    const { browser, asked } = platform(removed);
    const module = await compilePacked(packed, browser);
    assert.deepEqual(exportsOf(module), exportsOf(await WebAssembly.compile(bytes)));
    assert.deepEqual(asked, expected);
  });
}

test("in the page, it uses the page's own browser", async () => {
  const module = await compilePacked(packed);
  assert.deepEqual(exportsOf(module), exportsOf(await WebAssembly.compile(bytes)));
});

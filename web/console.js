// The page's console: it runs riduci's WebAssembly module as a terminal runs the program, and
// starts it again when it ends, each run below the last. It only carries keys in and text out:
// every text the page shows, and every rule, is the program's own.

import { ConsoleStdout, Fd, WASI, WASIProcExit, wasi } from "@bjorn3/browser_wasi_shim";

/* global RIDUCI_MODULE -- the program's module, deflated and in base64, put in by build_page.mjs */

const screen = document.getElementById("schermo");
const line = document.getElementById("riga");
const field = document.getElementById("termini");
const unsupported = document.getElementById("non-supportato");

// Keys that type nothing on their own: at the pause, as in a terminal, they are not a key.
const modifiers = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "Fn"]);

// Standard input: the line the user has sent, as far as the program has not read it yet. Only
// when it is all read does the page ask for another.
class Keyboard extends Fd {
  constructor() {
    super();
    this.pending = new Uint8Array(0);
  }

  fd_read(size) {
    const data = this.pending.slice(0, size);
    this.pending = this.pending.slice(data.length);
    return { ret: wasi.ERRNO_SUCCESS, data };
  }

  fd_fdstat_get() {
    const fdstat = new wasi.Fdstat(wasi.FILETYPE_CHARACTER_DEVICE, 0);
    fdstat.fs_rights_base = BigInt(wasi.RIGHTS_FD_READ);
    return { ret: wasi.ERRNO_SUCCESS, fdstat };
  }
}

// Appends text to the run as a span of the given class, or to the run's last span when that is
// of the same class (a stream written a piece at a time); returns the span.
function show(run, text, kind) {
  const before = line.parentElement === run ? line : null;
  const last = before ? before.previousElementSibling : run.lastElementChild;
  let span = last;
  if (!last || last.className !== kind) {
    span = document.createElement("span");
    span.className = kind;
    run.insertBefore(span, before);
  }
  span.append(text);
  span.scrollIntoView({ block: "nearest" });
  return span;
}

// Resolves with the line the user sends, shown after the prompt as a terminal echoes it.
function readLine(run, prompt) {
  // The page's own clock of its start, read by the bench (web/bench_page.mjs) in every engine.
  if (!performance.getEntriesByName("riduci:prompt").length) {
    performance.mark("riduci:prompt");
  }
  run.append(line);
  if (prompt) {
    field.setAttribute("aria-labelledby", prompt.id);
  }
  line.hidden = false;
  field.value = "";
  field.focus({ preventScroll: true });
  // Firefox and WebKit do not scroll a focused field into view; the whole line, button
  // included, is brought in.
  line.scrollIntoView({ block: "nearest" });
  return new Promise((resolve) => {
    line.onsubmit = (event) => {
      event.preventDefault();
      line.onsubmit = null;
      line.hidden = true;
      show(run, `${field.value}\n`, "digitato");
      resolve(new TextEncoder().encode(`${field.value}\n`));
    };
  });
}

// Resolves at the next key or tap anywhere on the page.
function anyKey() {
  return new Promise((resolve) => {
    const done = (event) => {
      if (event.type === "keydown" && modifiers.has(event.key)) {
        return;
      }
      event.preventDefault();
      document.removeEventListener("keydown", done);
      document.removeEventListener("click", done);
      resolve();
    };
    document.addEventListener("keydown", done);
    document.addEventListener("click", done);
  });
}

// One run of the program, from its prompt to its exit, whose status marks the run.
async function runOnce(asyncify, module, number) {
  const run = document.createElement("div");
  run.className = "esecuzione";
  screen.append(run);
  const keyboard = new Keyboard();
  let lastShown = null;
  const decoder = new TextDecoder();
  const output = (kind) =>
    new ConsoleStdout((bytes) => {
      lastShown = show(run, decoder.decode(bytes), kind);
      lastShown.id ||= `esecuzione-${number}-${run.childElementCount}`;
    });
  const system = new WASI(["riduci"], [], [keyboard, output("uscita"), output("errore")]);

  const standard = system.wasiImport;
  const imports = {
    wasi_snapshot_preview1: {
      ...standard,
      fd_read(fd, ...rest) {
        if (fd !== 0 || keyboard.pending.length > 0) {
          return standard.fd_read(fd, ...rest);
        }
        return readLine(run, lastShown).then((bytes) => {
          keyboard.pending = bytes;
          return standard.fd_read(fd, ...rest);
        });
      },
    },
    riduci: { wait_for_key: anyKey },
  };
  const instance = await asyncify.instantiate(module, imports);
  system.inst = instance;
  let status = 0;
  try {
    await instance.exports._start();
  } catch (error) {
    if (!(error instanceof WASIProcExit)) {
      throw error;
    }
    status = error.code;
  }
  run.dataset.stato = String(status);
}

// A tablet opens its keyboard only for a field that was tapped, not for one focused by the page:
// a tap anywhere on the prompt's line, or below it, puts the cursor in the field.
screen.addEventListener("click", (event) => {
  if (!line.hidden && !line.contains(event.target)) {
    field.focus();
  }
});

// What the page needs of a browser beyond the common ground: WebAssembly, which some school
// filters and iOS's Lockdown Mode turn off, and the raw deflate of DecompressionStream (Chrome
// 103, Firefox 113, Safari 16.4).
function supported() {
  try {
    return (
      typeof WebAssembly?.compileStreaming === "function" &&
      new DecompressionStream("deflate-raw") !== null
    );
  } catch {
    return false;
  }
}

// The module comes with the page, compressed and in base64 inside the script, so that the page
// needs no other file: a browser reads no file beside a page opened from disk. Where the browser
// cannot decompress or compile it, the page says so instead.
async function program() {
  performance.mark("riduci:start");
  const text = atob(RIDUCI_MODULE);
  const packed = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) {
    packed[i] = text.charCodeAt(i);
  }
  performance.mark("riduci:decoded");
  const unpacked = new Blob([packed]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
  // Compiled as it is decompressed.
  return WebAssembly.compileStreaming(
    new Response(unpacked, { headers: { "Content-Type": "application/wasm" } }),
  );
}

// Served from a web host, the page links its app manifest, and its worker keeps it for offline
// use. From disk it has neither, and asks for nothing. A worker the browser refuses (a host
// without https, say) leaves the page working as long as it is online.
function keepForOffline() {
  if (document.querySelector('link[rel="manifest"]') && "serviceWorker" in navigator) {
    navigator.serviceWorker.register("sw.js").catch(() => {});
  }
}

async function main() {
  keepForOffline();
  let asyncify;
  let module;
  try {
    if (!supported()) {
      throw new Error("WebAssembly or DecompressionStream is missing");
    }
    // Loaded only now: it builds on WebAssembly as soon as it is loaded.
    asyncify = await import("asyncify-wasm");
    module = await program();
    performance.mark("riduci:compiled");
  } catch (error) {
    unsupported.hidden = false;
    throw error;
  }
  for (let number = 1; ; number += 1) {
    await runOnce(asyncify, module, number);
  }
}

main();

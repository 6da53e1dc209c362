// Runs riduci's WebAssembly module from its start on all the input of a run so far, and stops it
// where it asks for more than there is: a read past the lines sent, or the pause's wait for a
// key that has not come. The program does the same for the same input every time, so running it
// again with one line more carries the run on from where it stopped: its output is what it wrote
// before, and then what it writes for the new line. That is how the page runs it without ever
// suspending the module (no asyncify, nothing a browser might lack), and how the build learns
// what the program writes before its first read.
//
// It needs WebAssembly and nothing of a page, so that the build runs it under Node too. The WASI
// calls the program depends on are answered here: its standard input, output and error, and
// its exit.

const ERRNO_SUCCESS = 0;
const STREAMS = { 1: "uscita", 2: "errore" };

// Thrown from an import to stop the module where it waits for the user, or where it exits.
class Waiting {
  constructor(wants) {
    this.wants = wants;
  }
}
class Exit {
  constructor(status) {
    this.status = status;
  }
}

// The module's instance with IMPORTS, made at once, so that a replay ends in the task of the key
// that asked for it and its answer is painted in the next frame: Firefox and WebKit make the
// instance that WebAssembly.instantiate promises in a later task, often after that frame. Where
// the engine refuses (Chrome, on a page's thread, for a module over its limit: 4 KB in older
// versions, with a RangeError), or fails, a promise of it.
function instantiated(WebAssembly, module, imports) {
  try {
    return new WebAssembly.Instance(module, imports);
  } catch {
    return WebAssembly.instantiate(module, imports);
  }
}

// One run of the module on INPUT (the bytes of the lines sent), with the pause's key come or
// not. Returns what it wrote, as pieces { stream, text } in order, stream being "uscita"
// (standard output) or "errore" (standard error), and either wants, "line" or "key", where it
// stopped to wait, or status, its exit status, where it ended. Any other end of the module (a
// trap) throws. Where the engine refuses to instantiate the module at once, it returns a promise
// of the same, which rejects instead. PLATFORM is where WebAssembly is found: the page's global
// object, or a stand-in in the tests.
export function replay(module, input, keyPressed, platform = globalThis) {
  const written = [];
  const decoders = { uscita: new TextDecoder(), errore: new TextDecoder() };
  let read = 0;
  let memory;
  const view = () => new DataView(memory.buffer);
  // The buffers of a read or a write, as byte arrays over the module's memory. The program reads
  // and writes one buffer a call, so the offsets of a second are never taken.
  // Stryker disable ArithmeticOperator: the program passes a single buffer a call
  const buffers = (at, count) =>
    Array.from({ length: count }, (_, i) => {
      const start = view().getUint32(at + i * 8, true);
      return new Uint8Array(memory.buffer, start, view().getUint32(at + i * 8 + 4, true));
    });
  // Stryker restore ArithmeticOperator
  const wasi = {
    // Standard input: takes as many of the bytes sent as the read asks for, leaving the rest for
    // the next; a read that finds none waits for the user.
    fd_read(fd, at, count, done) {
      if (read >= input.length) {
        throw new Waiting("line");
      }
      const start = read;
      for (const buffer of buffers(at, count)) {
        const data = input.subarray(read, read + buffer.length);
        buffer.set(data);
        read += data.length;
      }
      view().setUint32(done, read - start, true);
      return ERRNO_SUCCESS;
    },
    // Standard output and error.
    fd_write(fd, at, count, done) {
      const stream = STREAMS[fd];
      let length = 0;
      for (const buffer of buffers(at, count)) {
        // Stryker disable next-line ObjectLiteral,BooleanLiteral: the program writes ASCII alone
        written.push({ stream, text: decoders[stream].decode(buffer, { stream: true }) });
        length += buffer.length;
      }
      // Stryker disable next-line BooleanLiteral: the program takes any count as high as what it wrote for all of it
      view().setUint32(done, length, true);
      return ERRNO_SUCCESS;
    },
    proc_exit(status) {
      throw new Exit(status);
    },
  };
  const riduci = {
    wait_for_key() {
      if (!keyPressed) {
        throw new Waiting("key");
      }
    },
  };
  const run = (instance) => {
    memory = instance.exports.memory;
    try {
      instance.exports._start();
      return { written, status: 0 };
    } catch (error) {
      if (error instanceof Waiting) {
        return { written, wants: error.wants };
      }
      if (error instanceof Exit) {
        return { written, status: error.status };
      }
      throw error;
    }
  };
  const instance = instantiated(platform.WebAssembly, module, { wasi_snapshot_preview1: wasi, riduci });
  return instance instanceof Promise ? instance.then(run) : run(instance);
}

// The text of each stream in WRITTEN, as { uscita, errore }.
export function byStream(written) {
  const text = { uscita: "", errore: "" };
  for (const piece of written) {
    text[piece.stream] += piece.text;
  }
  return text;
}

// What a replay wrote beyond what an earlier one of the same run had shown (SHOWN, by stream),
// as pieces in order. A replay that does not begin with what was shown is a fault of the page's
// method, never to be hidden: it throws.
export function beyond(written, shown) {
  const now = byStream(written);
  for (const name of Object.keys(now)) {
    if (!now[name].startsWith(shown[name])) {
      throw new Error(
        `riduci wrote ${JSON.stringify(now[name])} on ${name} when run again, ` +
          `where the page shows ${JSON.stringify(shown[name])}`,
      );
    }
  }
  // How much of each stream is still to pass over.
  const skip = { uscita: shown.uscita.length, errore: shown.errore.length };
  const fresh = [];
  for (const { stream, text } of written) {
    const kept = text.slice(skip[stream]);
    skip[stream] = Math.max(0, skip[stream] - text.length);
    if (kept) {
      fresh.push({ stream, text: kept });
    }
  }
  return fresh;
}

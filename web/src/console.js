// The page's console: it runs riduci's WebAssembly module as a terminal runs the program, and
// starts it again when it ends, each run below the last. It only carries keys in and text out:
// every text the page shows, and every rule, is the program's own.
//
// The first run's first words are on the page already: the build ran the module to its first
// read and wrote what it wrote there, so that the prompt shows, and takes typing, at the first
// paint, while the module is decoded and compiled behind it. Each step of a run is a replay
// (replay.mjs): the module run from its start on all the run's input so far, the page showing
// only what it writes beyond what is shown. The first replay of the first run must write what
// the page shows; any replay that writes other than before is a fault, and is thrown.

import { countsAsKey } from "./keys.mjs";
import { beyond, byStream, replay } from "./replay.mjs";
import { spans } from "./spans.mjs";
import { compilePacked } from "./unpack.mjs";

/* global RIDUCI_HELD -- true in the tests' copy of the page only, whose module waits for them */

// The first script (start.js) runs this one after the first frame, and shows the message that
// this browser cannot run riduci if this script has not said that it runs: an engine that cannot
// parse it never runs it. The first script also decides whether the browser has what riduci
// needs, and runs this one only if it has.
window.riduciAvviato = true;
performance.mark("riduci:start");

const terminal = document.getElementById("terminale");
const screen = document.getElementById("schermo");
const lineForm = document.getElementById("riga");
const field = document.getElementById("termini");
const unsupported = document.getElementById("non-supportato");

// Adds what the program wrote in one step of a run (PIECES, { stream, text } in order) to the
// run, as one element holding the step's spans (spans.mjs), which becomes the run's last piece.
// The run's lines are in its body, which an error's bar runs down; what the program writes once
// the pause's key has come, the line break that ends the run, comes after the body, so that the
// bar ends with the run's last line and the blank line after it is bare.
function show(run, pieces) {
  const pieceElement = document.createElement("span");
  pieceElement.className = "pezzo";
  const before = run.element.querySelectorAll(".pezzo > span").length;
  for (const { stream, text, id } of spans(pieces, run.number, before)) {
    const span = document.createElement("span");
    span.className = stream;
    span.id = id;
    span.textContent = text;
    pieceElement.append(span);
  }
  const reportsError = pieces.some(({ stream }) => stream === "errore");
  (run.keyPressed ? run.element : run.body)
    .append(reportsError ? markError(run, pieceElement) : pieceElement);
  run.lastPiece = pieceElement;
  waitingOn = pieceElement.lastElementChild;
  inViewSoon();
}

// What the program waits on, which stays in view: the last words it wrote, or at a prompt the
// field's line, as at the first. A step taller than the window, as at 400 % zoom, shows its end,
// where the pause's words are; and a window resized or turned brings them back into view.
let waitingOn = lineForm;
const bringWaitingIntoView = () => waitingOn?.scrollIntoView({ block: "nearest" });
addEventListener("resize", bringWaitingIntoView);

// Scrolling lays the page out at once: done as each piece is shown, the echo of a line and its
// answer would have the page laid out twice before the frame that draws them. What the program
// waits on as that frame begins is brought into view then, once.
let bringing = false;
function inViewSoon() {
  if (bringing) {
    return;
  }
  bringing = true;
  requestAnimationFrame(() => {
    bringing = false;
    bringWaitingIntoView();
  });
}

// A run whose program reported an error is marked as such: by a bar down its side, which forced
// colours keep, and by a name on the error's words, which a screen reader gives as the focus or
// the reading enters them. The name comes with the element that carries it, made for it, rather
// than with a change to an element the screen reader has already read. Returns what holds
// PIECE_ELEMENT, named.
function markError(run, pieceElement) {
  run.element.dataset.errore = "";
  const named = document.createElement("span");
  named.setAttribute("role", "group");
  named.setAttribute("aria-label", "Esecuzione con un errore");
  named.append(pieceElement);
  return named;
}

// A run: its element, the body in it that holds its lines (.corpo) and the last piece in that,
// the bytes of the lines sent to it, whether the key at its pause has come, and what the page
// shows of each of its streams.
function newRun(number, element, shown = { uscita: "", errore: "" }) {
  const body = element.querySelector(".corpo");
  return { number, element, body, lastPiece: body.lastElementChild, input: new Uint8Array(0),
    keyPressed: false, shown };
}

// Shows the field after the run's last words, focused, for the next line: empty at a new run's
// prompt, and holding, at the run's next line, what was typed or pasted after the last line while
// the program answered it. The field is outside the screen's log, so that what is typed in it is
// not read out as the program's news, and it stays where it is: the log only grows before it.
function askForLine(run) {
  const prompt = run.element.querySelector(".pezzo:last-child > span:last-child");
  if (prompt) {
    field.setAttribute("aria-labelledby", prompt.id);
  }
  lineForm.hidden = false;
  if (!run.input.length) {
    field.value = "";
  }
  field.focus({ preventScroll: true });
  // Firefox and WebKit do not scroll a focused field into view; the whole line, button
  // included, is brought in.
  waitingOn = lineForm;
  inViewSoon();
}

// The line to send in place of the field's, a paste's, whose breaks a one-line field cannot hold.
let pastedLines = null;

// The line in the field is sent: shown after the prompt as a terminal echoes it, and added to
// the run's input. The field keeps the focus until the program answers, so that the focus never
// falls to the page's body. The form is never submitted: the click on Invio, which Enter in the
// field gives too, is handed to its handler (start.js).
function send(run) {
  const text = `${pastedLines ?? field.value}\n`;
  pastedLines = null;
  field.value = "";
  show(run, [{ stream: "digitato", text }]);
  const bytes = new TextEncoder().encode(text);
  const input = new Uint8Array(run.input.length + bytes.length);
  input.set(run.input);
  input.set(bytes, run.input.length);
  run.input = input;
}

// Text pasted with line breaks goes in as at a console: its lines up to the last break are sent,
// breaks and all, after what the field held before the caret; what follows the last break waits
// for the next line. Pasted into the field as it is, the lines would run together ("12" and "18"
// as 1218). While the field takes no line, a paste is the browser's own.
function pasteLines(event) {
  const lines = (event.clipboardData?.getData("text") ?? "").split(/\r\n?|\n/);
  if (lines.length < 2 || lineForm.onsubmit === refuse || !lineForm.onsubmit) {
    return;
  }
  event.preventDefault();
  const last = lines.pop();
  const { value, selectionStart, selectionEnd } = field;
  pastedLines = value.slice(0, selectionStart) + lines.join("\n");
  lineForm.dispatchEvent(new Event("submit", { cancelable: true }));
  field.value = last + value.slice(selectionEnd);
}

// How long the field stays in the page, unseen and out of reach, once the focus has left it for a
// pause.
const FIELD_LINGERS = 1000;

// The field leaves at a pause: unseen and out of reach at once (LEAVING), and out of the page
// (GONE) a while later. A screen reader that finds the last focus gone from the page as it takes
// the new one says the new one without what holds it, an error's name among them.
function fieldLeaves(leaving, gone) {
  lineForm.classList.toggle("uscente", leaving);
  for (const control of lineForm.elements) {
    control.disabled = leaving;
  }
  lineForm.hidden = gone;
}

// Runs CALLBACK once the next frame is drawn.
const afterFrame = (callback) => requestAnimationFrame(() => setTimeout(callback, 0));

// The program waits for a key: the focus goes to its words, PIECE_ELEMENT, which name the pause,
// and the pause ends at the next key or tap anywhere on the page that counts as the key
// (keys.mjs).
function pause(pieceElement) {
  // The log's one Tab stop, while the pause lasts: Shift+Tab comes back to it, and to no pause
  // before it.
  pieceElement.tabIndex = 0;
  let over = false;
  // The focus moves, and the field leaves, once the page has drawn the step: a screen reader
  // then finds the step's words, and an error's name over them, in place as the focus enters
  // them, and the frame that shows the answer has no more to lay out for them. Keys count from
  // now on; a key hides the field itself, so that a field shown means a line asked for, and
  // leaves the next prompt's field alone.
  // An Enter kept while the program answered is no answer to a pause.
  enterKept = false;
  afterFrame(() => {
    if (!over) {
      pieceElement.focus({ preventScroll: true });
      fieldLeaves(true, false);
      setTimeout(() => {
        if (!over) {
          fieldLeaves(false, true);
        }
      }, FIELD_LINGERS);
    }
  });
  return new Promise((resolve) => {
    const done = (event) => {
      if (!countsAsKey(event, () => String(document.getSelection()))) {
        return;
      }
      event.preventDefault();
      document.removeEventListener("keydown", done);
      document.removeEventListener("click", done);
      over = true;
      pieceElement.tabIndex = -1;
      fieldLeaves(false, true);
      resolve();
    };
    document.addEventListener("keydown", done);
    document.addEventListener("click", done);
  });
}

// A pupil's first answer runs code of the module that no replay has run yet, which the engine
// compiles as it first runs. So once the module is ready, a run on this line, unseen, has it
// compiled before the pupil's Enter.
const WARM_UP = new TextEncoder().encode("12 18\n");

// Replays the run on what it has, shows what is new, and returns where the program stopped.
async function step(module, run) {
  const result = await replay(module, run.input, run.keyPressed);
  const fresh = beyond(result.written, run.shown);
  if (fresh.length) {
    show(run, fresh);
  }
  run.shown = byStream(result.written);
  // The module is ready, and what it writes agrees with the page: the bench's clock of it.
  if (!performance.getEntriesByName("riduci:ready").length) {
    performance.mark("riduci:ready");
    setTimeout(() => replay(module, WARM_UP, true), 0);
  }
  return result;
}

// An Enter on a line typed while the program answered the one before: kept, to send that line
// as soon as the program asks for it, as a console keeps what is typed ahead.
let enterKept = false;

// Until the program has answered a line, the field takes no other. An Enter then on an empty
// field is dropped, so that Enter pressed twice in a row sends the line once; on a line typed
// meanwhile, it is kept.
const refuse = (event) => {
  event.preventDefault();
  enterKept = field.value !== "";
};

// Resolves when a line is sent from the field: at once, if its Enter was kept.
function lineFrom(run) {
  return new Promise((resolve) => {
    lineForm.onsubmit = (event) => {
      event.preventDefault();
      lineForm.onsubmit = refuse;
      send(run);
      resolve();
    };
    if (enterKept) {
      enterKept = false;
      lineForm.dispatchEvent(new Event("submit", { cancelable: true }));
    }
  });
}

// Carries a run on to its end, asking for a line or a key wherever the program waits for one.
// SENDING, where given, is the line the run's field is already waiting for (the first run's).
async function carryOn(ready, run, sending = null) {
  for (let waiting = sending; ; waiting = null) {
    const result = await step(await ready, run);
    if (result.wants === "line") {
      if (!waiting) {
        askForLine(run);
      }
      await (waiting ?? lineFrom(run));
    } else if (result.wants === "key") {
      // The run's last words are the pause's own.
      await pause(run.lastPiece);
      run.keyPressed = true;
    } else {
      run.element.dataset.stato = String(result.status);
      return;
    }
  }
}

// The module comes with the page, compressed and in base64 in a block of data after this script,
// so that the page needs no other file (a browser reads no file beside a page opened from disk),
// and so that the script stays small to parse.
async function compiledModule() {
  // The tests' copy holds the module until they release it, whenever they do: before it is
  // compiled too.
  const released = RIDUCI_HELD &&
    new Promise((resolve) => addEventListener("riduci:rilascia", resolve, { once: true }));
  // The block of the module comes after this script, and a page served over a slow network, or
  // parsed on a slow processor, may be painted while it is still arriving: it is read whole.
  if (document.readyState === "loading") {
    await new Promise((resolve) => document.addEventListener("DOMContentLoaded", resolve));
  }
  const text = atob(document.getElementById("modulo").textContent);
  const packed = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) {
    packed[i] = text.charCodeAt(i);
  }
  performance.mark("riduci:decoded");
  const module = await compilePacked(packed);
  performance.mark("riduci:compiled");
  if (RIDUCI_HELD) {
    await released;
  }
  return module;
}

// Served from a web host, the page links its app manifest, and its worker keeps it for offline
// use. From disk it has neither, and asks for nothing. A worker the browser refuses leaves the
// page working as long as it is online: a host without https refuses it as the registration
// settles; a frame that a class page sandboxes without its own origin, at once, as the worker's
// container is read; and either way the console runs on.
function keepForOffline() {
  if (!document.querySelector('link[rel="manifest"]') || !("serviceWorker" in navigator)) {
    return;
  }
  try {
    navigator.serviceWorker.register(workerAddress()).catch(() => {});
  } catch {
    // Offline use is a convenience: the console itself needs no worker.
  }
}

// The worker's address. Where the browser enforces the page's Trusted Types, it takes a script's
// address only from a policy of types that the page's policy names: this one, which gives that
// address and no other.
function workerAddress() {
  if (!window.trustedTypes) {
    return "sw.js";
  }
  // eslint-disable-next-line compat/compat -- only where the browser has them, as above
  return window.trustedTypes.createPolicy("riduci", { createScriptURL: () => "sw.js" }).createScriptURL("");
}

// The first run is on the page as the build wrote it, its field taking typing already; a line
// sent before the module is ready waits for it, and is answered then.
function firstRun() {
  const element = screen.querySelector(".esecuzione");
  const shown = { uscita: "", errore: "" };
  for (const span of element.querySelectorAll(".pezzo > span")) {
    shown[span.className] += span.textContent;
  }
  return newRun(1, element, shown);
}

// The message that this browser cannot run riduci, alone: no prompt or field under it that
// nothing would answer.
function showUnsupported() {
  terminal.hidden = true;
  unsupported.hidden = false;
}

async function main() {
  keepForOffline();
  // A tablet opens its keyboard only for a field that was tapped, not for one focused by the
  // page: a tap anywhere on the prompt's line, or below it, puts the cursor in the field.
  terminal.addEventListener("click", (event) => {
    if (!lineForm.hidden && !lineForm.contains(event.target)) {
      field.focus();
    }
  });
  field.addEventListener("paste", pasteLines);
  // Whatever the page does until the module is ready, it never waits for it to start: the
  // module is decoded and compiled behind the first run's prompt.
  const ready = compiledModule().catch((error) => {
    showUnsupported();
    throw error;
  });
  const first = firstRun();
  // The field takes the first line at once; a line sent before this script ran (start.js holds
  // it) is sent now. Either is answered once the module is ready.
  let sending = null;
  if ("inviata" in lineForm.dataset) {
    delete lineForm.dataset.inviata;
    field.readOnly = false;
    lineForm.onsubmit = refuse;
    send(first);
  } else {
    sending = lineFrom(first);
  }
  let run = first;
  for (let number = 2; ; number += 1) {
    await carryOn(ready, run, sending);
    sending = null;
    const element = document.createElement("div");
    element.className = "esecuzione";
    element.setAttribute("role", "group");
    const body = document.createElement("span");
    body.className = "corpo";
    element.append(body);
    screen.append(element);
    run = newRun(number, element);
  }
}

main();

// The deliberate faults of the round (run.mjs), beside the mutants that mutants.mjs makes: each
// a small change to the page's glue, markup, style, icons or build, written by hand, that a
// pupil, a teacher or a school's technician would notice, with what they would see (shows), the
// engines where it shows ("Node" for the Node tests of the built page, "Orca" for the screen
// reader's test), and a pattern naming the tests expected to catch it, which the round tries
// first. The next round starts from this list: add to it, keep what it holds. An entry with
// "equivalent" is a fault that turned out to change nothing a user could see, with the reason.

const SCREEN = "what a screen reader reads";
const MAIN = "asks for a fraction";
const ERROR = "an error is the program";
const PAUSE = "at the pause the focus";
const PROMPTS = "focused and in view";
const PHONE = "from 360 pixels";
const ZOOM = "zoom";
const KEYBOARD = "full keyboard";
const UNSUPPORTED_NOWHERE = "cannot show nowhere";
// The page as a whole at one of its states (browser/states.mjs).
const AT = (state) => `as a whole at ${state}:`;
const HOSTED = "served from a folder";
const SHARP = "as sharp as";

// How many times FAULT's text is in SOURCE, its file's text: a fault applies only where it is once.
export const timesIn = (source, fault) => source.split(fault.from).length - 1;

// Each fault as an entry of the round, given READ, which reads a file of web/: a mutant's
// { id, key, file, start, end, text } (mutants.mjs), its id the fault's, with its shows, tests,
// engines and, for an equivalent one, the reason. Throws where a fault's text is not in its
// file exactly once, naming the faults to mend.
export function faultEntries(read) {
  const misplaced = [];
  const entries = faults.map((fault) => {
    const source = read(fault.file);
    const start = source.indexOf(fault.from);
    if (!fault.equivalent && timesIn(source, fault) !== 1) {
      misplaced.push(`${fault.id} (${timesIn(source, fault)} times in ${fault.file})`);
    }
    return { ...fault, key: `${fault.file}: fault ${fault.id}`, start,
      end: start < 0 ? start : start + fault.from.length, text: fault.to };
  });
  if (misplaced.length) {
    throw new Error(`faults whose text is not in their file once: ${misplaced.join(", ")}; ` +
      "mend their from and to in web/test/mutants/faults.mjs");
  }
  return entries;
}

export const faults = [
  // console.js: the console's glue
  { id: "show-no-scroll", file: "src/console.js", from: "  waitingOn = pieceElement.lastElementChild;\n  inViewSoon();", to: "  waitingOn = pieceElement.lastElementChild;",
    shows: "once the runs fill the window, the program's answer is below it", tests: PROMPTS, engines: ["Chromium"] },
  { id: "show-one-node-a-write", file: "src/console.js", from: "    span.textContent = text;", to: "    span.append(...text.split(/(?= )/));",
    shows: "a screen reader reads an error in pieces, out of order", tests: ERROR, engines: ["Firefox"] },
  { id: "error-unmarked", file: "src/console.js", from: "reportsError ? markError(run, pieceElement) : pieceElement", to: "pieceElement",
    shows: "an error run has no bar and no name as an error's", tests: ERROR, engines: ["Chromium"] },
  { id: "error-unnamed", file: "src/console.js", from: '  named.setAttribute("aria-label", "Esecuzione con un errore");', to: "",
    shows: "a screen reader does not say that a run ended in an error", tests: ERROR, engines: ["WebKit"] },
  { id: "error-bar-late", file: "src/console.js", from: '  run.element.dataset.errore = "";', to: "",
    shows: "the error's bar is missing while its run pauses", tests: ERROR, engines: ["Firefox"] },
  { id: "prompt-unfocused", file: "src/console.js", from: "  field.focus({ preventScroll: true });\n  // Firefox", to: "  // Firefox",
    shows: "at the second prompt the pupil's typing goes nowhere", tests: PROMPTS, engines: ["Firefox"] },
  { id: "prompt-field-out-of-view", file: "src/console.js", from: "  waitingOn = lineForm;\n  inViewSoon();", to: "  waitingOn = lineForm;",
    shows: "after some runs the field is below the window", tests: PROMPTS, engines: ["WebKit"],
    equivalent: "the prompt's words are shown in the same task, and the frame's callback that brings them into view reads what the program waits on as it runs: the field's line" },
  { id: "prompt-field-shown-late", file: "src/console.js", from: "  lineForm.hidden = false;\n  if (!run.input.length) {", to: "  if (!run.input.length) {",
    shows: "after the first run the field never comes back", tests: MAIN, engines: ["Chromium"] },
  { id: "send-keeps-text", file: "src/console.js", from: '  pastedLines = null;\n  field.value = "";', to: "  pastedLines = null;",
    shows: "the line sent stays in the field until the program answers", tests: "before the module is ready", engines: ["Chromium"] },
  { id: "echo-missing", file: "src/console.js", from: '  show(run, [{ stream: "digitato", text }]);', to: "",
    shows: "what the pupil sent is not shown after the prompt", tests: MAIN, engines: ["Firefox"] },
  { id: "echo-as-output", file: "src/console.js", from: '  show(run, [{ stream: "digitato", text }]);', to: '  show(run, [{ stream: "uscita", text }]);',
    shows: "what the pupil typed looks like the program's words", tests: MAIN, engines: ["WebKit"] },
  { id: "pause-unfocused", file: "src/console.js", from: "      pieceElement.focus({ preventScroll: true });\n      fieldLeaves(true, false);", to: "      fieldLeaves(true, false);",
    shows: "at the pause the focus falls to the page's body; a screen reader says nothing", tests: PAUSE, engines: ["Chromium"] },
  { id: "pause-field-seen", file: "src/page.css", from: ".riga.uscente {\n  opacity: 0;", to: ".riga.uscente {\n  opacity: 1;",
    shows: "at the pause the field is still seen for a moment, though nothing is asked", tests: PAUSE, engines: ["WebKit"] },
  { id: "pause-field-in-reach", file: "src/console.js", from: "    control.disabled = leaving;", to: "    void control;",
    shows: "Tab at the pause puts the focus in a field that cannot be seen", tests: PAUSE, engines: ["Chromium"] },
  { id: "pause-field-shown", file: "src/console.js", from: "          fieldLeaves(false, true);\n", to: "",
    shows: "the field stays at the pause, though nothing is asked", tests: MAIN, engines: ["Firefox"] },
  { id: "pause-key-scrolls", file: "src/console.js", from: "      event.preventDefault();\n      document.removeEventListener", to: "      document.removeEventListener",
    shows: "Space at the pause also scrolls the page, and the key also acts", tests: PAUSE, engines: ["Chromium"] },
  { id: "pause-drag-ends-it", file: "src/console.js", from: "countsAsKey(event, () => String(document.getSelection()))", to: "countsAsKey(event)",
    shows: "a drag over the result to copy it ends the pause, and the selection is gone", tests: "selects the result", engines: ["WebKit"] },
  { id: "pause-no-tap", file: "src/console.js", from: '    document.addEventListener("click", done);\n  });', to: "  });",
    shows: "on a tablet, a tap does not go on after the result", tests: "on a phone", engines: ["Firefox"] },
  { id: "pause-keeps-listening", file: "src/console.js", from: '      document.removeEventListener("keydown", done);\n', to: "",
    shows: "the next prompt's first key is taken again as the pause's", tests: PROMPTS, engines: ["Chromium"] },
  { id: "no-ready-mark", file: "src/console.js", from: '    performance.mark("riduci:ready");', to: "",
    shows: "the bench, and a school's measurements, never see riduci ready", tests: "first words", engines: ["Chromium"] },
  { id: "no-status", file: "src/console.js", from: "      run.element.dataset.stato = String(result.status);", to: "",
    shows: "an ended run is not marked with its exit status", tests: MAIN, engines: ["WebKit"] },
  { id: "tap-no-focus", file: "src/console.js", from: "    if (!lineForm.hidden && !lineForm.contains(event.target)) {\n      field.focus();", to: "    if (!lineForm.hidden && !lineForm.contains(event.target)) {\n      void 0;",
    shows: "a tap on the prompt's line does not open a tablet's keyboard", tests: "a tap anywhere", engines: ["Firefox"] },
  { id: "always-supported", file: "src/start.js", from: '        typeof WebAssembly === "object" &&\n        typeof WebAssembly.compile === "function" &&', to: "        true &&",
    shows: "without WebAssembly the page shows a prompt that never answers, and no message", tests: "without WebAssembly", engines: ["Chromium"],
    equivalent: "without WebAssembly the next part of the check, of its instantiation, throws, and the check fails as it must" },
  { id: "parse-not-awaited", file: "src/console.js", from: '  if (document.readyState === "loading") {', to: "  if (false) {",
    shows: "over a slow network, the page cannot run riduci", tests: "slow network", engines: ["Firefox"] },
  { id: "worker-on-disk", file: "src/console.js", from: "  if (!document.querySelector('link[rel=\"manifest\"]') || !(\"serviceWorker\" in navigator)) {", to: '  if (!("serviceWorker" in navigator)) {',
    shows: "the single page asks its host for a worker it has not got", tests: "single page", engines: ["Chromium"] },
  { id: "worker-refusal-unhandled", file: "src/console.js", from: "    navigator.serviceWorker.register(workerAddress()).catch(() => {});", to: "    navigator.serviceWorker.register(workerAddress());",
    shows: "a host without the worker leaves an error in the page", tests: "will not serve its worker", engines: ["Firefox"] },
  { id: "unsupported-prompt-stays", file: "src/start.js", from: "    terminal.hidden = true;\n    unsupported.hidden = false;", to: "    unsupported.hidden = false;",
    shows: "under the message, a prompt and a field that nothing will answer", tests: "cannot parse", engines: ["Chromium"] },
  { id: "held-line-lost", file: "src/console.js", from: '  if ("inviata" in lineForm.dataset) {', to: '  if ("mai" in lineForm.dataset) {',
    shows: "a line sent before the main script came is never answered", tests: "main script has come", engines: ["WebKit"] },
  { id: "run-end-in-bar", file: "src/console.js", from: "  (run.keyPressed ? run.element : run.body)\n", to: "  run.body\n",
    shows: "after an error run, a piece of its bar stands on the blank line before the next run", tests: AT("next-run"), engines: ["Chromium"] },
  { id: "second-submit-taken", file: "src/console.js", from: "      lineForm.onsubmit = refuse;\n", to: "",
    shows: "Enter pressed twice sends the line twice", tests: "two lines", engines: ["Chromium"] },

  // start.js: the first script
  { id: "start-hidden", file: "src/start.js", from: "  terminal.hidden = false;\n", to: "",
    shows: "the page shows no prompt at all", tests: MAIN, engines: ["Firefox"] },
  { id: "start-no-focus", file: "src/start.js", from: '  document.getElementById("termini").focus();', to: "",
    shows: "a page that arrived in pieces has no focus in its field", tests: "two pieces", engines: ["Chromium"] },
  { id: "start-no-hold", file: "src/start.js", from: '    form.setAttribute("data-inviata", "");', to: "",
    shows: "a line sent before the main script came is lost", tests: "main script has come", engines: ["Firefox"] },
  { id: "start-invio-submits", file: "src/start.js", from: '  document.getElementById("invio").addEventListener("click", function (event) {\n    event.preventDefault();\n    form.onsubmit(event);\n  });\n', to: "",
    shows: "framed by a class page whose sandbox allows no forms, Enter and Invio send nothing", tests: "framed by a class page", engines: ["Chromium"] },
  { id: "start-unparsed-prompt-stays", file: "src/start.js", from: "    if (!window.riduciAvviato) {", to: "    if (false) {",
    shows: "an engine too old for the main script shows a prompt that nothing answers, and no message", tests: "cannot parse", engines: ["Firefox"] },
  { id: "start-main-before-frame", file: "src/start.js", from: "    if (started || !drawn || ", to: "    if (started || ",
    shows: "the main script is compiled and run before the first frame, which waits for it", tests: "first words", engines: ["Chromium"] },
  { id: "start-main-at-timer", file: "src/start.js", from: "  setTimeout(focusField, 250);\n", to: "  setTimeout(function () {\n    focusField();\n    drawn = true;\n    startMain();\n  }, 250);\n",
    shows: "a slow device's first frame waits for the main script again, once the timer has focused the field", tests: "first frame late", engines: ["Firefox"] },
  { id: "start-main-unfinished", file: "src/start.js", from: '    if (started || !drawn || !document.getElementById("modulo")) {', to: "    if (started || !drawn) {",
    shows: "the main script is run before it has come whole, on a slow network", tests: "main script has come", engines: ["Chromium"] },
  { id: "start-main-never", file: "src/start.js", from: '  document.addEventListener("DOMContentLoaded", startMain);\n', to: "",
    shows: "a page whose prompt was painted before its main script came never runs it", tests: "main script has come", engines: ["Firefox"] },
  { id: "start-no-mark", file: "src/start.js", from: 'performance.mark("riduci:prompt");', to: "",
    shows: "the moment of the first prompt is not measured", tests: "first words", engines: ["WebKit"] },

  // page.html: what the document declares and holds
  { id: "lang-english", file: "src/page.html", from: '<html lang="it">', to: '<html lang="en">',
    shows: "a screen reader reads the Italian page with an English voice", tests: SCREEN, engines: ["Chromium"] },
  { id: "no-charset", file: "src/page.html", from: '<meta charset="utf-8">', to: "",
    shows: "from a host that names no charset, \"può\" shows as \"puÃ²\"", tests: "no charset", engines: ["Firefox"] },
  { id: "no-viewport", file: "src/page.html", from: '<meta name="viewport" content="width=device-width, initial-scale=1">', to: "",
    shows: "a phone shows the page shrunk, its text tiny", tests: PHONE, engines: ["Chromium"] },
  { id: "title-bare", file: "src/page.html", from: "<title>riduci: ridurre una frazione ai minimi termini</title>", to: "<title>riduci</title>",
    shows: "the tab and a screen reader say only \"riduci\"", tests: SCREEN, engines: ["Firefox"] },
  { id: "log-unnamed", file: "src/page.html", from: ' aria-label="Schermo"', to: "",
    shows: "a screen reader names the runs' log with nothing", tests: SCREEN, engines: ["WebKit"] },
  { id: "log-live", file: "src/page.html", from: ' aria-live="off"', to: "",
    shows: "a screen reader says each answer twice, and in Chromium out of order", tests: null, engines: ["Orca"] },
  { id: "field-number", file: "src/page.html", from: 'type="text" autocomplete', to: 'type="number" autocomplete',
    shows: "a phone's keypad has no space or minus sign for the two terms", tests: KEYBOARD, engines: ["Chromium"] },
  { id: "field-numeric", file: "src/page.html", from: 'type="text" autocomplete', to: 'type="text" inputmode="numeric" autocomplete',
    shows: "a phone's digits-only keypad has no space or minus sign", tests: KEYBOARD, engines: ["Firefox"] },
  { id: "field-unlabelled", file: "src/page.html", from: ' aria-labelledby="{{first-words-id}}"', to: "",
    shows: "a screen reader says \"campo inserimento\" with no question", tests: SCREEN, engines: ["Chromium"] },
  { id: "field-in-log", file: "src/page.html", from: "{{first-words}}</span></div></div><form", to: "{{first-words}}</span></div><form",
    shows: "typing is read out as the program's news", tests: SCREEN, engines: ["Firefox"] },
  { id: "message-shown", file: "src/page.html", from: 'class="avviso" hidden>', to: 'class="avviso">',
    shows: "a browser that runs riduci also says that it cannot", tests: UNSUPPORTED_NOWHERE, engines: ["WebKit"] },
  { id: "not-started-missing", file: "src/page.html", from: '<p id="non-avviato" class="avviso">', to: '<p id="non-avviato" class="avviso" hidden>',
    shows: "with JavaScript off, the page is blank", tests: "without JavaScript", engines: ["Chromium"] },
  { id: "not-started-refusal-unheard", file: "src/start.js", from: "/^script-src/.test(event.violatedDirective)", to: "false",
    shows: "a page whose main script a host changed says the browser is too old", tests: "script refused by the page's policy, the page says why", engines: ["Firefox"] },
  { id: "not-started-stays", file: "src/start.js", from: '    if (root.className === "avviato") {', to: "    if (false) {",
    shows: "where the page's style was refused, the message that riduci did not start shows with the prompt", tests: "refused", engines: ["Chromium"] },
  { id: "autofocus-missing", file: "src/page.html", from: " enterkeyhint=\"enter\" autofocus", to: " enterkeyhint=\"enter\"",
    shows: "the field is not focused when the page opens", tests: MAIN, engines: ["Firefox"],
    equivalent: "the first script focuses the field wherever nothing has the focus, as it must for a page that arrives in pieces" },

  // page.css: the console's look
  { id: "text-by-width", file: "src/page.css", from: "  font-size: 150%;", to: "  font-size: min(clamp(16px, 2.2vw, 32px), calc(100vw / 27));",
    shows: "the browser's zoom hardly enlarges the text", tests: ZOOM, engines: ["Chromium"] },
  { id: "phone-text-fixed", file: "src/page.css", from: "    font-size: clamp(80%, calc(100vw / 27), 150%);", to: "    font-size: 150%;",
    shows: "a phone wraps every line of a run", tests: PHONE, engines: ["Chromium"] },
  { id: "no-wrap-anywhere", file: "src/page.css", from: "  overflow-wrap: break-word;\n  overflow-wrap: anywhere;\n", to: "",
    shows: "a long line typed without spaces makes the page scroll sideways", tests: ZOOM, engines: ["WebKit"] },
  { id: "no-pre-wrap", file: "src/page.css", from: "  white-space: break-spaces;\n", to: "",
    shows: "the program's lines run together on one line", tests: MAIN, engines: ["Firefox"] },
  { id: "error-colour", file: "src/page.css", from: "  color: var(--error);\n  font-weight: bold;", to: "  font-weight: bold;",
    shows: "the error line looks like any other", tests: ERROR, engines: ["Chromium"] },
  { id: "error-bar-gone", file: "src/page.css", from: "  border-left: 0.3rem solid var(--error);", to: "",
    shows: "an error run has no bar", tests: ERROR, engines: ["Firefox"] },
  { id: "older-no-inflater", file: "src/unpack.mjs", from: "  if (inflater === null) {\n    return WebAssembly.compile(inflateSync(packed));\n  }\n", to: "",
    shows: "on an iPad with iOS 15, the prompt never answers", tests: "without what browsers gained", engines: ["WebKit"] },
  { id: "older-focus-ring-gone", file: "src/page.css", from: ".pezzo:focus,\n", to: ".pezzo:focus-visible,\n",
    shows: "on Safari before 15.4, a keyboard user cannot see the focus at the pause", tests: "uses only what its oldest browsers have", engines: ["Node"] },
  { id: "policy-admits-eval", file: "bundle/page_parts.mjs", from: "require-trusted-types-for 'script'; ", to: "",
    shows: "in Chrome and Edge the page's policy lets text run as code", tests: "under its policy", engines: ["Chromium"] },
  { id: "focus-ring-gone", file: "src/page.css", from: "  outline: max(0.15rem, 2px) solid var(--accent);", to: "  outline: none;",
    shows: "a keyboard user cannot see where the focus is", tests: "sees where the focus is", engines: ["WebKit"] },
  { id: "button-small", file: "src/page.css", from: "  min-height: max(2.75rem, 44px);", to: "  min-height: 2.75rem;",
    shows: "on a phone the button is smaller than a finger", tests: PHONE, engines: ["Chromium"] },
  { id: "hidden-field-shows", file: "src/page.css", from: ".riga[hidden] {\n  display: none;\n}", to: "",
    shows: "the field shows at the pause", tests: MAIN, engines: ["Chromium"] },
  { id: "typed-as-output", file: "src/page.css", from: ".digitato {\n  color: var(--typed);\n}", to: "",
    shows: "what the pupil typed looks like the program's words", tests: MAIN, engines: ["Firefox"] },
  { id: "runs-blocks", file: "src/page.css", from: ".schermo,\n.esecuzione {\n  display: inline;\n}", to: "",
    shows: "the field sits below the prompt instead of after it", tests: "on the prompt's line", engines: ["WebKit"] },
  { id: "runs-unspaced", file: "src/page.css", from: '.esecuzione + .esecuzione::before {\n  content: "\\A";\n}', to: "",
    shows: "the runs run into each other with no room between them", tests: MAIN, engines: ["Chromium"] },

  // The worker and the icons
  { id: "worker-one-cache", file: "src/sw.js", from: "const CACHE = cacheName(RIDUCI_VERSION);", to: 'const CACHE = cacheName("sempre");',
    shows: "a new release never replaces the kept page", tests: "newer release", engines: ["Chromium"] },
  { id: "worker-waits", file: "src/sw.js", from: "      .then(() => self.skipWaiting()),", to: ",",
    shows: "the app is not kept for offline use until every tab is closed", tests: "installs as an app", engines: ["Firefox"] },
  { id: "maskable-off-centre", file: "bundle/build_page.mjs", from: 'viewBox="-6 -6 60 60"', to: 'viewBox="-9 -6 60 60"',
    shows: "Android's round mask cuts the home-screen icon's drawing", tests: "maskable", engines: ["Node"] },
  { id: "maskable-transparent", file: "bundle/build_page.mjs", from: '<rect x="-6" y="-6" width="60" height="60" fill="#111"/>', to: "",
    shows: "the home-screen icon's corners show black or white around the drawing", tests: "maskable", engines: ["Node"] },

  // The page as a whole: what its picture, its accessibility tree and its general rules catch
  // wherever the fault is.
  { id: "pause-old-tab-stops", file: "src/console.js", from: "      pieceElement.tabIndex = -1;\n", to: "",
    shows: "Shift+Tab from the field walks back through each old \"Premere un tasto\"", tests: AT("next-run"), engines: ["Chromium"] },
  { id: "pause-tap-on-words-only", file: "src/console.js", from: '    document.addEventListener("click", done);\n  });', to: '    screen.addEventListener("click", done);\n  });',
    shows: "at the pause a tap on the heading, or on the empty screen below, does not go on", tests: "a tap anywhere goes on", engines: ["Firefox"] },
  { id: "pause-no-ring", file: "src/page.css", from: ".pezzo:focus,\n", to: "",
    shows: "a keyboard user sees no ring on the pause's words", tests: AT("result"), engines: ["Chromium"] },
  { id: "error-bar-first-line", file: "src/page.css", from: "  -webkit-box-decoration-break: clone;\n  box-decoration-break: clone;\n", to: "",
    shows: "an error run's bar shows beside its first line only", tests: AT("error"), engines: ["Firefox"] },
  { id: "runs-blank-line-block", file: "src/page.css", from: '  content: "\\A";\n}', to: '  content: "\\A";\n  display: block;\n}',
    shows: "the blank line between runs is a block that cuts an error run's bar in two", tests: AT("window-filled"), engines: ["Chromium"],
    equivalent: "the bar is drawn by the run's body, which the blank line comes before: a block there splits only the run's own inline box, which draws nothing, and every state's picture is the same" },
  { id: "tap-beside-field-nothing", file: "src/console.js", from: '  terminal.addEventListener("click", (event) => {', to: '  screen.addEventListener("click", (event) => {',
    shows: "a tap on the empty part of the prompt's line, beside the field, does not open a tablet's keyboard", tests: "a tap anywhere on the prompt's line", engines: ["WebKit"] },
  { id: "field-search-key", file: "src/page.html", from: 'enterkeyhint="enter"', to: 'enterkeyhint="search"',
    shows: "a phone's keyboard shows a magnifying glass instead of the Enter key", tests: AT("prompt"), engines: ["Firefox"] },
  { id: "field-no-edge", file: "src/page.css", from: "  border: 1px solid #8a8a8a;", to: "  border: 1px solid #222;",
    shows: "the field is a near-black box on black that a pupil cannot find", tests: AT("prompt"), engines: ["WebKit"] },
  { id: "typed-small-font", file: "src/page.css", from: "  font: inherit;\n  color: var(--typed);", to: "  color: var(--typed);",
    shows: "what the pupil types shows small, in another font than the console's", tests: AT("typed"), engines: ["Chromium"] },
  { id: "field-described-by-message", file: "src/page.html", from: ' aria-labelledby="{{first-words-id}}"', to: ' aria-labelledby="{{first-words-id}}" aria-describedby="non-supportato"',
    shows: "at every prompt a screen reader adds that this browser cannot run riduci", tests: AT("prompt"), engines: ["Chromium"] },
  { id: "field-described-by-message-heard", file: "src/page.html", from: ' aria-labelledby="{{first-words-id}}"', to: ' aria-labelledby="{{first-words-id}}" aria-describedby="non-supportato"',
    shows: "Orca says at every prompt that this browser cannot run riduci", tests: null, engines: ["Orca"] },
  { id: "text-dim", file: "src/page.css", from: "  --text: #e6e6e6;", to: "  --text: #8a8a8a;",
    shows: "the program's words are dim grey on black, hard to read on a projector", tests: AT("result"), engines: ["Firefox"] },
  { id: "messages-plain", file: "src/page.css", from: ".errore,\n.avviso {", to: ".errore {",
    shows: "the messages that riduci cannot run look like ordinary text, not a warning", tests: AT("unsupported"), engines: ["WebKit"] },
  { id: "scrollbars-light", file: "src/page.css", from: "  color-scheme: dark;\n", to: "",
    shows: "a white scrollbar runs down the black console once the runs fill the window", tests: AT("window-filled"), engines: ["Chromium"] },
  { id: "theme-white", file: "src/page.html", from: '<meta name="theme-color" content="#000000">', to: '<meta name="theme-color" content="#ffffff">',
    shows: "on a phone, the browser's bar above the black console is white", tests: AT("phone"), engines: ["Firefox"] },
  { id: "forced-colours-kept", file: "src/page.css", from: "html {\n  background: #000;", to: "html {\n  forced-color-adjust: none;\n  background: #000;",
    shows: "in Windows' high contrast the page keeps its own colours instead of the pupil's", tests: AT("forced-colours"), engines: ["Chromium"] },
  { id: "text-in-pixels", file: "src/page.css", from: "  font-size: 150%;", to: "  font-size: 24px;",
    shows: "the browser's own text size setting no longer enlarges the console", tests: "follows the browser's text size", engines: ["Chromium"] },
  { id: "tablet-text-small", file: "src/page.css", from: "    font-size: clamp(80%, calc(100vw / 27), 150%);", to: "    font-size: clamp(80%, calc(100vw / 27), 100%);",
    shows: "on a tablet the text is two thirds of its size", tests: AT("tablet"), engines: ["Chromium"] },
  { id: "icon-192-at-96", file: "CMakeLists.txt", from: "    riduci_icon_png(${icon_size} ${app}/${icon_file}", to: "    if(icon_size EQUAL 192)\n      set(icon_size 96)\n    endif()\n    riduci_icon_png(${icon_size} ${app}/${icon_file}",
    shows: "the app's 192-pixel icon is drawn at 96 pixels", tests: SHARP, engines: ["Node"] },
  { id: "home-screen-icon-blurry", file: "src/app.json", from: '"apple-touch-icon.png", "size": 180', to: '"apple-touch-icon.png", "size": 120',
    shows: "the icon an iPad or an iPhone puts on its home screen is blurry", tests: SHARP, engines: ["Node"] },
  { id: "worker-at-site-root", file: "src/console.js", from: '    return "sw.js";', to: '    return "/sw.js";',
    shows: "from a folder of a school's site, riduci is no offline app in a browser without Trusted Types, such as Safari 15 or Firefox 91", tests: "without them, the app", engines: ["WebKit"] },
  { id: "worker-at-site-root-by-policy", file: "src/console.js", from: 'createScriptURL: () => "sw.js"', to: 'createScriptURL: () => "/sw.js"',
    shows: "from a folder of a school's site, riduci is no offline app in Chrome, Edge and Firefox", tests: HOSTED, engines: ["Firefox"] },
  { id: "offline-at-one-address", file: "src/sw.js", from: '.catch(() => caches.match("./", { cacheName: CACHE }))', to: ".catch(() => caches.match(request, { cacheName: CACHE }))",
    shows: "offline, the app opens only at its exact address, not at …/riduci/index.html or with a query", tests: HOSTED, engines: ["Chromium"] },
  { id: "manifest-at-site-root", file: "bundle/page_parts.mjs", from: '    start_url: "./",', to: '    start_url: "/",',
    shows: "the app from a folder of a school's site opens the site's home page", tests: HOSTED, engines: ["Chromium"] },
  { id: "versions-as-text", file: "src/sw.js", from: "staleCaches(names, CACHE).map(", to: "staleCaches(names, CACHE).filter((name) => name < CACHE).map(",
    shows: "after an update from 1.9 to 1.10 the worker keeps the older release's copy, and serves its icons and manifest", tests: "newer release", engines: ["Chromium"] },
  // Where a pupil meets the page: framed, on a projector, on a phone held sideways, in a voice;
  // and what pupils do besides typing a fraction.
  { id: "console-english", file: "src/page.html", from: '<div id="terminale" class="terminale" hidden>', to: '<div id="terminale" class="terminale" lang="en" hidden>',
    shows: "a screen reader reads every prompt, result and error in an English voice", tests: null, engines: ["Orca"] },
  { id: "field-no-enter-hint", file: "src/page.html", from: ' enterkeyhint="enter"', to: "",
    shows: "an Android keyboard shows Go, not Enter, on its action key", tests: AT("prompt"), engines: ["Chromium"] },
  { id: "field-corrected", file: "src/page.html", from: ' autocorrect="off"', to: "",
    shows: "an iPad's keyboard corrects what a pupil types", tests: AT("typed"), engines: ["WebKit"] },
  { id: "long-result-ring-cut", file: "src/page.css", from: "  white-space: break-spaces;\n", to: "  white-space: pre-wrap;\n",
    shows: "on a 360-pixel phone the ring around a long result is cut by the screen's right edge", tests: AT("phone-long-result"), engines: ["Chromium"] },
  { id: "instructions-missing", file: "src/page.html", from: '<p>Scrivi numeratore e denominatore separati da uno spazio, per esempio 12 18, poi premi Invio.</p>', to: "",
    shows: "the page does not say what to type", tests: AT("prompt"), engines: ["WebKit"] },
  { id: "console-full-width", file: "src/page.css", from: "  max-width: 80ch;\n", to: "",
    shows: "on a projector the messages run in lines across the whole width", tests: AT("projector"), engines: ["Chromium"] },
  { id: "sideways-text-small", file: "src/page.css", from: "calc(100vw / 27)", to: "calc(100vmin / 27)",
    shows: "on a phone held sideways the text stays as small as upright", tests: AT("phone-sideways"), engines: ["Chromium"] },
  { id: "compile-failure-unhandled", file: "src/console.js", from: "  const ready = compiledModule().catch((error) => {\n    showUnsupported();\n    throw error;\n  });", to: "  const ready = compiledModule();",
    shows: "where the module cannot be compiled, the prompt stays and never answers", tests: "cannot be compiled", engines: ["Chromium"] },
  { id: "next-prompt-keeps-typing", file: "src/console.js", from: "  if (!run.input.length) {\n    field.value = \"\";\n  }\n", to: "",
    shows: "what a pupil typed while waiting comes back in the next prompt's field", tests: "typed while the answer", engines: ["Firefox"] },
  { id: "focus-selects", file: "src/console.js", from: '  field.addEventListener("paste", pasteLines);', to: '  field.addEventListener("paste", pasteLines);\n  field.addEventListener("focus", () => field.select());',
    shows: "back from another window, the half-typed line is selected and the next digit replaces it", tests: "leaves the window", engines: ["WebKit"] },
  { id: "paste-lines-run-together", file: "src/console.js", from: '  field.addEventListener("paste", pasteLines);', to: "",
    shows: "two lines pasted at once run together into one number", tests: "pasted into the field", engines: ["Firefox"] },
  { id: "framed-worker-throws", file: "src/console.js", from: "  try {\n    navigator.serviceWorker.register(workerAddress()).catch(() => {});\n  } catch {", to: "  {\n    navigator.serviceWorker.register(workerAddress()).catch(() => {});\n  } {",
    shows: "framed in a sandbox by a class page, the app shows the prompt and Enter does nothing", tests: "framed by a class page", engines: ["Chromium"] },
  { id: "typed-ahead-enter-lost", file: "src/console.js", from: "  enterKept = field.value !== \"\";\n", to: "",
    shows: "on a slow device, a second term typed with its Enter before the first is answered is never sent", tests: "typed with its Enter", engines: ["WebKit"] },
  { id: "typed-ahead-wiped", file: "src/console.js", from: "  if (!run.input.length) {\n", to: "  {\n",
    shows: "on a slow device, what a pupil typed while the first term was answered is wiped from the field", tests: "typed with its Enter", engines: ["Firefox"] },
  { id: "composition-enter-sends", file: "src/console.js", from: '  field.addEventListener("paste", pasteLines);', to: '  field.addEventListener("paste", pasteLines);\n  field.addEventListener("keydown", (event) => {\n    if (event.key === "Enter") {\n      event.preventDefault();\n      lineForm.dispatchEvent(new Event("submit", { cancelable: true }));\n    }\n  });',
    shows: "the Enter of a phone's keyboard or an input method that ends a composition sends the line half typed", tests: "input method", engines: ["Chromium"] },
];

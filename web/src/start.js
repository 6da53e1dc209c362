// Runs as soon as the first run's words are parsed, in any engine that runs JavaScript at all:
// it is written in ES5, which the build checks. It decides whether this browser can run riduci,
// and shows either the first run's words with the field, or the message that it cannot, alone.
// With JavaScript off neither shows but the page's other message. It marks the frame that shows
// the words with the field focused (the bench reads the mark in every engine), and only then
// runs the page's main script. A line sent before the main script runs is held for it in the
// form's data, and the form is never submitted.
(function () {
  var terminal = document.getElementById("terminale");
  var unsupported = document.getElementById("non-supportato");
  var root = document.documentElement;
  // The message that riduci did not start comes after this script, so that the page is never
  // drawn with it and the prompt at once: the style hides it from the start where this script
  // runs, and the script hides it once it is parsed, for a page whose style was refused.
  root.className = "avviato";
  function notStarted() {
    return document.getElementById("non-avviato");
  }
  document.addEventListener("DOMContentLoaded", function () {
    if (root.className === "avviato") {
      notStarted().hidden = true;
    }
  });

  function tell() {
    terminal.hidden = true;
    unsupported.hidden = false;
  }

  // The main script refused by the page's policy (its text changed on the way, or a blocker's
  // doing): the page says that riduci did not start, rather than that the browser is too old.
  document.addEventListener("securitypolicyviolation", function (event) {
    if (!window.riduciAvviato && /^script-src/.test(event.violatedDirective)) {
      terminal.hidden = true;
      unsupported.hidden = true;
      root.className = "";
      notStarted().hidden = false;
    }
  });

  // What the page needs of a browser beyond the common ground: WebAssembly, which some school
  // filters and iOS's Lockdown Mode turn off, and what the main script uses of the language
  // (promises, and BigInt for the program's 64-bit numbers) and of the page (text encoding and
  // decoding). Chrome 87, Firefox 91 and Safari 15 have it all; the raw deflate and the
  // streaming compilation of newer browsers are used only where they are there.
  function supported() {
    try {
      return (
        typeof WebAssembly === "object" &&
        typeof WebAssembly.compile === "function" &&
        typeof WebAssembly.instantiate === "function" &&
        typeof Promise === "function" &&
        typeof BigInt === "function" &&
        typeof TextEncoder === "function" &&
        typeof TextDecoder === "function"
      );
    } catch (error) {
      return false;
    }
  }

  if (!supported()) {
    tell();
    return;
  }
  terminal.hidden = false;
  // The form's handler takes each line sent, for the page's whole life: this one holds a line
  // sent before the main script runs, which puts its own in its place. A frame that a class page
  // sandboxes without forms lets no form be submitted, and says so only in its console. Enter in
  // the field submits the form as a click on Invio, its default button, does (and no input
  // method's Enter that ends a composition does): that click, or a tap's, is handed to the
  // handler here, and its submission cancelled.
  var form = document.getElementById("riga");
  var field = document.getElementById("termini");
  // The line sent waits in the field until the main script sends it, and the field takes no
  // more typing meanwhile: a next line typed there would run into it.
  form.onsubmit = function (event) {
    event.preventDefault();
    form.setAttribute("data-inviata", "");
    field.readOnly = true;
  };
  document.getElementById("invio").addEventListener("click", function (event) {
    event.preventDefault();
    form.onsubmit(event);
  });
  // The browser focuses the field (autofocus) as it lays out the first frame, just before the
  // frame's callbacks. A page that arrived in pieces may have been painted while the field was
  // still hidden, and that focus spent on nothing: the field is focused then. Focused here, the
  // field would have the browser lay the page out once more, before the first frame, which a
  // slow device's pupil waits for. The frame shows the prompt with the field taking typing: the
  // bench's mark. WebKit may draw no frame while the rest of the page is still arriving; a timer
  // focuses the field there.
  var shown = false;
  function focusField() {
    if (shown) {
      return;
    }
    shown = true;
    if (!document.activeElement || document.activeElement === document.body) {
      document.getElementById("termini").focus();
    }
    // Where the window is small, the text large and the field low, WebKit shows the focused field
    // cut by the window's bottom edge: the whole line is brought in, with its ring.
    form.scrollIntoView({ block: "nearest" });
    performance.mark("riduci:prompt");
  }
  // Until the main script runs, the prompt is what waits: a window resized or zoomed while the page
  // still arrives brings its line back into view, as the main script does after.
  window.addEventListener("resize", function () {
    form.scrollIntoView({ block: "nearest" });
  });
  var drawn = false;
  requestAnimationFrame(function () {
    focusField();
    drawn = true;
    setTimeout(startMain, 0);
  });
  setTimeout(focusField, 250);

  // The main script waits in the page as data, unrun, until a frame is drawn, even where the
  // timer has focused the field before it: compiling and running it would hold the first frame
  // back by as long, on a slow processor most of all. It runs once it has come whole (the block
  // of the module after it has begun), moved to the end of the page, which makes the browser
  // take it as a script. A main script that this engine cannot parse never says that it runs:
  // the message shows instead.
  var started = false;
  function startMain() {
    if (started || !drawn || !document.getElementById("modulo")) {
      return;
    }
    started = true;
    var main = document.getElementById("principale");
    main.removeAttribute("type");
    document.body.appendChild(main);
    if (!window.riduciAvviato) {
      tell();
    }
  }
  document.addEventListener("DOMContentLoaded", startMain);
})();

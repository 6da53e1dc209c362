// The mutants of the round (run.mjs) that it does not run, by key (mutants.mjs):
// - EQUIVALENT: no user could tell the mutant from the page, with the reason why;
// - UNSHOWABLE: a user would meet the mutant, but no engine here can show it; it counts as a
//   survivor, with what would show it.

// The tests' copy of the page, which holds its module until a test releases it, is the only one
// that runs the release's listener: the page that pupils get is built without it.
const RELEASED_ONCE = "the listener of the release runs in the tests' copy of the page only, and " +
  "the tests release it once: heard again, it would settle a promise already settled";

// The page sends a line by dispatching a submit event of its own, which submits nothing, and
// whose default no code reads.
const OWN_SUBMIT = "a submit event that the page dispatches itself has no default action, and " +
  "nothing reads whether it was cancelled: cancelable or not, it sends the same line";
const SUBMIT_LINE = 'on "lineForm.dispatchEvent(new Event("submit", { cancelable: ..."';

// Attributes that the page reads for their presence alone: the run with an error (the style's
// [data-errore]), a form sent before the main script ran ("inviata" in its dataset).
const PRESENCE = "the attribute is read for its presence alone, by the style or the glue: its value " +
  "shows nowhere and changes nothing";

// The focus moves to the pause's words.
const PAUSE_FOCUS = 'on "pieceElement.focus({ preventScroll: true });"';
const FOCUS_IN_VIEW = "the pause's words are in view as they take the focus, brought in as they " +
  "were shown, and a focus scrolls the page only to an element out of view: with or without " +
  "preventScroll the page stays where it is";

const MANIFEST = "built:app/manifest.webmanifest: manifest";
const ITALIAN_LEFT_TO_RIGHT = "the name and the description are Italian words, which auto, the " +
  "default, reads left to right as ltr does";

// How a phone's home screen shows the app beyond its name and icon, which no engine here makes.
const HOME_SCREEN = "no engine here adds the app to a home screen, and Chromium's reading of the " +
  "manifest leaves this out; a phone or tablet that installs the app shows it";

// The worker left to answer every request of its pages, not only the reads of its own site.
const WORKER_EVERY_REQUEST = "the app's pages ask for nothing of another site and send nothing " +
  "(their policy refuses every address but their own, and every form), so every request the " +
  "worker meets is a read of its own site; and one it did not keep, it would fetch as the network " +
  "answers it";

// The page a visit with the network fetches, kept again over the one the worker's install kept.
const PAGE_KEPT_AT_INSTALL = "the worker's install keeps the page with the app's other files, " +
  "and every release's page comes with a worker of its own, named for its version, that keeps " +
  "it afresh, in the folder a school copies whole: the page a visit fetches is the one already " +
  "kept";

// The first frame's focus, where nothing else holds it.
const FIRST_FOCUS = "the page's body or the field has the focus at the first frame, or a quarter " +
  "of a second after the first script, before any key or tap of a pupil's: the field is " +
  "focused, or focused again, which changes nothing, alike";

// What the program waits on is brought into view as a frame begins, once however many steps the
// frame shows: a frame's callbacks that bring it into view again change nothing.
const BROUGHT_ONCE = "each callback of the frame brings the same words into view, the first as " +
  "the guard lets it, the others again: a scroll to what is in view already changes nothing";
// The unseen run that has the engine compile the answer's code before a pupil's Enter.
const WARM_UP = "the unseen run only has the engine compile the module's code for an answer " +
  "before the pupil's first Enter, and shows and keeps nothing: without it, or on another line, " +
  "the first answer comes a little later, which the bench, not a pupil, can tell";

export const EQUIVALENT = {
  'src/console.js: ConditionalExpression bringing to false on "if (bringing) {"': BROUGHT_ONCE,
  'src/console.js: BlockStatement { return; } to {} on "if (bringing) {"': BROUGHT_ONCE,
  'src/console.js: BooleanLiteral true to false on "bringing = true;"': BROUGHT_ONCE,
  'src/console.js: StringLiteral "12 18\\n" to "" on "const WARM_UP = new TextEncoder().encode("12 18\\n");"': WARM_UP,
  'src/console.js: ArrowFunction () => replay(module, WARM_UP, true) to () => undefined on "setTimeout(() => replay(module, WARM_UP, true), 0);"': WARM_UP,
  'src/console.js: BooleanLiteral true to false on "setTimeout(() => replay(module, WARM_UP, true), 0);"': WARM_UP,
  // The field is found by its id, and its form is never sent anywhere: its name is read by no code,
  // and with autocomplete off no browser keeps what was typed under it.
  "src/page.html: <input name> removed": "the field's name is read by nothing: the page finds the " +
    "field by its id, never sends its form, and has the browser keep no history of it",
  "src/page.html: <input type> removed": "text is the type of an input that names none",
  'src/page.html: <input autocapitalize> "off" to "none"': "none is another name for off",
  'src/console.js: OptionalChaining event.clipboardData?.getData to event.clipboardData.getData on "const lines = (event.clipboardData?.getData("text") ?? ""..."':
    "every paste a pupil makes carries its clipboard data, in every engine; only a page's own " +
    "script could send a paste event without it",
  'src/console.js: StringLiteral "" to "Stryker was here!" on "const lines = (event.clipboardData?.getData("text") ?? ""..."':
    "getData gives a string, empty where the clipboard holds no text, never null: the default " +
    "after ?? is never taken",
  // break-word and anywhere break a word too long for its line alike; they differ only in the
  // narrowest a box may shrink to fit its text, and no box of the page shrinks to fit its text.
  "src/page.css: .terminale { overflow-wrap } removed (2)": "break-word, the declaration before, " +
    "then holds, and breaks a long word in a box of the page just as anywhere does",
  "src/page.css: .terminale { overflow-wrap } anywhere to break-word": "break-word breaks a long " +
    "word in a box of the page just as anywhere does; they differ only in a box that shrinks to " +
    "fit its text, and the page has none",
  // As the fault autofocus-missing found it too.
  "src/page.html: <input autofocus> removed": "the first script focuses the field wherever " +
    "nothing has the focus, as it must for a page that arrives in pieces; autofocus only spares " +
    "the browser one layout before the first frame, a matter of milliseconds that the bench, not " +
    "a pupil, can tell",
  "src/page.html: <button type> removed": "submit is the type of a button that names none",
  'src/console.js: StringLiteral "" to "Stryker was here!" on "run.element.dataset.errore = "";"': PRESENCE,
  'src/start.js: StringLiteral "" to "Stryker was here!" on "form.setAttribute("data-inviata", "");"':
    PRESENCE,
  // The policy's function gives the worker's address whatever it is asked with.
  'src/console.js: StringLiteral "" to "Stryker was here!" on "return window.trustedTypes.createPolicy("riduci", { creat..."':
    "the policy's createScriptURL returns sw.js whatever address it is given, so what it is given " +
    "changes nothing",
  // Where the page's own script is refused, the root loses its one class, avviato, which is all
  // the style and the first script ask of it.
  'src/start.js: StringLiteral "" to "Stryker was here!" on "root.className = "";"':
    "the root's classes are read only for avviato, which the page's style and first script ask of " +
    "it: any other class, or none, reads the same",

  "src/page.css: .riga { vertical-align } removed": "baseline is vertical-align's initial " +
    "value, and no other rule and no browser's own style sets it for the field's line",
  // The page asks for the dark scheme (color-scheme), in which a browser's own text colour for a
  // field and a button, FieldText and ButtonText, is white: rgb(255, 255, 255) in Chromium,
  // Firefox and WebKit, as measured with the rule reverted.
  "src/page.css: .riga input, .riga button { color } removed": "in the dark scheme the page asks " +
    "for, a field's and a button's own text colour is white, the colour the rule gives; forced " +
    "colours replace both alike",
  // The app's icon in its page is a data: address, which names its own type.
  "built:app/index.html: <link type> removed": "the icon's data: address says that it is " +
    "image/svg+xml, as the link's type does; the type only spares a browser fetching a format " +
    "it cannot show, and a data: address is not fetched",
  // font is inherited, longhand by longhand: unset is inherit for every one of them.
  "src/page.css: .riga input, .riga button { font } inherit to unset": "font and every longhand " +
    "it sets are inherited properties, for which unset is inherit",
  // In the tests' copy RIDUCI_HELD is true, and the mutant changes nothing there; in the pupils'
  // page released is false.
  'src/console.js: ConditionalExpression RIDUCI_HELD to true on "if (RIDUCI_HELD) {"':
    "in the pupils' page, released is false, and awaiting it costs one turn of the page's " +
    "promises before a module that the first step awaits anyway",
  // What the first script asks of the browser, and of a refusal by the page's policy.
  'src/start.js: Regex /^script-src/ to /script-src/ on "if (!window.riduciAvviato && /^script-src/.test(event.vio..."':
    "no directive of a policy holds script-src in its name but at its start",
  'src/start.js: ConditionalExpression typeof WebAssembly === "object" to true on "typeof WebAssembly === "object" &&"':
    "without WebAssembly, reading its compile throws, and the check's catch says that the " +
    "browser cannot run riduci, as the check would",
  // The field is focused at the first frame where nothing else has the focus: in every browser
  // the page's body holds it then, or the field itself (its autofocus), never null.
  'src/start.js: BooleanLiteral !document.activeElement to document.activeElement on "if (!document.activeElement || document.activeElement ===..."':
    FIRST_FOCUS,
  'src/start.js: ConditionalExpression !document.activeElement || document.activeElement === doc... to true on "if (!document.activeElement || document.activeElement ===..."':
    FIRST_FOCUS,
  // The main script is started from the first frame and from DOMContentLoaded, whichever comes
  // second finding it started.
  'src/start.js: BooleanLiteral true to false on "started = true;"': "a script element runs once: " +
    "moved to the page's end again by the second start, it does not run again, and the check " +
    "after it finds what the first found",
  'src/sw.js: ConditionalExpression !handles(request, self.location.origin) to false on "if (!handles(request, self.location.origin)) {"':
    WORKER_EVERY_REQUEST,
  'src/sw.js: BlockStatement { return; } to {} on "if (!handles(request, self.location.origin)) {"':
    WORKER_EVERY_REQUEST,
  'src/sw.js: ConditionalExpression worthKeeping(response) to false on "if (worthKeeping(response)) {"':
    PAGE_KEPT_AT_INSTALL,
  'src/sw.js: BlockStatement { const kept = response.clone(); event.waitUntil(caches.o... to {} on "if (worthKeeping(response)) {"':
    PAGE_KEPT_AT_INSTALL,
  'src/sw.js: ArrowFunction (cache) => cache.put("./", kept) to () => undefined on "event.waitUntil(caches.open(CACHE).then((cache) => cache...."':
    PAGE_KEPT_AT_INSTALL,
  // Kept under the worker's own address instead, which the browser fetches past its worker.
  'src/sw.js: StringLiteral "./" to "" on "event.waitUntil(caches.open(CACHE).then((cache) => cache...."':
    `${PAGE_KEPT_AT_INSTALL}; kept again under the worker's own address, it is never read there, ` +
    "since the browser fetches its worker past the worker",
  // The kept page looked for in every cache of the site, not its release's alone.
  'src/sw.js: ObjectLiteral { cacheName: CACHE } to {} on ".catch(() => caches.match("./", { cacheName: CACHE })),"':
    "the site's other caches, another app's, hold other addresses than riduci's folder, and " +
    "riduci's older caches are gone once its worker runs: the page found is its release's alike",
  'src/start.js: BlockStatement { return false; } to {} on "} catch (error) {"':
    "the catch then gives undefined, which the check's caller takes as false alike",
  'src/start.js: BooleanLiteral false to true on "return false;"': "nothing in the check throws, " +
    "in any browser: typeof takes a name that is not there, and WebAssembly's members are read " +
    "only once it is there; the catch is a guard that no browser reaches",
  // The single page's policy names 'unsafe-eval' for the browsers that compile WebAssembly
  // only under it, and it admits the compiling in every browser.
  "built:riduci.html: policy script-src 'wasm-unsafe-eval' removed": "'unsafe-eval', beside " +
    "it, admits compiling WebAssembly in every browser, those that know 'wasm-unsafe-eval' too",
  // What a manifest leaves out, the browser takes from what it names: the same here.
  [`${MANIFEST} short_name removed`]: "a home screen then labels the icon with the name, which " +
    "is riduci too",
  [`${MANIFEST} scope removed`]: "the scope is then the folder of the app's start, which is the " +
    "folder the scope names",
  [`${MANIFEST} dir removed`]: ITALIAN_LEFT_TO_RIGHT,
  [`${MANIFEST} dir to auto`]: ITALIAN_LEFT_TO_RIGHT,
  [`${MANIFEST} categories removed`]: "no browser or home screen shows an app's categories: only " +
    "the catalogues of app stores read them, and riduci is in none",

  // The field is named by the run's last words, which a run has whenever it asks for a line: its
  // prompt at least (the first run's is in the page before any script runs), or what was sent.
  'src/console.js: ConditionalExpression prompt to true on "if (prompt) {"': "a run asks for a " +
    "line only once it shows something, its prompt or the line sent before: its last piece " +
    "always holds words to name the field by",
  // The pause's words are the run's newest piece, which show() has just scrolled into view, as
  // far as it needs; a focus scrolls only to an element out of view.
  [`src/console.js: ObjectLiteral { preventScroll: true } to {} ${PAUSE_FOCUS}`]: FOCUS_IN_VIEW,
  [`src/console.js: BooleanLiteral true to false ${PAUSE_FOCUS}`]: FOCUS_IN_VIEW,

  // A second after the pause began, the field goes out of the page; the key that ends the pause
  // gives it back its class and its controls, fieldLeaves(false, true), before it shows again.
  'src/console.js: BooleanLiteral false to true on "fieldLeaves(false, true);"': "the field is out " +
    "of the page, hidden, whether it is also faded and disabled; the key that ends the pause " +
    "takes both away before the field shows again",

  // The module's text decoded into bytes: a typed array takes no byte past its end.
  'src/console.js: EqualityOperator i < text.length to i <= text.length on "for (let i = 0; i < text.length; i += 1) {"':
    "the loop's one more turn writes past the end of a typed array of the text's length, which a " +
    "typed array ignores: the bytes are the same, a turn of a loop of some 70 000 later",

  [`src/console.js: ObjectLiteral { cancelable: true } to {} ${SUBMIT_LINE}`]: OWN_SUBMIT,
  [`src/console.js: BooleanLiteral true to false ${SUBMIT_LINE}`]: OWN_SUBMIT,
  [`src/console.js: ObjectLiteral { cancelable: true } to {} ${SUBMIT_LINE} (2)`]: OWN_SUBMIT,
  [`src/console.js: BooleanLiteral true to false ${SUBMIT_LINE} (2)`]: OWN_SUBMIT,
  'src/console.js: ObjectLiteral { once: true } to {} on "new Promise((resolve) => addEventListener("riduci:rilasci..."':
    RELEASED_ONCE,
  'src/console.js: BooleanLiteral true to false on "new Promise((resolve) => addEventListener("riduci:rilasci..."':
    RELEASED_ONCE,
};

// A mouse pointer over the button: a hand, which says it can be pressed. No engine here draws the
// pointer into its pictures, or says which it is in its accessibility tree; a person moving a
// mouse over the button in a browser on a desktop shows it.
const POINTER = "the pointer over the button is no longer a hand: no engine here draws the " +
  "pointer in a picture, or names it in its tree; a person with a mouse over the button sees it";

// The style's fallback for Safari before 15.4, which knows overflow-wrap: break-word but not
// anywhere, the value every other engine here takes.
const OLD_SAFARI = "only Safari before 15.4 (iOS 15.0 to 15.3) reads this declaration, and there " +
  "a word too long for its line would run out of the window; no engine here is that old";

export const UNSHOWABLE = {
  // Seen: pasted as "4\r6\r", such text reaches the page in every engine here as "4\n6\n".
  'src/console.js: Regex /\\r\\n?|\\n/ to /\\r\\n|\\n/ on "const lines = (event.clipboardData?.getData("text") ?? ""..."':
    "lines that end in a carriage return alone, as old Mac programs write them, would run " +
    "together; but every engine here hands the page such a paste with its line ends made " +
    "newlines, so no test here can paste them",
  "src/page.css: .terminale { overflow-wrap } removed": OLD_SAFARI,
  "src/page.css: .terminale { overflow-wrap } break-word to normal": OLD_SAFARI,
  "src/page.css: .terminale { overflow-wrap } break-word to anywhere": OLD_SAFARI,
  [`${MANIFEST} lang removed`]: `the language a phone's screen reader reads the app's name in: ${HOME_SCREEN}`,
  [`${MANIFEST} lang to en`]: `the language a phone's screen reader reads the app's name in: ${HOME_SCREEN}`,
  [`${MANIFEST} dir to rtl`]: `the name and description aligned to the right: ${HOME_SCREEN}`,
  // The plain icons lose their corners to the home screen's shape, or the maskable one shows its
  // margin as a smaller icon inside the shape.
  [`${MANIFEST} icon 0 purpose to maskable`]: `a plain icon cropped to the home screen's shape: ${HOME_SCREEN}`,
  [`${MANIFEST} icon 1 purpose to maskable`]: `a plain icon cropped to the home screen's shape: ${HOME_SCREEN}`,
  [`${MANIFEST} icon 3 purpose to maskable`]: `a plain icon cropped to the home screen's shape: ${HOME_SCREEN}`,
  [`${MANIFEST} icon 2 purpose to any`]: `the maskable icon shown whole, small inside the home screen's shape: ${HOME_SCREEN}`,
  // Only Safari on an iPhone or iPad reads this link, as it adds a page to the home screen.
  "built:app/index.html: <link rel> removed (3)": "an iPhone or iPad puts a picture of the page on " +
    "its home screen instead of riduci's icon; no engine here adds a page to a home screen",
  "built:riduci.html: policy script-src 'unsafe-eval' removed": "Chrome before 97 and Safari " +
    "before 16 compile WebAssembly only under 'unsafe-eval': there the page would say that it " +
    "cannot run riduci; every engine here knows 'wasm-unsafe-eval', and takes eval back by its " +
    "Trusted Types",
  // The race that the field's lingering mends, seen in a CI run in a few before 1.7.0.
  'src/console.js: BooleanLiteral false to true on "fieldLeaves(true, false);"': "the field leaves " +
    "the page as the focus moves to the pause's words, not a second later: Orca, finding the " +
    "focus it left gone, then said an error's pause without the error's name, in one run in a " +
    "few; no test here brings that race about on demand, and Orca said the name in each run of " +
    "the round",
  // The key that ends a pause hides the field, which the next run's prompt then shows again.
  'src/console.js: BooleanLiteral true to false on "fieldLeaves(false, true);" (2)': "the field " +
    "shows again as the key ends the pause, at the log's end, and the next run's prompt then " +
    "comes above it: a flash of a frame or two, longer on a slow device, while the program " +
    "starts again; no test here can take a picture at that frame on demand",
  "src/page.css: .riga button { cursor } removed": POINTER,
  "src/page.css: .riga button { cursor } pointer to auto": POINTER,
  "src/page.css: .riga button { cursor } pointer to default": POINTER,
};

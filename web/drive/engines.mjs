// The three browser engines that pupils' devices run, each from Debian, behind one small
// interface, so that the browser tests and the bench are written once for all of them:
// - Chromium (Chromebooks, Android, Edge and Chrome), driven by puppeteer-core over the DevTools
//   protocol (chromium.mjs);
// - Firefox (Debian's firefox-esr), driven by puppeteer-core over WebDriver BiDi (firefox.mjs);
// - WebKit (Safari on every iPad, iPhone and Mac), WebKitGTK's MiniBrowser driven by
//   selenium-webdriver through WebKitWebDriver, in an Xvfb display of its own (webkit.mjs).
//
// engine.start() resolves with a browser; browser.open(url, view) with a tab. Every engine takes
// these in view: width and height (of the page, in CSS pixels), waitForLoad (false: the tab is
// handed over as the page begins to arrive), injecting (the test will put a script of its own in
// the page) and persistent (a profile that keeps what a pupil's browser keeps). What else an
// engine can do, engine.can says, and only then does it take the view that asks for it:
// - touch: a phone's touch screen ({ touch: true });
// - beforeThePage: a script run before the page's own ({ before: SOURCE });
// - javaScriptOff: the page with JavaScript turned off ({ javaScript: false }), and the tab's
//   shownText() and visible(selector), read without the page's scripts;
// - slowdown: the processor slowed that many times ({ slowdown: N });
// - forcedColours: the tab's forcedColours(on), high contrast as Windows gives it;
// - appChecks: the tab's appErrors(), what the browser finds wrong with the page as an app, and
//   appManifest(), the app as the browser reads it to install;
// - screenshot: the tab's screenshot(path), of the whole page;
// - textSize: the tab's textSize(pixels), the browser's default text size;
// - accessibilityTree: the tab's accessibilityTree(), what a screen reader is given;
// - inputMethod: the tab's compose(text), text typed through an input method;
// - framesWhileArriving: it draws the page's frames while the rest of the page is still
//   arriving, as Chromium and Firefox do (WebKit may draw none until it has come whole);
// - framesBroughtBack: its automation reaches a frame of a page that Back brought back from the
//   browser's cache (over BiDi, Firefox's knows the frame as about:blank, whatever it shows);
// - offline: the tab's offline(on), the browser's own offline mode, which its service workers
//   meet too. Firefox's, over BiDi, leaves a worker's requests online (its page's reload still
//   reached the host), and WebKit's driver has none.
// Every tab takes a picture of its window (picture()), clicks at a point (clickAt), and reads
// the page in one of its frames, cross-origin and sandboxed ones included (frame(selector), whose
// evaluate and waitFor run there, as the tab's own run in the page).
// An option an engine cannot honour is refused, not ignored (viewFor in helpers.mjs). A tab
// evaluates expressions in the page, waits for them, types, presses keys and taps, goes to
// another address (goto), back and forward, and tells the errors the page met: each engine's own
// report where it has one, and in every engine what a recorder inside the page caught
// (recorder.mjs). Every wait is bounded, so that a browser that hangs fails the test instead of
// holding it.
//
// Environment: RIDUCI_CHROMIUM, RIDUCI_FIREFOX, RIDUCI_WEBKIT_DRIVER and RIDUCI_MINIBROWSER name
// the programs; an engine whose program is not named is left out.

import { chromium } from "./chromium.mjs";
import { firefox } from "./firefox.mjs";
import { webkit } from "./webkit.mjs";

export { WAIT } from "./helpers.mjs";

export const engines = [chromium, firefox, webkit].filter((engine) => engine.program);

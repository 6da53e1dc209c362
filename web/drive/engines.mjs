// The three browser engines that pupils' devices run, each from Debian, behind one small
// interface, so that the browser tests and the bench are written once for all of them:
// - Chromium (Chromebooks, Android, Edge and Chrome), driven by puppeteer-core over the DevTools
//   protocol;
// - Firefox (Debian's firefox-esr), driven by puppeteer-core over WebDriver BiDi;
// - WebKit (Safari on every iPad, iPhone and Mac), WebKitGTK's MiniBrowser driven by
//   selenium-webdriver through WebKitWebDriver, in an Xvfb display of its own.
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
// An option an engine cannot honour is refused, not ignored. A tab evaluates expressions in the
// page, waits for them, types, presses keys and taps, goes to another address (goto), back and
// forward, and tells the errors the page met: each engine's own report where it has one, and in
// every engine what a recorder inside the page caught (errors, refused promises and policy
// violations). Every wait is bounded, so that a browser that hangs fails the test instead of
// holding it.
//
// Environment: RIDUCI_CHROMIUM, RIDUCI_FIREFOX, RIDUCI_WEBKIT_DRIVER and RIDUCI_MINIBROWSER name
// the programs; an engine whose program is not named is left out.

import { spawn } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import puppeteer from "puppeteer-core";
import { Builder, By, Key } from "selenium-webdriver";
import { DriverService } from "selenium-webdriver/remote/index.js";

// The longest a sign that something happened is waited for: it only bounds a hang, so it is long
// enough for a machine whose processors are all busy with other work.
export const WAIT = 30_000;

// PROMISE, or an error that names WHAT once TIME has passed.
async function bounded(promise, what, time = WAIT) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took over ${time} ms`)), time);
  });
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

// Polls CHECK until it resolves with something true, which it returns; an error that names WHAT
// once TIME has passed. A check that throws counts as not yet, as a page between two documents
// does.
async function until(check, what, time = WAIT) {
  const deadline = Date.now() + time;
  for (;;) {
    const value = await check().catch(() => false);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`${what} took over ${time} ms`);
    await sleep(50);
  }
}

// What a test reads of a page or a frame: EVALUATE runs an expression there, and waits poll it.
function framed(evaluate) {
  return {
    evaluate,
    async waitFor(expression, time = WAIT) {
      const deadline = Date.now() + time;
      while (!(await evaluate(expression))) {
        if (Date.now() > deadline) {
          throw new Error(`waited ${time} ms for ${expression}`);
        }
        await sleep(50);
      }
    },
  };
}

const EVERY_ENGINE_TAKES = ["width", "height", "waitForLoad", "injecting", "persistent"];
const VIEW_CAPABILITIES = { touch: "touch", before: "beforeThePage", javaScript: "javaScriptOff",
  slowdown: "slowdown" };

// The view, with the defaults, once ENGINE is known to honour every part of it: an option it
// cannot honour is refused, not ignored.
function viewFor(engine, view) {
  for (const option of Object.keys(view)) {
    const capability = VIEW_CAPABILITIES[option];
    if (!EVERY_ENGINE_TAKES.includes(option) && !engine.can[capability]) {
      throw new Error(`${engine.name} cannot open a tab with ${option}`);
    }
  }
  return { width: 1280, height: 800, touch: false, javaScript: true, ...view };
}

// Starts a program and resolves with the line it writes to the given file descriptor.
async function started(command, args, options, descriptor) {
  const child = spawn(command, args, options);
  let written = "";
  for await (const chunk of child.stdio[descriptor]) {
    written += chunk;
    if (written.includes("\n")) break;
  }
  return { child, line: written.trim() };
}

// An Xvfb display of its own, large enough for any window a test opens: its DISPLAY, and
// stop(). Without a window manager, X gives the keys to the window under the pointer: the
// pointer is put in the corner where every window is, so that a small window has the focus too.
// The display keeps it there (-noreset) when its last client leaves.
async function display() {
  const { child, line: number } = await bounded(
    started("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1200x24", "-nolisten", "tcp", "-noreset"],
      { stdio: ["ignore", "ignore", "ignore", "pipe"] }, 3),
    "starting Xvfb");
  const name = `:${number}`;
  try {
    await bounded(new Promise((resolve, reject) => {
      spawn("xdotool", ["mousemove", "1", "1"], { env: { ...process.env, DISPLAY: name } })
        .on("exit", (code) => (code === 0 ? resolve() : reject(new Error(`xdotool: ${code}`))))
        .on("error", reject);
    }), "putting the pointer in the corner");
  } catch (error) {
    child.kill();
    throw error;
  }
  return { name, stop: () => child.kill() };
}

// A script that records, inside the page, what went wrong there: its errors, its refused
// promises and its policy's violations, in window.riduciErrors, which tab.errors() reads back.
// Each engine puts it in every document before the page's own scripts where it can, and as soon
// as the page has loaded where it cannot; put in twice, it records once.
export const RECORDER = `(() => {
  if (window.riduciErrors) return;
  window.riduciErrors = [];
  addEventListener("error", (event) => riduciErrors.push(String(event.message)));
  addEventListener("unhandledrejection", (event) => riduciErrors.push(String(event.reason)));
  document.addEventListener("securitypolicyviolation", (event) =>
    riduciErrors.push(\`policy: \${event.violatedDirective} \${event.blockedURI}\`));
})()`;

// A tab of an engine that puppeteer-core drives, over the DevTools protocol (Chromium) or
// WebDriver BiDi (Firefox): what the two share.
class PuppeteerTab {
  constructor(page) {
    this.page = page;
    this.reported = [];
    this.requests = [];
    page.setDefaultTimeout(WAIT);
    page.on("console", (message) => {
      if (message.type() === "error") this.reported.push(message.text());
    });
    page.on("pageerror", (error) => this.reported.push(String(error)));
    page.on("request", (request) => this.requests.push(request.url()));
  }

  // The recorder, then the script a test runs before the page's own (BEFORE), in every document
  // the tab loads.
  async beforeEachDocument(before) {
    await this.page.evaluateOnNewDocument(RECORDER);
    if (before) await this.page.evaluateOnNewDocument(before);
  }

  // Goes to URL. Unless WAITFORLOAD is false, the tab waits for the page's load; otherwise only
  // until the page begins to arrive, so that a page that a test's host holds back loads only when
  // the test says.
  async arrive(url, waitForLoad) {
    if (waitForLoad !== false) {
      await this.page.goto(url);
      return;
    }
    // The navigation ends when the test's host lets the page finish.
    this.page.goto(url).catch(() => {});
    await until(() => this.page.evaluate(`location.href === ${JSON.stringify(url)}`),
      `${url} beginning to arrive`);
  }

  evaluate(expression) {
    return bounded(this.page.evaluate(expression), "evaluate");
  }

  async press(key) {
    await this.page.keyboard.press(key);
  }

  // KEY pressed with MODIFIER held, as a pupil copies with Control+C.
  async pressWith(modifier, key) {
    await this.page.keyboard.down(modifier);
    await this.page.keyboard.press(key);
    await this.page.keyboard.up(modifier);
  }

  // The mouse pressed at FROM, moved to TO and let go, as a pupil selects text: points in CSS
  // pixels of the page's window.
  async drag([fromX, fromY], [toX, toY]) {
    await this.page.mouse.move(fromX, fromY);
    await this.page.mouse.down();
    await this.page.mouse.move(toX, toY, { steps: 5 });
    await this.page.mouse.up();
  }

  // A click, or a tap, at a point in CSS pixels of the page's window.
  async clickAt(x, y) {
    await this.page.mouse.click(x, y);
  }

  // A picture of the window as it shows, as PNG bytes.
  async picture() {
    return Buffer.from(await bounded(this.page.screenshot(), "a picture"));
  }

  // Types TEXT in the element that SELECTOR finds, once it is there.
  async type(selector, text) {
    await this.page.waitForSelector(selector);
    await this.page.focus(selector);
    await this.page.keyboard.type(text);
  }

  // Types where the focus is.
  async typeKeys(text) {
    await this.page.keyboard.type(text);
  }

  // The page's size, in CSS pixels; the rest of the viewport, a touch screen among it, stays as
  // the tab was opened.
  async resize(width, height) {
    await this.page.setViewport({ ...this.page.viewport(), width, height });
  }

  async reload() {
    await this.page.reload();
  }

  // Goes to URL in the same tab, as a pupil opens a link kept on the desktop.
  async goto(url) {
    await this.page.goto(url);
  }

  // The browser's Back and Forward.
  async back() {
    await this.page.goBack();
  }

  async forward() {
    await this.page.goForward();
  }

  async errors() {
    return [...this.reported, ...(await this.evaluate("window.riduciErrors ?? []"))];
  }

  // The page in the frame that SELECTOR finds, once it has loaded; the automation reaches into a
  // frame of any origin.
  async frame(selector) {
    const element = await this.page.waitForSelector(selector);
    const frame = await until(async () => {
      const shown = await element.contentFrame();
      return shown && shown.url() !== "about:blank" && shown;
    }, `the frame ${selector} loading`);
    return framed((expression) => bounded(frame.evaluate(expression), "evaluate in a frame"));
  }

  // Polled from here, as every engine's wait is, so that it reads the page as evaluate does.
  waitFor(expression, time = WAIT) {
    return framed((each) => this.evaluate(each)).waitFor(expression, time);
  }
}

// Chromium, driven by puppeteer-core over the DevTools protocol.

// What Chromium needs to start as root in a container, and to keep from calling out to Google's
// services, which this machine's network refuses.
const NEEDED = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// The browser the tests were written for: no experiments from the build's field trials, a Back
// that loads the page afresh, a new page painted at once rather than held behind the last, a
// framed page's storage shared with its own site, addresses kept on http, and, headless, a mouse
// that hovers and points finely.
const SAME_BROWSER = [
  "--disable-field-trial-config",
  "--disable-back-forward-cache",
  "--disable-features=PaintHolding,ThirdPartyStoragePartitioning,HttpsUpgrades",
  "--blink-settings=primaryHoverType=2,availableHoverTypes=2,primaryPointerType=4,availablePointerTypes=4",
];

const launch = (program, profile) => puppeteer.launch({
  executablePath: program,
  args: [...NEEDED, ...SAME_BROWSER],
  headless: true,
  userDataDir: profile,
  defaultViewport: null,
});

// Network.emulateNetworkConditions with no throttling, offline or not.
const network = (offline) => ({ offline, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });

class ChromiumTab extends PuppeteerTab {
  constructor(page, context) {
    super(page);
    this.context = context;
    this.workers = new Map();
    this.isOffline = false;
    // A service worker of the tab's context started while offline is offline too.
    context.on("targetcreated", (target) => {
      if (target.type() === "service_worker" && this.isOffline) {
        this.workerOffline(target).catch(() => {});
      }
    });
  }

  // A session of the DevTools protocol with the page, kept while the tab is open, for what
  // puppeteer has no call of its own: what it sets lasts as long as the session.
  session() {
    this.cdp ??= this.page.createCDPSession();
    return this.cdp;
  }

  // TEXT typed through an input method, as a phone's keyboard or a system's IME gives it: composed
  // a character at a time, then ended by the method's Enter, which the page is given as a key of
  // the method's own (229) while the composition commits; that Enter is the method's, and no more.
  async compose(text) {
    const session = await this.session();
    for (let end = 1; end <= text.length; end += 1) {
      await session.send("Input.imeSetComposition",
        { text: text.slice(0, end), selectionStart: end, selectionEnd: end });
    }
    await session.send("Input.dispatchKeyEvent",
      { type: "rawKeyDown", key: "Enter", code: "Enter", windowsVirtualKeyCode: 229 });
    await session.send("Input.insertText", { text });
    await session.send("Input.dispatchKeyEvent",
      { type: "keyUp", key: "Enter", code: "Enter", windowsVirtualKeyCode: 13 });
  }

  async tap(selector) {
    await this.page.waitForSelector(selector);
    await this.page.tap(selector);
  }

  // Runs a script of the test's in the page, past its policy (the tab must be opened injecting).
  async inject(source) {
    await this.page.addScriptTag({ content: source });
  }

  // The browser's own offline mode, for the page and for the service workers of its context,
  // which keep their own sessions of the protocol.
  async offline(on) {
    this.isOffline = on;
    await this.page.setOfflineMode(on);
    const workers = this.context.targets().filter((target) => target.type() === "service_worker");
    await Promise.all(workers.map((target) => this.workerOffline(target)));
  }

  async workerOffline(target) {
    if (!this.workers.has(target)) {
      this.workers.set(target, target.createCDPSession().then(async (session) => {
        await session.send("Network.enable");
        return session;
      }));
    }
    const session = await this.workers.get(target);
    await session.send("Network.emulateNetworkConditions", network(this.isOffline));
  }

  // High contrast as Windows gives it; puppeteer's own emulateMediaFeatures refuses this feature.
  async forcedColours(on) {
    const session = await this.session();
    await session.send("Emulation.setEmulatedMedia",
      { features: [{ name: "forced-colors", value: on ? "active" : "none" }] });
  }

  // What Chromium finds wrong with the page as an app: its installability errors, and its
  // manifest's.
  async appErrors() {
    const session = await this.session();
    const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
    const { errors } = await session.send("Page.getAppManifest");
    return [...installabilityErrors, ...errors];
  }

  // The app as Chromium takes it to install: its manifest as the browser reads it, with what the
  // manifest leaves out filled in and what it gets wrong left out.
  async appManifest() {
    const session = await this.session();
    return (await session.send("Page.getAppManifest")).manifest;
  }

  async screenshot(path) {
    await this.page.screenshot({ path, fullPage: true });
  }

  // The browser's own default text size, in CSS pixels, as a pupil sets it in the browser's
  // settings (16 by default, 24 at "very large").
  async textSize(pixels) {
    const session = await this.session();
    await session.send("Page.setFontSizes", { fontSizes: { standard: pixels, fixed: pixels - 3 } });
  }

  // The accessibility tree that Chromium gives a screen reader: its nodes with their parents,
  // as the DevTools protocol reports them.
  async accessibilityTree() {
    const session = await this.session();
    return (await session.send("Accessibility.getFullAXTree")).nodes;
  }

  // The page's text as it shows, and whether an element shows, read with no script in the page:
  // the automation's own scripts run in a world of their own.
  async shownText() {
    await this.page.waitForSelector("body");
    return this.page.$eval("body", (body) => body.innerText);
  }

  async visible(selector) {
    const element = await this.page.$(selector);
    return element ? element.isVisible() : false;
  }

  // Closing twice, or once the browser has closed, is no error, so that a test may close a tab
  // of its own as well as when it ends.
  async close() {
    const browser = this.context.browser();
    if (this.closed || !browser.connected) return;
    this.closed = true;
    if (this.profile) {
      await browser.close();
      await rm(this.profile, { recursive: true, force: true, maxRetries: 10 });
    } else {
      await this.context.close();
    }
  }
}

const chromium = {
  name: "Chromium",
  program: process.env.RIDUCI_CHROMIUM,
  can: { touch: true, beforeThePage: true, javaScriptOff: true, slowdown: true,
    forcedColours: true, appChecks: true, screenshot: true, textSize: true,
    accessibilityTree: true, inputMethod: true, framesWhileArriving: true, framesBroughtBack: true,
    offline: true },
  async start() {
    const engine = this;
    const browser = await launch(this.program);
    return {
      async open(url, asked = {}) {
        const { width, height, touch, javaScript, before, injecting, persistent, slowdown,
          waitForLoad } = viewFor(engine, asked);
        // A fresh context is an incognito one, where no app installs; persistent is a browser
        // with a profile of its own, as a pupil's browser has.
        let context;
        let profile;
        if (persistent) {
          profile = await mkdtemp(join(tmpdir(), "riduci-chromium-"));
          context = (await launch(engine.program, profile)).defaultBrowserContext();
        } else {
          context = await browser.createBrowserContext();
        }
        const page = (await context.pages())[0] ?? (await context.newPage());
        const tab = new ChromiumTab(page, context);
        tab.profile = profile;
        await page.setViewport({ width, height, isMobile: touch, hasTouch: touch,
          deviceScaleFactor: touch ? 3 : 1 });
        if (javaScript) {
          await tab.beforeEachDocument(before);
        } else {
          await page.setJavaScriptEnabled(false);
        }
        // Only a test that puts a script of its own in the page (inject) waives the page's policy.
        if (injecting) await page.setBypassCSP(true);
        // slowdown: how many times slower the processor runs, as on a slow school Chromebook.
        if (slowdown) await page.emulateCPUThrottling(slowdown);
        await tab.arrive(url, waitForLoad);
        return tab;
      },
      close: () => browser.close(),
    };
  },
};

// Every tab of its browser's profile keeps what a pupil's browser keeps (persistent).
class FirefoxTab extends PuppeteerTab {
  // Firefox's automation has no touch screen: a tap arrives as a click, as it does in WebKit.
  async tap(selector) {
    await this.page.click(selector);
  }

  // Over BiDi, a page that Firefox brings back from its cache of pages never says it has loaded
  // to the automation's own Back and Forward: the page's history is walked, and the tab waits for
  // the page at the other end, however it came.
  async back() {
    await this.walk("back");
  }

  async forward() {
    await this.walk("forward");
  }

  // Nor does the automation's own reload of a page brought back so: the page reloads itself, and
  // the tab waits for the new document.
  async reload() {
    await this.evaluate(`(window.riduciReloading = true, setTimeout(() => location.reload()), true)`);
    await until(() => this.evaluate(`window.riduciReloading !== true &&
      document.readyState === "complete"`), "reloading");
  }

  async walk(way) {
    const from = await this.evaluate("location.href");
    await this.evaluate(`(setTimeout(() => history.${way}()), true)`);
    await until(() => this.evaluate(`location.href !== ${JSON.stringify(from)} &&
      document.readyState === "complete"`), `going ${way} from ${from}`);
  }

  // The automation's scripts are not the page's, and its policy does not hold them.
  async inject(source) {
    await this.evaluate(`${source};\ntrue`);
  }

  async close() {
    await this.page.close();
  }
}

const firefox = {
  name: "Firefox",
  program: process.env.RIDUCI_FIREFOX,
  can: { touch: true, beforeThePage: true, framesWhileArriving: true },
  async start() {
    const engine = this;
    const browser = await puppeteer.launch({
      browser: "firefox",
      executablePath: this.program,
      headless: true,
    });
    return {
      async open(url, asked = {}) {
        const { width, height, touch, before, waitForLoad } = viewFor(engine, asked);
        const page = await browser.newPage();
        await page.setViewport({ width, height, hasTouch: touch });
        const tab = new FirefoxTab(page);
        await tab.beforeEachDocument(before);
        await tab.arrive(url, waitForLoad);
        return tab;
      },
      close: () => browser.close(),
    };
  },
};

const KEYS = {
  Enter: Key.ENTER, Shift: Key.SHIFT, Control: Key.CONTROL, Escape: Key.ESCAPE, Tab: Key.TAB,
  Backspace: Key.BACK_SPACE,
  ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, ArrowLeft: Key.ARROW_LEFT,
  ArrowRight: Key.ARROW_RIGHT, PageUp: Key.PAGE_UP, PageDown: Key.PAGE_DOWN, Home: Key.HOME,
  End: Key.END,
};

// A point in CSS pixels of the page's window, as the driver's actions take it.
const at = (x, y) => ({ x: Math.round(x), y: Math.round(y), origin: "viewport" });

// WebKit has no protocol for a page's console or for scripts run before the page's own: the
// recorder goes in as soon as the page has loaded, and a tap arrives as a click.
class WebKitTab {
  constructor(driver) {
    this.driver = driver;
    this.reported = [];
    this.requests = [];
  }

  async evaluate(expression) {
    return bounded(this.driver.executeScript(`return (${expression})`), "evaluate");
  }

  async waitFor(expression, time = WAIT) {
    const script = `return (${expression})`;
    await this.driver.wait(async () => Boolean(await this.driver.executeScript(script)), time);
  }

  // NAVIGATION, then the recorder in the page it brought.
  async went(navigation, what) {
    await bounded(navigation, what);
    await this.evaluate(RECORDER);
  }

  goto(url) {
    return this.went(this.driver.get(url), "loading the page");
  }

  reload() {
    return this.went(this.driver.navigate().refresh(), "reloading the page");
  }

  back() {
    return this.went(this.driver.navigate().back(), "going back");
  }

  forward() {
    return this.went(this.driver.navigate().forward(), "going forward");
  }

  async press(key) {
    const pressed = KEYS[key] ?? key;
    await this.driver.actions().keyDown(pressed).keyUp(pressed).perform();
  }

  async pressWith(modifier, key) {
    const held = { Control: Key.CONTROL, Meta: Key.META }[modifier];
    await this.driver.actions().keyDown(held).sendKeys(key).keyUp(held).perform();
  }

  async drag([fromX, fromY], [toX, toY]) {
    await this.driver.actions().move(at(fromX, fromY)).press().move(at(toX, toY)).release()
      .perform();
  }

  async type(selector, text) {
    await this.driver.findElement(By.css(selector)).sendKeys(text);
  }

  async typeKeys(text) {
    await this.driver.actions().sendKeys(text).perform();
  }

  async tap(selector) {
    await this.driver.findElement(By.css(selector)).click();
  }

  async clickAt(x, y) {
    await this.driver.actions().move(at(x, y)).click().perform();
  }

  async picture() {
    return Buffer.from(await bounded(this.driver.takeScreenshot(), "a picture"), "base64");
  }

  // MiniBrowser's window has no frame around the page, so that its size is the page's.
  async resize(width, height) {
    await this.driver.manage().window().setRect({ x: 0, y: 0, width, height });
  }

  async inject(source) {
    await bounded(this.driver.executeScript(source), "injecting a script");
  }

  async errors() {
    return this.evaluate("window.riduciErrors ?? []");
  }

  // The driver reads a frame by switching to it, and back to the page after each read.
  async frame(selector) {
    const { driver } = this;
    const element = await driver.findElement(By.css(selector));
    return framed(async (expression) => {
      await driver.switchTo().frame(element);
      try {
        return await bounded(driver.executeScript(`return (${expression})`), "evaluate in a frame");
      } finally {
        await driver.switchTo().defaultContent();
      }
    });
  }

  async close() {
    await this.driver.quit();
  }
}

// Each tab is a session of its own, which keeps what a pupil's browser keeps (persistent), as a
// fresh Chromium context is.
const webkit = {
  name: "WebKit",
  program: process.env.RIDUCI_MINIBROWSER,
  can: { framesBroughtBack: true },
  async start() {
    const engine = this;
    const screen = await display();
    // The driver's service starts it on a free port, and waits until it answers there.
    const service = new DriverService.Builder(process.env.RIDUCI_WEBKIT_DRIVER)
      .setLoopback(true)
      .setEnvironment({ ...process.env, DISPLAY: screen.name })
      .build();
    let server;
    try {
      server = await service.start(WAIT);
    } catch (error) {
      screen.stop();
      throw error;
    }
    const session = (waitForLoad) => bounded(
      new Builder()
        .usingServer(server)
        .withCapabilities({
          browserName: "MiniBrowser",
          "webkitgtk:browserOptions": {
            binary: engine.program,
            args: ["--automation", "--full-screen"],
          },
          pageLoadStrategy: waitForLoad === false ? "none" : "normal",
        })
        .build(),
      "a WebKit session");
    return {
      async open(url, asked = {}) {
        const { width, height, waitForLoad } = viewFor(engine, asked);
        const driver = await session(waitForLoad);
        await driver.manage().window().setRect({ x: 0, y: 0, width, height });
        const tab = new WebKitTab(driver);
        await tab.goto(url);
        return tab;
      },
      async close() {
        await service.kill();
        screen.stop();
      },
    };
  },
};

export const engines = [chromium, firefox, webkit].filter((engine) => engine.program);

// Chromium (Chromebooks, Android, Edge and Chrome), Debian's chromium, driven by puppeteer-core
// over the DevTools protocol. RIDUCI_CHROMIUM names the program.

import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import puppeteer from "puppeteer-core";
import { PuppeteerTab } from "./puppeteer_tab.mjs";
import { viewFor } from "./helpers.mjs";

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

export const chromium = {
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

// Firefox, Debian's firefox-esr, driven by puppeteer-core over WebDriver BiDi. RIDUCI_FIREFOX
// names the program. Every tab of its browser's profile keeps what a pupil's browser keeps
// (persistent).

import puppeteer from "puppeteer-core";
import { PuppeteerTab } from "./puppeteer_tab.mjs";
import { until, viewFor } from "./helpers.mjs";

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

export const firefox = {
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

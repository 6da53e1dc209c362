// WebKit (Safari on every iPad, iPhone and Mac), WebKitGTK's MiniBrowser driven by
// selenium-webdriver through WebKitWebDriver, in an Xvfb display of its own.
// RIDUCI_WEBKIT_DRIVER and RIDUCI_MINIBROWSER name the programs.

import { Builder, By, Key } from "selenium-webdriver";
import { DriverService } from "selenium-webdriver/remote/index.js";
import { RECORDER } from "./recorder.mjs";
import { WAIT, bounded, display, framed, viewFor } from "./helpers.mjs";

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
export const webkit = {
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

// A tab of an engine that puppeteer-core drives, over the DevTools protocol (Chromium) or
// WebDriver BiDi (Firefox): what the two share. Each engine's module adds what only it can do.

import { RECORDER } from "./recorder.mjs";
import { WAIT, bounded, framed, until } from "./helpers.mjs";

export class PuppeteerTab {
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

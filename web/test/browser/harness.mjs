// The tests' own harness, tested: what every other test leans on.

import assert from "node:assert/strict";
import { test } from "node:test";
import { open } from "../support/page.mjs";
import { session } from "../support/browser.mjs";

test("a wait in the page waits until its condition holds, however long it takes", async (t) => {
  const tab = await open(t, session.browser);
  // The clock starts before the page's does: however slow the round trip to the page, the
  // condition cannot hold sooner than a second from here.
  const start = Date.now();
  await tab.evaluate(`(window.riduciLater = performance.now() + 1000, true)`);
  await tab.waitFor(`performance.now() > window.riduciLater`);
  assert.ok(Date.now() - start >= 900, `the wait ended after ${Date.now() - start} ms`);
});

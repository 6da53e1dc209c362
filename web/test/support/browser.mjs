// The browser that a file of browser/ runs its tests in: of the engine RIDUCI_ENGINE names
// (chromium, firefox or webkit), or, without it, of the one engine whose program the
// environment names (drive/engines.mjs). It starts when the file's first test to run needs it,
// stays open for the file's other tests, and closes after them; a file whose tests are all left
// out, by a name pattern or by the engine, starts none.
//
// Listing the tests (RIDUCI_LISTING=1, as the round of mutants does): each test that would run
// fails at once, before a browser starts, and a test that the engine skips is skipped.

import { after, beforeEach } from "node:test";
import { engines } from "../../drive/engines.mjs";

function named() {
  const asked = process.env.RIDUCI_ENGINE?.toLowerCase();
  const found = engines.filter((each) => !asked || each.name.toLowerCase() === asked);
  if (found.length !== 1) {
    throw new Error(`${found.length ? `RIDUCI_ENGINE must choose one of ${found.map((each) => each.name).join(", ")}`
      : `no engine's program is named${asked ? ` for ${asked}` : ""}`}: web/test/tools/as_ctest.mjs runs a file as CTest does`);
  }
  return found[0];
}

export const engine = named();
// The file's browser, in session.browser once a test has begun.
export const session = { engine, browser: null };

let starting = null;
beforeEach(async () => {
  if (process.env.RIDUCI_LISTING) {
    throw new Error("listed, not run");
  }
  starting ??= engine.start();
  session.browser = await starting;
});
after(async () => {
  const browser = await starting?.catch(() => null);
  await browser?.close();
});

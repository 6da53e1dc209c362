// The page in the oldest browsers it supports, as today's engines with what those lack taken away
// (support/older.mjs): it does the whole cycle, and, served from a folder of a site, installs as an
// app and answers offline.

import assert from "node:assert/strict";
import { test } from "node:test";
import { dirname } from "node:path";
import { host, SCHOOL_FOLDER, visitApp } from "../support/host.mjs";
import { asOlder, GONE } from "../support/older.mjs";
import {
  assertNoErrors, errorShown, open, PAUSE, PROMPT, reduce, REDUCED, STATUSES,
  type, until, waitForRuns,
} from "../support/page.mjs";
import { session } from "../support/browser.mjs";

test("without what browsers gained after the page's oldest, a run reduces, an error is told, and the next run starts", async (t) => {
  const server = await host(t, dirname(process.env.RIDUCI_PAGE), { rewrite: asOlder });
  const tab = await open(t, session.browser, `${server.url}riduci.html`);
  assert.ok(await tab.evaluate(GONE), "the newer APIs are still there");
  await waitForRuns(tab, [PROMPT]);
  await reduce(tab);
  await tab.press("x");
  await waitForRuns(tab, [`${REDUCED}\n`, PROMPT]);
  await type(tab, "abc");
  await errorShown(tab);
  await tab.press("Enter");
  await until(tab, `JSON.stringify(${STATUSES}) === '["0","1",null]'`, "the third run");
  assert.ok((await tab.evaluate(`document.body.textContent`)).includes(PAUSE));
  await assertNoErrors(tab);
});

test("without them, the app installs from a folder of a site and opens and answers offline", async (t) => {
  const server = await host(t, process.env.RIDUCI_APP, { rewrite: asOlder, folder: SCHOOL_FOLDER });
  const visit = await visitApp(t, session.browser, server, { persistent: true });
  if (!visit) return;
  const { tab } = visit;
  server.stop();
  await tab.reload();
  assert.ok(await tab.evaluate(GONE), "the kept page is not the older browser's");
  await waitForRuns(tab, [PROMPT]);
  await reduce(tab);
  await assertNoErrors(tab);
});

// The installed app and offline use: the app folder served from a folder of a school's site, as
// a site's file area always is, installs, its worker keeps it, it opens and answers offline at
// each of its addresses, and another release, newer or older, replaces the kept page.

import assert from "node:assert/strict";
import { test } from "node:test";
import { WAIT } from "../../drive/engines.mjs";
import { GENERATOR, host, KEPT, SCHOOL_FOLDER as FOLDER, visitApp } from "../support/host.mjs";
import {
  assertNoErrors, open, PROMPT, reduce, until, waitForRuns,
} from "../support/page.mjs";
import { engine, session } from "../support/browser.mjs";

const app = process.env.RIDUCI_APP;
const served = (t, setup = {}) => host(t, app, { folder: FOLDER, ...setup });

test("served from a folder of a site, the page installs as an app and opens and answers offline, at each of its addresses", async (t) => {
  const server = await served(t);
  const visit = await visitApp(t, session.browser, server, { persistent: true });
  if (!visit) return;
  const { tab } = visit;
  if (engine.can.appChecks) {
    assert.deepEqual(await tab.appErrors(), []);
  }
  server.stop();
  await tab.reload();
  await waitForRuns(tab, [PROMPT]);
  await reduce(tab);
  // A pupil may have kept the address of the page itself, or one a site's link gave with a
  // query after it.
  for (const address of ["index.html", "?da=registro", "index.html?da=registro#inizio"]) {
    await tab.goto(`${server.url}${address}`);
    await waitForRuns(tab, [PROMPT]);
  }
  await assertNoErrors(tab);
});

// What the browser installs, as it reads the manifest: the name and words an install shows, a
// window of its own on black, the icons it chooses among, and the folder the app is.
(engine.can.appChecks ? test : test.skip)("installed from a folder of a site, the app is riduci, in a window of its own on black, and that folder alone", async (t) => {
  const server = await served(t);
  // Installed from the address a site's link gave, the app is still the folder.
  const tab = await open(t, session.browser, `${server.url}index.html?da=registro`);
  await waitForRuns(tab, [PROMPT]);
  const black = "rgba(0,0,0,1)";
  assert.deepEqual(await tab.appManifest(), {
    name: "riduci",
    description: "Riduce una frazione ai minimi termini",
    display: "kStandalone",
    backgroundColor: black,
    themeColor: black,
    // Another app in another folder of the same site is another app.
    id: server.url,
    startUrl: server.url,
    scope: server.url,
    icons: [
      ["icon-192.png", "192x192", "image/png"],
      ["icon-512.png", "512x512", "image/png"],
      ["icon-maskable-512.png", "512x512", "image/png"],
      ["riduci.svg", "0x0", "image/svg+xml"],
    ].map(([file, sizes, type]) => ({ url: `${server.url}${file}`, sizes, type })),
    orientation: "DEFAULT",
    preferRelatedApplications: false,
  });
});

test("an error from the host does not replace the kept page, which opens offline", async (t) => {
  const server = await served(t);
  const visit = await visitApp(t, session.browser, server);
  if (!visit) return;
  const { tab } = visit;
  server.failing = 503;
  await tab.reload();
  await tab.waitFor(`document.title === "Errore"`);
  server.stop();
  await tab.reload();
  await waitForRuns(tab, [PROMPT]);
});

test("from a host that will not serve its worker, the app opens and answers", async (t) => {
  const server = await served(t, { missing: [`${FOLDER}sw.js`] });
  const hosted = await open(t, session.browser, server.url);
  await waitForRuns(hosted, [PROMPT]);
  // The page asked for its worker, and was refused: the worker is not registered once the host
  // has answered.
  const asked = () => server.asked.includes(`${FOLDER}sw.js`);
  if (await hosted.evaluate(`"serviceWorker" in navigator`)) {
    const deadline = Date.now() + WAIT;
    while (!asked()) {
      assert.ok(Date.now() < deadline, "the page never asked for its worker");
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    await until(hosted, `navigator.serviceWorker.getRegistration().then((found) => !found)`,
      "the refusal of the worker");
  }
  await reduce(hosted);
  // The browser may say that it refused the worker; the page's own code must not fail.
  assert.deepEqual(await hosted.evaluate("window.riduciErrors ?? []"), []);
});

test("a newer release replaces the kept page at the first visit with the network, and so does an older one", async (t) => {
  const server = await served(t);
  const visit = await visitApp(t, session.browser, server);
  if (!visit) return;
  const { tab, version } = visit;
  const next = process.env.RIDUCI_NEXT_VERSION;
  assert.notEqual(version, next);
  // Another web app of the same site keeps its offline copy.
  await tab.evaluate(`caches.open("altra-app").then(() => true)`);
  // From this release to the next, then back, as a school does when a release goes wrong.
  for (const [root, now] of [[process.env.RIDUCI_NEXT_APP, next], [app, version]]) {
    server.root = root;
    await tab.reload();
    assert.equal(await tab.evaluate(GENERATOR), `riduci ${now}`);
    await until(tab, KEPT(now, root), `the app kept for ${now} alone`);
  }
  assert.equal(await tab.evaluate(`caches.has("altra-app")`), true, "another app's cache went");
  server.stop();
  await tab.reload();
  await waitForRuns(tab, [PROMPT]);
  assert.equal(await tab.evaluate(GENERATOR), `riduci ${version}`);
  await assertNoErrors(tab);
});

// A web host for the browser tests, and what they need of the app it serves: a static server on
// 127.0.0.1, started for a test and stopped when it ends, with hooks to make it fail, leave files
// out or send a page as a slow network does; and the app's worker and offline copy, as the page
// reports them.

import { readdirSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { createServer } from "node:http";
import { dirname, extname, join, normalize } from "node:path";
import { open, PROMPT, until, waitForRuns } from "./page.mjs";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
};

// The ports this run's hosts have listened on. A browser keeps what a site left, its workers and
// their caches, by origin, the port included, for as long as its profile lives: a port that the
// system gives out again would hand a later test an earlier one's worker and caches, as though
// the pupil had visited before. Each host of a run has an origin of its own.
const usedPorts = new Set();

// Listens on 127.0.0.1, on a port that no host of this run has had.
export async function listenAfresh(server) {
  for (;;) {
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const { port } = server.address();
    if (!usedPorts.has(port)) {
      usedPorts.add(port);
      return;
    }
    await new Promise((resolve) => server.close(resolve));
  }
}

// A static web host on 127.0.0.1 for the folder server.root, which a test may change. It records
// the paths asked of it in server.asked; a test may make it answer every request with the error
// server.failing, or leave out the paths in server.missing. It serves the folder at server.folder,
// the site's root by default, and nothing outside it. With server.pause, in milliseconds,
// it sends a page as a slow network may: in two pieces that far apart, cut where server.cut says
// (a function of the page's text that gives the place), by default halfway through the page's
// module; server.release() sends the rest at once. server.charset is the charset it names for a
// page; null names none. server.rewrite(text) gives the page it sends for a page's text.
// server.answer(path) may give a function (response, body) that answers for that path in the
// host's place, with the file's bytes, as a host that breaks does: an error, a body cut short,
// or a connection dropped.
// SETUP, where given, sets these before the host starts.
export async function host(t, root, setup = {}) {
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://host").pathname));
    server.asked.push(path);
    const inFolder = path.slice(server.folder.length - 1);
    const file = join(server.root, inFolder.endsWith("/") ? `${inFolder}index.html` : inFolder);
    if (server.failing || server.missing.includes(path) || !path.startsWith(server.folder)) {
      response.writeHead(server.failing ?? 404, { "Content-Type": "text/html" });
      response.end("<!DOCTYPE html><title>Errore</title><p>Servizio non disponibile</p>");
      return;
    }
    try {
      let body = await readFile(file);
      let type = TYPES[extname(file)] ?? "application/octet-stream";
      if (type.startsWith("text/html")) {
        type = server.charset ? `text/html; charset=${server.charset}` : "text/html";
        body = Buffer.from(server.rewrite(body.toString("utf8")));
      }
      const answer = server.answer(path);
      if (answer) {
        answer(response, body);
        return;
      }
      response.writeHead(200, { "Content-Type": type });
      const cut = server.cut(body.toString("latin1"));
      if (server.pause && cut >= 0) {
        response.write(body.subarray(0, cut));
        // A page released before its time leaves no timer to hold the tests' process.
        await new Promise((resolve) => {
          const timer = setTimeout(resolve, server.pause);
          server.release = () => {
            clearTimeout(timer);
            resolve();
          };
        });
        response.end(body.subarray(cut));
        return;
      }
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  Object.assign(server, {
    root,
    folder: "/",
    asked: [],
    missing: [],
    failing: null,
    pause: 0,
    cut: (page) => {
      const module = page.indexOf('id="modulo">');
      return module < 0 ? -1 : Math.floor((module + page.indexOf("</script>", module)) / 2);
    },
    charset: "utf-8",
    rewrite: (page) => page,
    answer: () => null,
    ...setup,
  });
  await listenAfresh(server);
  server.site = `http://127.0.0.1:${server.address().port}`;
  Object.defineProperty(server, "url", { get: () => `${server.site}${server.folder}` });
  server.stop = () => {
    server.closeAllConnections();
    server.close();
  };
  t.after(() => server.stop());
  return server;
}

// Where a school's site puts riduci: a folder of the site, as its file area always is.
export const SCHOOL_FOLDER = "/riduci/";

// Serves the folder that holds the single page, as SETUP sets the host, and opens the page there.
export async function openHosted(t, browser, setup = {}, view = {}) {
  const server = await host(t, dirname(process.env.RIDUCI_PAGE), setup);
  const tab = await open(t, browser, `${server.url}riduci.html`, view);
  return { server, tab };
}

// The version the page says it is.
export const GENERATOR = `document.querySelector('meta[name="generator"]').content`;

// Whether the app served from the folder ROOT is kept for offline use at VERSION, and at that
// version alone: every file that its worker keeps (the folder's own address for its page, and
// every file beside it but the worker), not the page alone, which a worker's visit with the
// network keeps by itself.
export const KEPT = (version, root) => {
  const files = ["./", ...readdirSync(root).filter((file) => !["index.html", "sw.js"].includes(file))];
  return `caches.keys().then((names) => JSON.stringify(names.filter((name) => name.startsWith("riduci-")))` +
    ` === '["riduci-${version}"]')` +
    `.then((only) => only && caches.open("riduci-${version}").then((cache) =>` +
    ` Promise.all(${JSON.stringify(files)}.map((file) => cache.match(file)))))` +
    `.then((found) => Boolean(found) && found.every(Boolean))`;
};

// Opens the app from the host, and waits until its worker controls the page and has kept it.
// Resolves with the tab and the version kept, or, where the browser's automation runs no service
// worker, skips the test and resolves with null.
export async function visitApp(t, browser, server, view) {
  const tab = await open(t, browser, server.url, view);
  await waitForRuns(tab, [PROMPT]);
  if (!(await tab.evaluate(`"serviceWorker" in navigator`))) {
    t.skip("this browser's automation runs no service worker");
    return null;
  }
  const version = (await tab.evaluate(GENERATOR)).replace("riduci ", "");
  await until(tab, `navigator.serviceWorker.controller !== null`, "a worker in control");
  await until(tab, KEPT(version, server.root), `the app kept for ${version}`);
  return { tab, version };
}

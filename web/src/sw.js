// riduci's service worker, for the page served from a web host: it keeps the page and the app's
// files after the first visit, so that riduci opens and runs with no network. Each release keeps
// them under a cache named for its version, and the first visit with the network after a new
// release replaces the older release's cache. Its choices are offline.mjs's.

import { cacheName, handles, staleCaches, worthKeeping } from "./offline.mjs";

/* global RIDUCI_VERSION, RIDUCI_APP_FILES -- the release and the app's files (app.json's icons
   among them), put in by build_page.mjs */
const CACHE = cacheName(RIDUCI_VERSION);
const FILES = ["./", ...RIDUCI_APP_FILES];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) => cache.addAll(FILES))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(staleCaches(names, CACHE).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// The page comes from the network while there is one, so that a new release shows at its first
// visit, and from the cache when there is none; the other files come from the cache.
self.addEventListener("fetch", (event) => {
  const { request } = event;
  if (!handles(request, self.location.origin)) {
    return;
  }
  if (request.mode === "navigate") {
    event.respondWith(
      fetch(request)
        .then((response) => {
          if (worthKeeping(response)) {
            const kept = response.clone();
            event.waitUntil(caches.open(CACHE).then((cache) => cache.put("./", kept)));
          }
          return response;
        })
        .catch(() => caches.match("./", { cacheName: CACHE })),
    );
    return;
  }
  event.respondWith(caches.match(request).then((kept) => kept ?? fetch(request)));
});

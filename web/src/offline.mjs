// What the service worker keeps, and what it gives back: its choices, apart from the worker's
// events so that they are tested without a browser.

const PREFIX = "riduci-";

// The cache of the release VERSION.
export function cacheName(version) {
  return `${PREFIX}${version}`;
}

// Of the site's caches, NAMES, those that riduci's older releases left and CURRENT replaces. A
// school's site may host other web apps, whose offline copies are theirs.
export function staleCaches(names, current) {
  return names.filter((name) => name.startsWith(PREFIX) && name !== current);
}

// Whether a response from the host is the page to keep for offline use: the page itself, whole.
// An error page (a 404, a 503 while the host is down) must never replace the kept riduci.
export function worthKeeping(response) {
  return response.status === 200;
}

// Whether the worker answers REQUEST at all: reads of its own site only.
export function handles(request, origin) {
  return request.method === "GET" && new URL(request.url).origin === origin;
}

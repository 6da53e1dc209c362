// The service worker's choices: which caches it deletes, which responses it keeps, which
// requests it answers.

import assert from "node:assert/strict";
import { test } from "node:test";
import { cacheName, handles, staleCaches, worthKeeping } from "../../src/offline.mjs";

test("each release keeps its own cache", () => {
  assert.equal(cacheName("1.4.0"), "riduci-1.4.0");
  assert.notEqual(cacheName("1.4.0"), cacheName("1.4.1"));
});

test("only riduci's older caches are deleted, never another app's of the same site", () => {
  const names = ["riduci-1.3.0", "riduci-1.4.0", "altra-app-v2", "workbox-precache", "riduci-1.2.0"];
  assert.deepEqual(staleCaches(names, "riduci-1.4.0"), ["riduci-1.3.0", "riduci-1.2.0"]);
  assert.deepEqual(staleCaches(["riduci-1.4.0"], "riduci-1.4.0"), []);
});

test("only the page itself is kept, never an error from the host", () => {
  for (const [status, kept] of [[200, true], [404, false], [503, false], [500, false], [206, false], [0, false]]) {
    assert.equal(worthKeeping({ status, ok: status >= 200 && status < 300 }), kept, `status ${status}`);
  }
});

test("the worker answers reads of its own site only", () => {
  const origin = "https://scuola.example";
  const cases = [
    [{ method: "GET", url: "https://scuola.example/riduci/" }, true],
    [{ method: "GET", url: "https://scuola.example/riduci/icon-192.png" }, true],
    [{ method: "POST", url: "https://scuola.example/riduci/" }, false],
    [{ method: "GET", url: "https://altro.example/riduci/" }, false],
  ];
  for (const [request, answered] of cases) {
    assert.equal(handles(request, origin), answered, `${request.method} ${request.url}`);
  }
});

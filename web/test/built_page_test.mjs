// The page and the app folder as the build wrote them (RIDUCI_PAGE, RIDUCI_APP): what they let
// in, what they link, the module they carry (RIDUCI_MODULE_FILE, the one the program's tests
// run), and the sums beside the page.

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { basename, dirname, join } from "node:path";
import { test } from "node:test";
import { inflateRawSync } from "node:zlib";
import * as parts from "../bundle/page_parts.mjs";

const page = await readFile(process.env.RIDUCI_PAGE, "utf8");
const hosted = await readFile(join(process.env.RIDUCI_APP, "index.html"), "utf8");

// The page's own pieces, as a browser finds them.
function pieces(html) {
  const scripts = [...html.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((match) => match[1]);
  return {
    policy: html.match(/http-equiv="Content-Security-Policy" content="([^"]*)"/)[1],
    start: scripts[0],
    script: scripts[1],
    style: html.match(/<style>([\s\S]*?)<\/style>/)[1],
    module: html.match(/<script type="application\/octet-stream" id="modulo">([^<]*)<\/script>/)[1],
  };
}

test("each page's policy admits its own scripts and style, and nothing else", () => {
  for (const [html, isHosted] of [[page, false], [hosted, true]]) {
    const own = pieces(html);
    assert.equal(own.policy, parts.policy(own, isHosted));
    assert.doesNotMatch(own.policy, /unsafe-inline|blob:|https?:|\*/);
  }
  assert.doesNotMatch(page, /(src|href|action)=["']?https?:/);
});

test("the page carries the very module the program's tests run", async () => {
  const module = await readFile(process.env.RIDUCI_MODULE_FILE);
  assert.deepEqual(inflateRawSync(Buffer.from(pieces(page).module, "base64")), module);
});

test("the one image is riduci's icon, written into the page", () => {
  const images = [...page.matchAll(/"data:([^;,"]+)[^"]*"/g)];
  assert.deepEqual(images.map((image) => image[1]), ["image/svg+xml"]);
  const icon = page.match(/<link rel="icon" type="image\/svg\+xml" href="data:image\/svg\+xml;base64,([^"]+)">/);
  assert.match(Buffer.from(icon[1], "base64").toString(), /^<svg[^>]*viewBox="0 0 48 48"[\s\S]*<\/svg>$/);
});

test("only the hosted page links the app's manifest and home-screen icon", () => {
  assert.doesNotMatch(page, /<link rel="(manifest|apple-touch-icon)"/);
  assert.ok(hosted.includes(parts.appLinks(true)));
});

test("the page's script carries riduci's licence at its head", () => {
  assert.ok(pieces(page).script.startsWith("/* riduci "));
  assert.match(pieces(page).script, /^\/\* riduci [^ ]+, MIT licence\. \*\//);
});

test("SHA256SUMS beside the page holds the page's own sum", async () => {
  const sums = await readFile(join(dirname(process.env.RIDUCI_PAGE), "SHA256SUMS"), "utf8");
  assert.equal(sums, parts.sums(basename(process.env.RIDUCI_PAGE), page));
});

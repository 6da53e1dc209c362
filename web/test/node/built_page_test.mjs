// The page and the app folder as the build wrote them (RIDUCI_PAGE, RIDUCI_APP): what they let
// in, what they link, the module they carry (RIDUCI_MODULE_FILE, the one the program's tests
// run), the icons they name, as sharp as their sizes (drawn again from RIDUCI_DRAWING_PLAIN and
// RIDUCI_DRAWING_MASKABLE by RIDUCI_RSVG_CONVERT), and the sums beside the page.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { readdir, readFile } from "node:fs/promises";
import { basename, dirname, join } from "node:path";
import { test } from "node:test";
import { gzipSync, inflateRawSync } from "node:zlib";
import { parse } from "acorn";
import { PNG } from "pngjs";
import { goals } from "../../bench/goals.mjs";
import * as parts from "../../bundle/page_parts.mjs";

const page = await readFile(process.env.RIDUCI_PAGE, "utf8");
const app = JSON.parse(await readFile(new URL("../../src/app.json", import.meta.url), "utf8"));
const hosted = await readFile(join(process.env.RIDUCI_APP, "index.html"), "utf8");

// The page's own pieces, as a browser finds them.
function pieces(html) {
  return {
    policy: html.match(/http-equiv="Content-Security-Policy" content="([^"]*)"/)[1],
    start: html.match(/<script>([\s\S]*?)<\/script>/)[1],
    script: html.match(/<script type="text\/plain" id="principale">([\s\S]*?)<\/script>/)[1],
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

test(`the page is at most ${goals.gzipped / 1000} KB as a web server sends it, gzipped`, () => {
  // A pupil's first visit over a school's or a phone's network: the page and its module whole.
  assert.ok(gzipSync(page).length <= goals.gzipped, `${gzipSync(page).length} bytes gzipped`);
});

test("the first script parses as ES5, so that an older engine runs it and shows the message", () => {
  for (const html of [page, hosted]) {
    assert.doesNotThrow(() => parse(pieces(html).start, { ecmaVersion: 5 }));
  }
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

test("only the hosted page links the app's manifest and home-screen icon", async () => {
  assert.doesNotMatch(page, /<link rel="(manifest|apple-touch-icon)"/);
  const { icons } = JSON.parse(await readFile(new URL("../../src/app.json", import.meta.url), "utf8"));
  assert.ok(hosted.includes(parts.appLinks(true, icons)));
});

test("the page's script carries riduci's licence at its head, and fflate's, which it bundles", () => {
  assert.ok(pieces(page).script.startsWith("/* riduci "));
  assert.match(pieces(page).script,
    /^\/\* riduci [^ ]+, MIT licence\. Includes fflate [\d.]+, Copyright \(c\) \d+ [^,]+, MIT licence\. \*\//);
});

test("SHA256SUMS beside the page holds the page's own sum", async () => {
  const sums = await readFile(join(dirname(process.env.RIDUCI_PAGE), "SHA256SUMS"), "utf8");
  const sum = createHash("sha256").update(page).digest("hex");
  assert.equal(sums, `${sum}  ${basename(process.env.RIDUCI_PAGE)}\n`);
});

// The maskable icon is cropped by Android to a circle, by iOS to a rounded square: all of the
// drawing must be inside the circle of 80 % of the side around the centre, and centred in it.
test("the maskable icons' drawing is centred, inside the circle that every mask keeps", async () => {
  for (const name of ["icon-maskable-512.png", "apple-touch-icon.png"]) {
    const icon = PNG.sync.read(await readFile(join(process.env.RIDUCI_APP, name)));
    // pngjs gives every picture as RGBA, opaque where the file has no alpha.
    icon.pixel = (x, y) => [...icon.data.subarray(4 * (y * icon.width + x), 4 * (y * icon.width + x + 1))];
    // A mask shows the corners that an icon leaves transparent black, or white: it fills them.
    assert.ok(icon.pixel(0, 0)[3] === 255, `${name} is not opaque`);
    const background = icon.pixel(0, 0).join();
    const drawn = { left: icon.width, right: 0, top: icon.height, bottom: 0 };
    let outside = 0;
    for (let y = 0; y < icon.height; y += 1) {
      for (let x = 0; x < icon.width; x += 1) {
        if (icon.pixel(x, y).join() === background) continue;
        drawn.left = Math.min(drawn.left, x);
        drawn.right = Math.max(drawn.right, x + 1);
        drawn.top = Math.min(drawn.top, y);
        drawn.bottom = Math.max(drawn.bottom, y + 1);
        const reach = Math.hypot(x + 0.5 - icon.width / 2, y + 0.5 - icon.height / 2);
        if (reach > 0.4 * icon.width) outside += 1;
      }
    }
    assert.equal(outside, 0, `${name}: ${outside} pixels of the drawing are outside the circle`);
    const off = [(drawn.left + drawn.right - icon.width) / 2, (drawn.top + drawn.bottom - icon.height) / 2];
    assert.ok(off.every((d) => Math.abs(d) <= icon.width / 100),
      `${name}: the drawing's centre is ${off.join(", ")} pixels off the icon's`);
  }
});

// Every icon that the hosted page and the manifest name, at the size each declares, or at the
// 180 pixels that an iPhone and an iPad draw a home-screen icon with where the page declares
// none: each is the drawing rendered at that size, not a smaller picture enlarged.
test("every icon the app names is as sharp as the size it is shown at", async () => {
  const manifest = JSON.parse(await readFile(join(process.env.RIDUCI_APP, "manifest.webmanifest"), "utf8"));
  const { icons } = JSON.parse(await readFile(new URL("../../src/app.json", import.meta.url), "utf8"));
  // A drawing is as sharp at any size it declares.
  const drawings = manifest.icons.filter(({ type }) => type === "image/svg+xml");
  assert.deepEqual(drawings.map(({ sizes }) => sizes), ["any"]);
  const named = manifest.icons.filter((icon) => !drawings.includes(icon))
    .map(({ src, sizes }) => [src, Number(sizes.split("x")[0])]);
  for (const [, href, sizes] of hosted.matchAll(/<link rel="apple-touch-icon" href="([^"]+)"(?: sizes="(\d+)x\d+")?>/g)) {
    named.push([href, sizes ? Number(sizes) : 180]);
  }
  assert.ok(named.some(([src]) => src === "apple-touch-icon.png"), "no home-screen icon for iOS");
  for (const [src, size] of named) {
    const icon = PNG.sync.read(await readFile(join(process.env.RIDUCI_APP, src)));
    assert.deepEqual([icon.width, icon.height], [size, size], `${src} is not ${size} pixels`);
    const { drawing } = icons.find(({ file }) => file === src);
    const drawn = PNG.sync.read(execFileSync(process.env.RIDUCI_RSVG_CONVERT, ["--width",
      String(size), "--height", String(size), process.env[`RIDUCI_DRAWING_${drawing.toUpperCase()}`]],
    { maxBuffer: 1 << 24 }));
    let apart = 0;
    for (let at = 0; at < icon.data.length; at += 4) {
      const channels = [0, 1, 2, 3].map((channel) => icon.data[at + channel] - drawn.data[at + channel]);
      if (channels.some((difference) => Math.abs(difference) > 16)) apart += 1;
    }
    assert.ok(apart <= size * size / 1000, `${src} differs from its drawing at ${size} pixels in ${apart} pixels`);
  }
});

test("the app folder holds the files and icons app.json lists, no other, and its worker keeps all but itself", async () => {
  const icons = app.icons.map((icon) => icon.file);
  assert.deepEqual((await readdir(process.env.RIDUCI_APP)).sort(), [...app.files, ...icons].sort());
  assert.deepEqual([...parts.appFiles(app.icons), "index.html", "sw.js"].sort(),
    [...app.files, ...icons].sort());
});

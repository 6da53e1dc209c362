// The pieces of the page the build writes: its policy whole, its first words, its links, the
// app's manifest, the licence banner, and the guard on its scripts.

import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import * as parts from "../../bundle/page_parts.mjs";

const sha = (text) => `'sha256-${createHash("sha256").update(text).digest("base64")}'`;
const scripts = { start: "a()", script: "b()", style: "p{}" };

test("the policy admits the page's own scripts, style and images, and nothing else", () => {
  assert.equal(
    parts.policy(scripts, false),
    `default-src 'none'; script-src ${sha("a()")} ${sha("b()")} 'wasm-unsafe-eval' 'unsafe-eval'; ` +
      `style-src ${sha("p{}")}; img-src data:; base-uri 'none'; form-action 'none'; ` +
      "require-trusted-types-for 'script'; trusted-types riduci",
  );
});

test("the hosted policy adds the app's manifest, worker and icon from its own site only", () => {
  assert.equal(
    parts.policy(scripts, true),
    `default-src 'none'; script-src ${sha("a()")} ${sha("b()")} 'wasm-unsafe-eval' 'unsafe-eval'; ` +
      `style-src ${sha("p{}")}; img-src data: 'self'; base-uri 'none'; form-action 'none'; ` +
      "require-trusted-types-for 'script'; trusted-types riduci; manifest-src 'self'; worker-src 'self'",
  );
});

const { icons } = JSON.parse(readFileSync(new URL("../../src/app.json", import.meta.url), "utf8"));

test("only the hosted page links the manifest and the icon for an iPad's home screen", () => {
  assert.equal(parts.appLinks(false, icons), "");
  const links = parts.appLinks(true, icons);
  assert.match(links, /<link rel="manifest" href="manifest\.webmanifest">/);
  assert.match(links, /<link rel="apple-touch-icon" href="apple-touch-icon\.png">/);
});

test("the app is the folder it is served from, with its plain and maskable icons", () => {
  const manifest = parts.manifest("Riduce una frazione ai minimi termini", icons);
  // What a home screen and an app list show: the name under the icon, in Italian, and black
  // around it as the page is.
  assert.deepEqual(
    [manifest.name, manifest.short_name, manifest.description, manifest.dir, manifest.categories],
    ["riduci", "riduci", "Riduce una frazione ai minimi termini", "ltr", ["education"]],
  );
  assert.deepEqual([manifest.background_color, manifest.theme_color], ["#000000", "#000000"]);
  assert.deepEqual([manifest.id, manifest.start_url, manifest.scope], [undefined, "./", "./"]);
  assert.deepEqual([manifest.lang, manifest.display], ["it", "standalone"]);
  // A purpose of "any" is a manifest's default, so the manifest leaves it out.
  assert.deepEqual(manifest.icons, [
    { src: "icon-192.png", sizes: "192x192", type: "image/png" },
    { src: "icon-512.png", sizes: "512x512", type: "image/png" },
    { src: "icon-maskable-512.png", sizes: "512x512", type: "image/png", purpose: "maskable" },
    { src: "riduci.svg", sizes: "any", type: "image/svg+xml" },
  ]);
});

test("the first words are the program's, escaped, a span for each stream's stretch", () => {
  const words = parts.firstWords([
    { stream: "uscita", text: "a <b> & " },
    { stream: "errore", text: "" },
    { stream: "uscita", text: '"c"' },
    { stream: "errore", text: "E" },
  ]);
  assert.equal(
    words.html,
    '<span class="pezzo"><span class="uscita" id="esecuzione-1-1">a &#60;b&#62; &#38; &#34;c&#34;</span>' +
      '<span class="errore" id="esecuzione-1-2">E</span></span>',
  );
  assert.equal(words.lastId, "esecuzione-1-2");
});

test("a script that would end its element early is refused, in any case", () => {
  for (const text of ["x='</script>'", "x='</SCRIPT '", "x='</Script'"]) {
    assert.throws(() => parts.inScript(text), /end its element early/);
  }
  for (const text of ["x='<script>'", "x='</scrip'", "a<b/script"]) {
    assert.equal(parts.inScript(text), text);
  }
});

test("the scripts carry riduci's licence, and the notice of what is bundled with it", () => {
  assert.equal(parts.banner("1.4.0"), "/* riduci 1.4.0, MIT licence. */");
  assert.equal(
    parts.banner("1.4.0", [
      { name: "fflate", version: "0.8.4", copyright: "Copyright (c) 2026 A" },
      { name: "other", version: "1.0.0", copyright: "Copyright (c) 2025 B" },
    ]),
    "/* riduci 1.4.0, MIT licence. Includes fflate 0.8.4, Copyright (c) 2026 A, MIT licence. " +
      "Includes other 1.0.0, Copyright (c) 2025 B, MIT licence. */",
  );
});

test("the bundle's targets are the browserslist's, as esbuild names them, or an error", () => {
  assert.deepEqual(
    parts.target(["chrome >= 87", "edge >= 87", "firefox >= 91", "safari >= 15", "ios_saf >= 15.4"]),
    ["chrome87", "edge87", "firefox91", "safari15", "ios15.4"],
  );
  for (const query of ["chrome > 87", "chrome >= 87 and x", "op_mini >= 1", "toString >= 1", "> 1%"]) {
    assert.throws(() => parts.target([query]), new RegExp(`lowered for the browsers "${query}"`));
  }
});

test("the worker keeps the manifest, the drawing and every icon of the app", () => {
  assert.deepEqual(parts.appFiles(icons), ["manifest.webmanifest", "riduci.svg", "icon-192.png",
    "icon-512.png", "icon-maskable-512.png", "apple-touch-icon.png"]);
});

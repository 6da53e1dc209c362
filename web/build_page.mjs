// Builds riduci.html: the page's glue bundled with its libraries, the program's module embedded
// in it, the style and the icon, all inside one HTML file that needs nothing else. Its
// Content-Security-Policy allows its two scripts, its one style, the compilation of the module
// and images written into the page itself (the icon), and nothing from anywhere: no request can
// leave the page. SHA256SUMS is written beside it.
//
// The first run's first words are the program's: the build runs the module to its first read
// (replay.mjs, as the page does) and writes what it wrote into the page, so that the prompt
// shows at the first paint. Nothing of the program's texts is written here or in the page's
// sources.
//
// It also fills APP, a folder ready for any static host (a school's server, any https host), from
// which riduci installs as an app and opens offline: the same page as index.html, with a link to
// a web app manifest and to the icon for a home screen, and a service worker that keeps the page
// after one visit. Their policy admits the manifest, the worker and the icon from the page's own
// site, and nothing else. The app's icons are rendered by the build from the drawing, the
// maskable ones from riduci-maskable.svg, written beside OUTPUT: the drawing on a background that
// fills the square, inside the circle that every platform's mask keeps.
//
// Usage: node build_page.mjs [--held] MODULE VERSION OUTPUT APP
// --held builds the tests' copy of the page, whose module is ready only when they say so.

import { createHash } from "node:crypto";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { deflateRawSync } from "node:zlib";
import { build, transform } from "esbuild";
import { replay } from "./replay.mjs";

const { values: options, positionals } = parseArgs({
  options: { held: { type: "boolean", default: false } },
  allowPositionals: true,
});
const [modulePath, version, output, app] = positionals;
const here = dirname(fileURLToPath(import.meta.url));
const moduleBytes = await readFile(modulePath);

// The page's script is riduci's own, under riduci's licence.
const banner = `/* riduci ${version}, MIT licence. */`;

const escape = (text) =>
  text.replace(/[&<>"]/g, (character) => `&#${character.charCodeAt(0)};`);
// What the program writes before its first read, as the page shows a run: a span for each
// stream's stretch, numbered as the page's script numbers them.
const first = await replay(await WebAssembly.compile(moduleBytes), new Uint8Array(0), false);
if (first.wants !== "line") {
  throw new Error("the program did not wait for a line when it started");
}
const stretches = [];
for (const { stream, text } of first.written) {
  if (stretches.at(-1)?.stream === stream) {
    stretches.at(-1).text += text;
  } else if (text) {
    stretches.push({ stream, text });
  }
}
const firstWords = stretches
  .map(({ stream, text }, index) =>
    `<span class="${stream}" id="esecuzione-1-${index + 1}">${escape(text)}</span>`)
  .join("");

// The oldest browsers the page supports, as the README and the page's own message name them:
// Chrome and Edge 109 (the last for Windows 7 and 8), Firefox 115 (its ESR, the last for Windows
// 7) and Safari 16.4 (the first with the raw deflate the page inflates its module with).
const target = ["chrome109", "edge109", "firefox115", "safari16.4"];
const bundled = await build({
  entryPoints: [join(here, "console.js")],
  bundle: true,
  format: "iife",
  minify: true,
  write: false,
  target,
  banner: { js: banner },
  define: { RIDUCI_HELD: String(options.held) },
});
const script = bundled.outputFiles[0].text.trim();
const startSource = await readFile(join(here, "start.js"), "utf8");
const start = (await transform(startSource, { minify: true, target })).code.trim();
// Deflated, the module takes a third of the room, and the page decompresses it natively.
const module = deflateRawSync(moduleBytes, { level: 9 }).toString("base64");
for (const text of [script, start, module]) {
  if (text.toLowerCase().includes("</script")) {
    throw new Error("a script would end its element early");
  }
}
const style = (await readFile(join(here, "page.css"), "utf8")).trim();
// The tab shows riduci's own icon, the drawing every platform's icon is made from, written into
// the page so that it asks for no file; its comments are the drawing's, not the page's.
const drawing = await readFile(join(here, "..", "packaging", "icon", "riduci.svg"), "utf8");
const bare = drawing.replace(/<\?xml[^>]*>|<!--[\s\S]*?-->/g, "").replace(/>\s+</g, "><").trim();
const icon = `data:image/svg+xml;base64,${Buffer.from(bare).toString("base64")}`;

const hash = (text) => `'sha256-${createHash("sha256").update(text).digest("base64")}'`;
// The page from disk has no app to offer and no worker; the hosted one links them.
const hosted = {
  // The icon for a home screen comes from the site too, and Firefox loads it as an image.
  "{{app-images}}": " 'self'",
  "{{app-policy}}": "; manifest-src 'self'; worker-src 'self'",
  "{{app-links}}":
    '\n<link rel="manifest" href="manifest.webmanifest">' +
    '\n<link rel="apple-touch-icon" href="apple-touch-icon.png">',
};
const fill = (text, extra = {}) => {
  const values = {
    "{{app-images}}": "",
    "{{app-policy}}": "",
    "{{app-links}}": "",
    ...extra,
    "{{start-hash}}": hash(start),
    "{{script-hash}}": hash(script),
    "{{style-hash}}": hash(style),
    "{{version}}": version,
    "{{icon}}": icon,
    "{{style}}": style,
    "{{first-words}}": firstWords,
    "{{first-words-id}}": `esecuzione-1-${stretches.length}`,
    "{{start}}": start,
    "{{script}}": script,
    "{{module}}": module,
  };
  for (const [placeholder, value] of Object.entries(values)) {
    text = text.split(placeholder).join(value);
  }
  return text;
};
const template = await readFile(join(here, "page.html"), "utf8");
const page = fill(template);
await writeFile(output, page);

await mkdir(app, { recursive: true });
await writeFile(join(app, "index.html"), fill(template, hosted));
await writeFile(join(app, "sw.js"), fill(await readFile(join(here, "sw.js"), "utf8")));
await writeFile(join(app, "riduci.svg"), bare);
const manifest = {
  name: "riduci",
  short_name: "riduci",
  description: "Riduce una frazione ai minimi termini",
  lang: "it",
  dir: "ltr",
  id: "./",
  start_url: "./",
  scope: "./",
  display: "standalone",
  background_color: "#000000",
  theme_color: "#000000",
  categories: ["education"],
  icons: [
    { src: "icon-192.png", sizes: "192x192", type: "image/png" },
    { src: "icon-512.png", sizes: "512x512", type: "image/png" },
    { src: "icon-maskable-512.png", sizes: "512x512", type: "image/png", purpose: "maskable" },
    { src: "riduci.svg", sizes: "any", type: "image/svg+xml" },
  ],
};
await writeFile(join(app, "manifest.webmanifest"), `${JSON.stringify(manifest, null, 2)}\n`);
// A mask may keep no more than the circle of 80 % of the side around the centre; the drawing's
// strokes reach 23 units from its centre, so it is set on a square of 60.
const inner = bare.replace(/^<svg[^>]*>|<\/svg>$/g, "").replace(/<title>[^<]*<\/title>/, "");
await writeFile(
  join(dirname(output), "riduci-maskable.svg"),
  '<svg xmlns="http://www.w3.org/2000/svg" width="60" height="60" viewBox="-6 -6 60 60">' +
    `<rect x="-6" y="-6" width="60" height="60" fill="#111"/>${inner}</svg>`,
);

const sum = createHash("sha256").update(page).digest("hex");
await writeFile(join(dirname(output), "SHA256SUMS"), `${sum}  ${basename(output)}\n`);

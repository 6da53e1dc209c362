// Builds riduci.html: the page's glue bundled, the program's module embedded in it, the style
// and the icon, all inside one HTML file that needs nothing else. Its
// Content-Security-Policy (page_parts.mjs) admits its two scripts, its style, the compilation of
// the module and the images written into the page (the icon), and nothing from anywhere: no
// request can leave the page.
//
// The first run's first words are the program's: the build runs the module to its first read
// (replay.mjs, as the page does) and writes what it wrote into the page, so that the prompt
// shows at the first paint. Nothing of the program's texts is written here or in the page's
// sources.
//
// It also fills APP, a folder ready for any static host (a school's server, any https host), from
// which riduci installs as an app and opens offline: the same page as index.html, with a link to
// a web app manifest and to the icon for a home screen, and a service worker that keeps the page
// after one visit. The app's icons are rendered by the build from the drawing, the maskable ones
// from riduci-maskable.svg, written beside OUTPUT: the drawing on a background that fills the
// square, inside the circle that every platform's mask keeps.
//
// Usage: node build_page.mjs [--held | --unparsable] --description TEXT MODULE VERSION OUTPUT APP
// TEXT is riduci's description, in Italian, as the app's manifest gives it.
// MODULE.deflate is the module packed in raw deflate, which the page carries.
// --held builds the tests' copy of the page, whose module is ready only when they say so;
// --unparsable, the tests' copy whose main script no engine can parse, as an older engine
// cannot parse the page's.

import { mkdir, readFile, writeFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { inflateRawSync } from "node:zlib";
import { build, transform } from "esbuild";
import { replay } from "../src/replay.mjs";
import * as parts from "./page_parts.mjs";

const { values: options, positionals } = parseArgs({
  options: {
    held: { type: "boolean", default: false },
    unparsable: { type: "boolean", default: false },
    description: { type: "string" },
  },
  allowPositionals: true,
});
const [modulePath, version, output, app] = positionals;
const source = join(dirname(fileURLToPath(import.meta.url)), "..", "src");
const read = (name) => readFile(join(source, name), "utf8");
const moduleBytes = await readFile(modulePath);

const first = await replay(await WebAssembly.compile(moduleBytes), new Uint8Array(0), false);
if (first.wants !== "line") {
  throw new Error("the program did not wait for a line when it started");
}
const words = parts.firstWords(first.written);

// The main script bundles fflate's inflater, under the MIT licence, whose notice goes with it.
const fflateFolder = join(source, "..", "node_modules", "fflate");
const fflate = {
  name: "fflate",
  version: JSON.parse(await readFile(join(fflateFolder, "package.json"), "utf8")).version,
  copyright: (await readFile(join(fflateFolder, "LICENSE"), "utf8")).match(/^Copyright .*$/m)[0],
};
const { icons } = JSON.parse(await read("app.json"));
const target = parts.target(JSON.parse(await read(join("..", "package.json"))).browserslist);
const bundle = async (entry, define, included = []) =>
  (
    await build({
      entryPoints: [join(source, entry)],
      bundle: true,
      format: "iife",
      minify: true,
      write: false,
      target,
      banner: { js: parts.banner(version, included) },
      define,
    })
  ).outputFiles[0].text.trim();
const script = parts.inScript(
  (await bundle("console.js", { RIDUCI_HELD: String(options.held) }, [fflate])) +
    (options.unparsable ? "\n}" : ""),
);
// The first script must run in any engine that runs JavaScript, so that it can say that the page
// cannot: minified for ES5, which keeps esbuild from writing newer syntax into it.
const start = parts.inScript((await transform(await read("start.js"), { minify: true, target: "es5" })).code.trim());
// Deflated, the module takes a third of the room; the page inflates it (unpack.mjs).
const packed = await readFile(`${modulePath}.deflate`);
if (!inflateRawSync(packed).equals(moduleBytes)) {
  throw new Error(`${modulePath}.deflate is not the module's deflate`);
}
const module = parts.inScript(packed.toString("base64"));
const style = (await read("page.css")).trim();
// The tab shows riduci's own icon, the drawing every platform's icon is made from, written into
// the page so that it asks for no file; its comments are the drawing's, not the page's.
const drawing = await readFile(join(source, "..", "..", "packaging", "icon", "riduci.svg"), "utf8");
const bare = drawing.replace(/<\?xml[^>]*>|<!--[\s\S]*?-->/g, "").replace(/>\s+</g, "><").trim();
const icon = `data:image/svg+xml;base64,${Buffer.from(bare).toString("base64")}`;

// The page from disk has no app to offer and no worker; the hosted one links them.
const template = await read("page.html");
const fill = (hosted) => {
  const values = {
    "{{policy}}": parts.policy({ start, script, style }, hosted),
    "{{app-links}}": parts.appLinks(hosted, icons),
    "{{version}}": version,
    "{{icon}}": icon,
    "{{style}}": style,
    "{{first-words}}": words.html,
    "{{first-words-id}}": words.lastId,
    "{{start}}": start,
    "{{script}}": script,
    "{{module}}": module,
  };
  let text = template;
  for (const [placeholder, value] of Object.entries(values)) {
    text = text.split(placeholder).join(value);
  }
  return text;
};
const page = fill(false);
await writeFile(output, page);

await mkdir(app, { recursive: true });
await writeFile(join(app, "index.html"), fill(true));
const worker = await bundle("sw.js", {
  RIDUCI_VERSION: JSON.stringify(version),
  RIDUCI_APP_FILES: JSON.stringify(parts.appFiles(icons)),
});
await writeFile(join(app, "sw.js"), `${worker}\n`);
await writeFile(join(app, "riduci.svg"), bare);
await writeFile(join(app, "manifest.webmanifest"), `${JSON.stringify(parts.manifest(options.description, icons), null, 2)}\n`);
// A mask may keep no more than the circle of 80 % of the side around the centre; the drawing's
// strokes reach 23 units from its centre, so it is set on a square of 60.
const inner = bare.replace(/^<svg[^>]*>|<\/svg>$/g, "").replace(/<title>[^<]*<\/title>/, "");
await writeFile(
  join(dirname(output), "riduci-maskable.svg"),
  '<svg xmlns="http://www.w3.org/2000/svg" width="60" height="60" viewBox="-6 -6 60 60">' +
    `<rect x="-6" y="-6" width="60" height="60" fill="#111"/>${inner}</svg>`,
);

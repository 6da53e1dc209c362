// Builds riduci.html: the page's glue bundled with its libraries, the program's module embedded
// in it, the style and the icon, all inside one HTML file that needs nothing else. Its
// Content-Security-Policy allows that one script, that one style, the compilation of the module
// and images written into the page itself (the icon), and nothing from anywhere: no request can
// leave the page. SHA256SUMS is written beside it.
//
// Usage: node build_page.mjs MODULE VERSION OUTPUT

import { createHash } from "node:crypto";
import { readFile, writeFile } from "node:fs/promises";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { deflateRawSync } from "node:zlib";
import { build } from "esbuild";

const [modulePath, version, output] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));

// The libraries' licences ask for their notice to travel with them.
const banner = `/* riduci ${version}, MIT licence. It contains @bjorn3/browser_wasi_shim (MIT or Apache-2.0)
and asyncify-wasm (Apache-2.0, Copyright Google LLC). */`;

const bundled = await build({
  entryPoints: [join(here, "console.js")],
  bundle: true,
  format: "iife",
  minify: true,
  write: false,
  // The oldest browsers the page supports, as the README and the page's own message name them:
  // Chrome and Edge 109 (the last for Windows 7 and 8), Firefox 115 (its ESR, the last for
  // Windows 7) and Safari 16.4 (the first with the raw deflate the page inflates its module with).
  target: ["chrome109", "edge109", "firefox115", "safari16.4"],
  banner: { js: banner },
  // Deflated, the module takes a third of the room, and the page decompresses it natively.
  define: { RIDUCI_MODULE: JSON.stringify(deflateRawSync(await readFile(modulePath), { level: 9 }).toString("base64")) },
});
const script = bundled.outputFiles[0].text.trim();
if (script.toLowerCase().includes("</script")) {
  throw new Error("the bundled script would end the script element early");
}
const style = (await readFile(join(here, "page.css"), "utf8")).trim();
// The tab shows riduci's own icon, the drawing every platform's icon is made from, written into
// the page so that it asks for no file; its comments are the drawing's, not the page's.
const drawing = await readFile(join(here, "..", "packaging", "icon", "riduci.svg"), "utf8");
const icon = `data:image/svg+xml;base64,${Buffer.from(
  drawing.replace(/<\?xml[^>]*>|<!--[\s\S]*?-->/g, "").replace(/>\s+</g, "><").trim(),
).toString("base64")}`;

const hash = (text) => `'sha256-${createHash("sha256").update(text).digest("base64")}'`;
const fill = {
  "{{script-hash}}": hash(script),
  "{{style-hash}}": hash(style),
  "{{version}}": version,
  "{{icon}}": icon,
  "{{style}}": style,
  "{{script}}": script,
};
let page = await readFile(join(here, "page.html"), "utf8");
for (const [placeholder, value] of Object.entries(fill)) {
  page = page.split(placeholder).join(value);
}
await writeFile(output, page);

const sum = createHash("sha256").update(page).digest("hex");
await writeFile(join(dirname(output), "SHA256SUMS"), `${sum}  ${basename(output)}\n`);

// Builds riduci.html: the page's glue bundled with its libraries, the program's module embedded
// in it, and the style, all inside one HTML file that needs nothing else. Its
// Content-Security-Policy allows that one script, that one style and the compilation of the
// module, and nothing from anywhere: no request can leave the page. SHA256SUMS is written beside
// it.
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
  // What current Chromium, Firefox and Safari all run.
  target: ["chrome109", "firefox115", "safari16"],
  banner: { js: banner },
  // Deflated, the module takes a third of the room, and the page decompresses it natively.
  define: { RIDUCI_MODULE: JSON.stringify(deflateRawSync(await readFile(modulePath), { level: 9 }).toString("base64")) },
});
const script = bundled.outputFiles[0].text.trim();
if (script.toLowerCase().includes("</script")) {
  throw new Error("the bundled script would end the script element early");
}
const style = (await readFile(join(here, "page.css"), "utf8")).trim();

const hash = (text) => `'sha256-${createHash("sha256").update(text).digest("base64")}'`;
const fill = {
  "{{script-hash}}": hash(script),
  "{{style-hash}}": hash(style),
  "{{version}}": version,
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

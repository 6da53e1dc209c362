// The page as the oldest browsers it supports run it (Chrome and Edge 87, Firefox 91, Safari 15):
// today's engines, less what those lack that a page might use, taken away by a script that runs
// before any of the page's.

import assert from "node:assert/strict";
import { TRUSTED_TYPES } from "../../bundle/page_parts.mjs";

const TAKEN_AWAY = [
  // Raw deflate came with Chrome 103, Firefox 113 and Safari 16.4; the streams of compression
  // with Safari 16.4.
  "window.DecompressionStream",
  "window.CompressionStream",
  "WebAssembly.compileStreaming",
  "WebAssembly.instantiateStreaming",
  // The language and the page's classes, after Chrome 87.
  "window.structuredClone",
  "Array.prototype.at",
  "String.prototype.at",
  "Object.getPrototypeOf(Uint8Array.prototype).at",
  "Array.prototype.findLast",
  "Array.prototype.findLastIndex",
  "Object.hasOwn",
  "Promise.withResolvers",
  "Element.prototype.checkVisibility",
  "AbortSignal.timeout",
  // Trusted Types, which Firefox 91 and Safari 15 lack (asOlder takes its rules out of the
  // page's policy too, which such a browser does not know).
  "window.trustedTypes",
];

// The script that takes them away, and says in the page that it has.
export const OLDER = `(() => {
  ${TAKEN_AWAY.map((name) => `delete ${name};`).join("\n  ")}
  window.riduciOlder = true;
})()`;

// In the page, whether all of them are gone.
export const GONE = `window.riduciOlder === true && [${TAKEN_AWAY.map(
  (name) => `typeof ${name}`).join(", ")}].every((type) => type === "undefined")`;

// PAGE's text with that script first, before the page's policy, which would refuse it, and its
// policy without the rules of Trusted Types.
export function asOlder(page) {
  const head = '<meta charset="utf-8">';
  assert.ok(page.includes(head), "the page does not begin with its charset");
  assert.ok(page.includes(`; ${TRUSTED_TYPES}`), "the page's policy has no Trusted Types");
  return page.replace(`; ${TRUSTED_TYPES}`, "").replace(head, `${head}\n<script>${OLDER}</script>`);
}

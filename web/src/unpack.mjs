// The page's module comes packed in raw deflate. It is inflated and compiled with what the browser
// has: as it is inflated, where the browser inflates raw deflate itself (Chrome 103, Firefox 113,
// Safari 16.4) and compiles from a stream; otherwise whole, by a small inflater bundled with the
// page (fflate's), which older browsers at the page's floor need.
//
// PLATFORM is where the browser's classes are found: the page's global object, or a stand-in
// without some of them in the tests.

import { inflateSync } from "fflate";

// The browser's own inflater of raw deflate, or null where it has none: Chrome 80 to 102 have
// DecompressionStream, but refuse its "deflate-raw".
function nativeInflater(platform) {
  try {
    return new platform.DecompressionStream("deflate-raw");
  } catch {
    return null;
  }
}

// Compiles the WebAssembly module whose raw deflate is PACKED (a Uint8Array).
export async function compilePacked(packed, platform = globalThis) {
  const { WebAssembly } = platform;
  const inflater = nativeInflater(platform);
  if (inflater === null) {
    return WebAssembly.compile(inflateSync(packed));
  }
  const unpacked = new platform.Response(
    new platform.Blob([packed]).stream().pipeThrough(inflater),
    { headers: { "Content-Type": "application/wasm" } },
  );
  if (typeof WebAssembly.compileStreaming === "function") {
    return WebAssembly.compileStreaming(unpacked);
  }
  return WebAssembly.compile(await unpacked.arrayBuffer());
}

// The pieces of the page that the build writes (its policy, its first words, its links, the
// app's manifest), apart from the build's files so that they are tested without one.

import { createHash } from "node:crypto";
import { spans } from "../src/spans.mjs";

// The oldest browsers the page supports are package.json's browserslist, which the checks of what
// the page uses read too: Chrome and Edge 87, Firefox 91 (an ESR) and Safari 15 (iOS 15, the last
// for the iPhone 6s and 7, the first iPhone SE, the iPad Air 2 and the iPad mini 4). What they
// lack of newer browsers, the page does without (unpack.mjs). The bundle's syntax is lowered for
// them: each "name >= version" of the list as esbuild names it, or an error for a query that
// esbuild cannot be given.
const ESBUILD_NAMES = { chrome: "chrome", edge: "edge", firefox: "firefox", safari: "safari", ios_saf: "ios" };
export function target(browserslist) {
  return browserslist.map((query) => {
    const words = query.split(" ");
    const name = Object.hasOwn(ESBUILD_NAMES, words[0]) ? ESBUILD_NAMES[words[0]] : null;
    if (words.length !== 3 || words[1] !== ">=" || !name) {
      throw new Error(`the page's bundle cannot be lowered for the browsers "${query}"`);
    }
    return `${name}${words[2]}`;
  });
}

// The page's scripts are riduci's own, under riduci's licence, as the banner at their head says,
// with the notice of each library bundled into one (INCLUDED: { name, version, copyright }).
export function banner(version, included = []) {
  const notices = included.map(
    ({ name, version: its, copyright }) => ` Includes ${name} ${its}, ${copyright}, MIT licence.`,
  );
  return `/* riduci ${version}, MIT licence.${notices.join("")} */`;
}

function escapeHtml(text) {
  return text.replace(/[&<>"]/g, (character) => `&#${character.charCodeAt(0)};`);
}

// What the program wrote before its first read (replay.mjs's pieces), as the page's script shows
// a step of a run (spans.mjs). Returns the HTML and the id of the last span, which names the field.
export function firstWords(written) {
  const shown = spans(written, 1, 0);
  return {
    html: `<span class="pezzo">${shown
      .map(({ stream, text, id }) => `<span class="${stream}" id="${id}">${escapeHtml(text)}</span>`)
      .join("")}</span>`,
    lastId: shown[shown.length - 1].id,
  };
}

// TEXT goes inside a script element as it is; it must not end the element early.
export function inScript(text) {
  if (/<\/script/i.test(text)) {
    throw new Error("a script of the page would end its element early");
  }
  return text;
}

function hash(text) {
  return `'sha256-${createHash("sha256").update(text).digest("base64")}'`;
}

// The page's Content-Security-Policy: its own two scripts, the compilation of its module, its
// own style and the images written into it, and nothing from anywhere. Served from a web host
// (HOSTED), it also admits, from its own site only, the app's manifest, its worker and the icon
// for a home screen, which Firefox loads as an image.
//
// Chrome before 97 and Safari before 16 compile WebAssembly only under 'unsafe-eval', which then
// admits eval too; the engines that know 'wasm-unsafe-eval' would need only that. Trusted Types
// take eval back where the engine has them (Chrome and Edge, from 83): no text becomes code, and
// the one address a script may be loaded from is the worker's, which the page's own policy of
// types, "riduci", gives (console.js). Elsewhere, the page's scripts, the only ones that run,
// run no text as code, which the build's checks hold them to.
export const TRUSTED_TYPES = "require-trusted-types-for 'script'; trusted-types riduci";

export function policy({ start, script, style }, hosted) {
  const own = hosted ? " 'self'" : "";
  return (
    `default-src 'none'; script-src ${hash(start)} ${hash(script)} 'wasm-unsafe-eval' ` +
    `'unsafe-eval'; style-src ${hash(style)}; img-src data:${own}; base-uri 'none'; ` +
    `form-action 'none'; ${TRUSTED_TYPES}` +
    (hosted ? "; manifest-src 'self'; worker-src 'self'" : "")
  );
}

// The app's icons are listed once, in src/app.json, which the build reads to render them: each
// has its file, its size in pixels, its drawing (plain, or maskable: on a background that fills
// the square) and its purpose, as a manifest names it, or "home screen" for the one an iPad or
// iPhone puts on its home screen, which no manifest lists.
const HOME_SCREEN = "home screen";

// The files a web host serves for the app, besides the page itself: what its worker keeps.
export function appFiles(icons) {
  return ["manifest.webmanifest", "riduci.svg", ...icons.map((icon) => icon.file)];
}

// The hosted page's links to its app: the manifest, and the icon an iPad puts on its home screen.
export function appLinks(hosted, icons) {
  const home = icons.find((icon) => icon.purpose === HOME_SCREEN);
  return hosted
    ? '\n<link rel="manifest" href="manifest.webmanifest">' +
        `\n<link rel="apple-touch-icon" href="${home.file}">`
    : "";
}

// The app's manifest, in Italian, with riduci's DESCRIPTION and the ICONS a manifest lists. Its
// scope is the folder it is served from, so that a school that puts riduci at /riduci/ keeps the
// rest of its site outside the app. So is its identity: a browser takes an app's id from its
// start, the folder, where the manifest names none, and an id the manifest names is read from
// the site's root, which would make every app of a school's site that did the same one app.
export function manifest(description, icons) {
  return {
    name: "riduci",
    short_name: "riduci",
    description,
    lang: "it",
    dir: "ltr",
    start_url: "./",
    scope: "./",
    display: "standalone",
    background_color: "#000000",
    theme_color: "#000000",
    categories: ["education"],
    icons: [
      ...icons
        .filter((icon) => icon.purpose !== HOME_SCREEN)
        .map(({ file, size, purpose }) => ({
          src: file,
          sizes: `${size}x${size}`,
          type: "image/png",
          ...(purpose === "any" ? {} : { purpose }),
        })),
      { src: "riduci.svg", sizes: "any", type: "image/svg+xml" },
    ],
  };
}

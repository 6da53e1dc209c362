// The page as the oldest browsers it supports run it (package.json's browserslist): today's
// engines, less every built-in of the language and every interface and member of the Web's APIs
// (WebAssembly's included) that MDN's compatibility data says one of those browsers lacks, taken
// away by a script that runs before any of the page's.

import assert from "node:assert/strict";
import data from "@mdn/browser-compat-data" with { type: "json" };
import packageJson from "../../package.json" with { type: "json" };
import { TRUSTED_TYPES } from "../../bundle/page_parts.mjs";

// The data's names of the browserslist's browsers.
const DATA_NAMES = { chrome: "chrome", edge: "edge", firefox: "firefox", safari: "safari",
  ios_saf: "safari_ios" };

// Each oldest browser as the data names it, with its version: "name >= version" in the list.
const FLOOR = packageJson.browserslist.map((query) => {
  const [name, operator, version, ...rest] = query.split(" ");
  if (operator !== ">=" || rest.length > 0 || !Object.hasOwn(DATA_NAMES, name)) {
    throw new Error(`the oldest browsers cannot be read from "${query}"`);
  }
  return [DATA_NAMES[name], version];
});

// Whether the data's VERSION ("15.4"; "≤79", by 79 at the latest, counts as 79) is later than the
// floor's version THAN.
function later(version, than) {
  const [a, b] = [version, than].map((text) => text.replace("≤", "").split(".").map(Number));
  for (let i = 0; i < Math.max(a.length, b.length); i += 1) {
    if ((a[i] ?? 0) !== (b[i] ?? 0)) return (a[i] ?? 0) > (b[i] ?? 0);
  }
  return false;
}

// Whether a statement of the data says that the browser had the feature at VERSION, under its own
// name and without a flag to turn on.
function had(statement, version) {
  const { version_added: added, version_removed: removed } = statement;
  if (statement.flags || statement.prefix || statement.alternative_name) return false;
  if (added === false || added === "preview") return false;
  if (added !== true && later(added, version)) return false;
  return typeof removed === "string" ? later(removed, version) : removed !== true;
}

// Whether the data says that the floor's BROWSER at VERSION lacks the feature: where it does not
// know (null, or no statement), the feature stays.
function lacks(compat, [browser, version]) {
  const statements = [compat.support[browser]].flat();
  if (statements.some((statement) => statement?.version_added === undefined ||
    statement.version_added === null)) return false;
  return !statements.some((statement) => had(statement, version));
}

// A path from the global object to what is taken away, as the engine holds it:
// ["structuredClone"], ["AbortSignal", "timeout"], ["Element", "prototype", "checkVisibility"].
// "@@name" is the symbol Symbol.name.
//
// In the language (javascript.builtins.*), the data files static and prototype members alike, so
// a step "*name" is the name on its object, or else on its object's prototype; a member may hold
// members of its own (Intl's constructors). An object's own name under it is its constructor:
// the global binding, where the object is older (Iterator's is %IteratorPrototype%).
const languageSteps = (keys) =>
  keys.length > 1 && keys.at(-1) === keys.at(-2) ? keys.slice(0, -1)
    : keys.map((key, index) => (index === 0 || key.startsWith("@@") ? key : `*${key}`));

// Under an interface of the APIs (api.*, and webassembly.api.* in BASE, WebAssembly), a member is
// static where its key ends in "_static", else its prototype's. Left out: events ("_event"),
// which a page meets by listening, and whose handler properties the engine holds elsewhere than
// the data files the event (Element's click, on HTMLElement and others); and an interface's
// constructor (its key is the interface's), as the interface stays where only that is newer.
const apiSteps = (base) => ([key, member]) => {
  const unstatic = (name) => name.replace(/_static$/, "");
  if (member === undefined) return [...base, unstatic(key)];
  if (member.endsWith("_event") || member === key) return null;
  return member.endsWith("_static") ? [...base, key, unstatic(member)]
    : [...base, key, "prototype", member];
};

// Every path to what the floor lacks in TREE, to DEPTH keys deep; below what is taken away,
// nothing more is listed.
function newer(tree, depth, steps, keys = []) {
  return Object.entries(tree).flatMap(([key, node]) => {
    // A key with no data of its own groups what no object holds (Proxy's handler's traps).
    if (key === "__compat" || !node.__compat) return [];
    const path = [...keys, key];
    if (FLOOR.some((browser) => lacks(node.__compat, browser))) {
      const found = steps(path);
      return found ? [found] : [];
    }
    return path.length < depth ? newer(node, depth, steps, path) : [];
  });
}

const TAKEN_AWAY = [
  ...newer(data.javascript.builtins, 3, languageSteps),
  ...newer(data.api, 2, apiSteps([])),
  ...newer(data.webassembly.api, 2, apiSteps(["WebAssembly"])),
];

// In the page: takes away what PATHS lead to, where the engine has it, and leaves
// window.riduciOlder, which says whether all it took is still gone. Every path is followed before
// anything is taken, as one may lead through another (Iterator.prototype.map, through Iterator).
// What is no object's own property stays: a sub-feature (a parameter, a behaviour), or a member
// the engine holds on another interface than the data's, shared with others.
function takeAway(paths) {
  const own = (object, key) => Object.prototype.hasOwnProperty.call(Object(object), key);
  const value = (object, key) => Object.getOwnPropertyDescriptor(object, key).value;
  const iterators = () => Object.getPrototypeOf(async function* generator() {}).prototype;
  // The language's objects that are no global's.
  const unnamed = {
    TypedArray: () => Object.getPrototypeOf(Int8Array),
    AsyncFunction: () => Object.getPrototypeOf(async () => {}).constructor,
    GeneratorFunction: () => Object.getPrototypeOf(function* generator() {}).constructor,
    AsyncGeneratorFunction: () => Object.getPrototypeOf(async function* generator() {}).constructor,
    Generator: () => Object.getPrototypeOf(function* generator() {}),
    AsyncGenerator: () => Object.getPrototypeOf(async function* generator() {}),
    AsyncIterator: () => ({ prototype: Object.getPrototypeOf(iterators()) }),
  };
  // The object and key that STEP names on OBJECT, or null.
  const place = (object, step) => {
    const name = step.replace(/^\*/, "");
    const key = name.startsWith("@@") ? Symbol[name.slice(2)] : name;
    if (key === undefined || object === null || object === undefined) return null;
    if (own(object, key)) return [object, key];
    if (step.startsWith("*") && own(object, "prototype") && own(object.prototype, key)) {
      return [object.prototype, key];
    }
    return null;
  };
  const taken = [];
  for (const path of paths) {
    const [first, ...steps] = path.slice(0, -1);
    let found = first === undefined ? [{ value: globalThis }, "value"]
      : own(unnamed, first) ? [{ value: unnamed[first]() }, "value"] : place(globalThis, first);
    for (const step of steps) {
      found = found && place(value(...found), step);
    }
    const object = found && value(...found);
    // The global object holds itself what its interface's prototype lists (Window's members).
    const holders = object === Object.getPrototypeOf(globalThis) ? [object, globalThis] : [object];
    for (const holder of holders) {
      const last = found && place(holder, path[path.length - 1]);
      if (last) taken.push(last);
    }
  }
  // A property that cannot be deleted is made undefined. What can be neither deleted nor written
  // stays: the well-known symbols (Symbol.dispose), which the language fixes.
  const writable = (object, key) => Object.getOwnPropertyDescriptor(object, key).writable === true;
  const gone = taken.filter(([object, key]) => Reflect.deleteProperty(object, key) ||
    (writable(object, key) && Reflect.set(object, key, undefined)));
  window.riduciOlder = () =>
    gone.every(([object, key]) => !own(object, key) || value(object, key) === undefined);
}

// The script that takes them away.
export const OLDER = `(${takeAway})(${JSON.stringify(TAKEN_AWAY)});`;

// In the page, whether all it took is still gone; and, looked up apart from the script, whether
// some of it that the page would most likely reach for is: raw deflate's streams, the language's
// and the DOM's newest, and Trusted Types (asOlder takes its rules out of the page's policy too,
// which the floor's Firefox and Safari do not know).
const SURELY_GONE = [
  "window.DecompressionStream",
  "window.CompressionStream",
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
  "window.trustedTypes",
];
const types = SURELY_GONE.map((name) => `typeof ${name}`).join(", ");
export const GONE = `typeof window.riduciOlder === "function" && window.riduciOlder() &&
  [${types}].every((type) => type === "undefined")`;

// PAGE's text with that script first, before the page's policy, which would refuse it, and its
// policy without the rules of Trusted Types.
export function asOlder(page) {
  const head = '<meta charset="utf-8">';
  assert.ok(page.includes(head), "the page does not begin with its charset");
  assert.ok(page.includes(`; ${TRUSTED_TYPES}`), "the page's policy has no Trusted Types");
  return page.replace(`; ${TRUSTED_TYPES}`, "").replace(head, `${head}\n<script>${OLDER}</script>`);
}

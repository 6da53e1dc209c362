// Registered before the browser tests' modules are imported: their import of node:test is given
// collected.mjs instead, so that their tests are collected, not run by node:test.

import { register } from "node:module";

const stand = new URL("./collected.mjs", import.meta.url).href;
const browserTests = new URL("../browser/", import.meta.url).href;
const hooks = `
export async function resolve(specifier, context, next) {
  if (specifier === "node:test" && context.parentURL?.startsWith(${JSON.stringify(browserTests)})) {
    return { url: ${JSON.stringify(stand)}, shortCircuit: true };
  }
  return next(specifier, context);
}`;
register(`data:text/javascript,${encodeURIComponent(hooks)}`);

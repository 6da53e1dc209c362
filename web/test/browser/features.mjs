// Every concern of the browser tests, a module each under browser/, by name, in the order they
// run: the browser tests and the round of mutants both run them all.

export const FEATURES = ["runs", "pause", "loading", "older", "layout", "accessibility", "app",
  "framed", "habits", "states", "harness"];

// The modules of NAMES, each with its register(session).
export function featureModules(names = FEATURES) {
  return Promise.all(names.map((name) => import(`./${name}.mjs`)));
}

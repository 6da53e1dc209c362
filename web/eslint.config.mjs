// The page's scripts use only what the oldest browsers it supports have (package.json's
// browserslist), by the compatibility data eslint-plugin-compat keeps, the language's built-ins
// included; and nothing that runs text as code, which the page's policy would otherwise have to
// refuse in the engines that know how.

import compat from "eslint-plugin-compat";

const rules = {
  "compat/compat": "error",
  "no-eval": "error",
  "no-implied-eval": "error",
  "no-new-func": "error",
};

export default [
  {
    files: ["src/**/*.mjs", "src/console.js", "src/sw.js"],
    plugins: { compat },
    languageOptions: { ecmaVersion: 2022, sourceType: "module" },
    settings: { lintAllEsApis: true },
    rules,
  },
  {
    // The first script runs in any engine that runs JavaScript at all.
    files: ["src/start.js"],
    plugins: { compat },
    languageOptions: { ecmaVersion: 5, sourceType: "script" },
    settings: { lintAllEsApis: true },
    rules,
  },
];

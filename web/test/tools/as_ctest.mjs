// Runs a command with the environment CTest gives the web build's test NAME
// (support/ctests.mjs reads it), so that one file of the tests, or one test by its name, runs
// as CTest would run it, in the engine that test is of.
//
// Usage: node web/test/tools/as_ctest.mjs [--build BUILD] NAME COMMAND...
// BUILD, the web preset's build folder (build/web by default). For example, one browser test in
// Chromium:
//   node web/test/tools/as_ctest.mjs browser_chromium node --test \
//     --test-name-pattern="reduces it, pauses" web/test/browser/runs.mjs

import { spawnSync } from "node:child_process";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { ctestsOf } from "../support/ctests.mjs";

const args = process.argv.slice(2);
const at = args[0] === "--build" ? 2 : 0;
const build = resolve(at ? args[1] : join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..", "build", "web"));
const [name, program, ...rest] = args.slice(at);
const known = ctestsOf(build).get(name);
if (!known || !program) {
  console.error(`usage: node web/test/tools/as_ctest.mjs [--build BUILD] NAME COMMAND...: ` +
    `${known ? "no command" : `${build} has no test ${name}`}`);
  process.exit(2);
}
// The command's own files are named from where it was started, as the user wrote them.
const run = spawnSync(program === "node" ? process.execPath : program, rest,
  { stdio: "inherit", env: { ...process.env, ...known.environment } });
process.exit(run.status ?? 1);

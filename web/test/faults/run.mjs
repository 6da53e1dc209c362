// A round of deliberate faults over the page's glue, markup, style and icons, the parts that
// StrykerJS cannot mutate: each fault in faults.mjs is applied to its source, the page is built,
// and the tests named for it run, as CTest runs them in that build (their commands and
// environments, from ctest --show-only=json-v1); a fault that none of them catches is run against
// the whole suite of its engines before it is called a survivor. It starts only on a source tree
// with no uncommitted changes; the source is restored after each fault, and when the round is
// interrupted, and the page rebuilt at the end.
//
// A fault found equivalent (one that no user could tell from the page as it is, since the page
// does the same another way) says why in its entry and is not run.
//
// Usage: node web/test/faults/run.mjs BUILD [ID...]   (BUILD: the web preset's build folder;
// with IDs, only those faults). Prints a line a fault and the score, killed over killed plus
// survivors; exits with 1 if any fault survived.

import { spawnSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { ctestsOf, onInterrupt, passesTest, rebuild } from "../support/ctests.mjs";
import { faults, timesIn } from "./faults.mjs";

const web = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
const build = resolve(process.argv[2] ?? join(web, "..", "build", "web"));
const only = process.argv.slice(3);

// A fault is applied to the sources themselves, and a tree with changes of its own would mix them
// with the fault, or lose them when the source is put back.
const changed = spawnSync("git", ["status", "--porcelain", "--", "."], { cwd: web, encoding: "utf8" });
if (changed.status !== 0 || changed.stdout.trim()) {
  console.error(`run.mjs: ${web} has uncommitted changes (or is not a git checkout): commit or ` +
    `stash them first\n${changed.stdout}${changed.stderr}`);
  process.exit(2);
}

const ctests = ctestsOf(build);
// The CTest tests that run each engine's tests: "Node" for the page's logic and what it uses
// against its oldest browsers, "Orca" for the screen reader's.
const engineTests = {
  Node: ["page_logic", "page_compatibility"],
  Chromium: ["browser_chromium"],
  Firefox: ["browser_firefox"],
  WebKit: ["browser_webkit"],
  Orca: ["screen_reader"],
};

async function passes(engine, pattern) {
  for (const name of engineTests[engine]) {
    if (!(await passesTest(ctests, name, pattern))) return false;
  }
  return true;
}

// Whatever ends the round, an interruption included, the source with a fault in it is put back.
let applied = null;
function putBack() {
  if (applied) {
    writeFileSync(applied.file, applied.source);
    applied = null;
  }
}
onInterrupt(putBack);

const chosen = only.length ? faults.filter((fault) => only.includes(fault.id)) : faults;
const survivors = [];
let killed = 0;
for (const fault of chosen) {
  if (fault.equivalent) {
    console.log(`equivalent ${fault.id}: ${fault.equivalent}`);
    continue;
  }
  const file = join(web, fault.file);
  const source = readFileSync(file, "utf8");
  if (timesIn(source, fault) !== 1) {
    throw new Error(`${fault.id}: "${fault.from}" is not in ${fault.file} exactly once`);
  }
  const started = Date.now();
  let caught = false;
  try {
    applied = { file, source };
    writeFileSync(file, source.replace(fault.from, fault.to));
    rebuild(build);
    for (const engine of fault.engines) {
      caught ||= !(await passes(engine, fault.tests));
    }
    // Missed by the tests named for it: by any test of its engines?
    for (const engine of fault.tests ? fault.engines : []) {
      caught ||= !(await passes(engine, null));
    }
  } finally {
    putBack();
  }
  const seconds = Math.round((Date.now() - started) / 1000);
  console.log(`${caught ? "killed  " : "SURVIVED"} ${fault.id} (${seconds} s): ${fault.shows}`);
  if (caught) killed += 1;
  else survivors.push(fault);
}
rebuild(build);
const score = (100 * killed) / (killed + survivors.length);
console.log(`\n${killed} killed, ${survivors.length} survived: a score of ${score.toFixed(1)} %`);
for (const fault of survivors) {
  console.log(`survivor ${fault.id}: ${fault.shows}`);
}
process.exitCode = survivors.length ? 1 : 0;

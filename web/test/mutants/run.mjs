// The round of mutants over what only a browser shows: the page's markup and style, what the
// build writes into the page, and its glue (mutants.mjs makes them), and beside them the
// deliberate faults written by hand (faults.mjs), each an entry of the round with its own id,
// what a user would see, and the tests named to catch it, which it meets first. Each is applied,
// the page built, and the mutant meets a fast pass first: every browser test (the states'
// pictures, trees and rules first, then the cycle's keys and taps, the app, the frames), run by
// Node's test runner as each engine's ctest runs it, until one fails. A mutant that no test of
// the fast pass kills meets the rest of the whole suite, as CTest runs it. The test that killed a
// mutant in an earlier round is tried first (killers.json keeps them, committed with the code,
// so that a fresh checkout's round starts from what the last one learnt), then the tests that
// killed most mutants of the same place (an element's attribute, a rule's property, a line of
// glue), then of the same file, then the others, so that most mutants meet one test only; each
// test that kills is run once on the page without a mutant too, at the end of the round, so that
// a test that fails anyway is never counted as a kill.
//
// A mutant listed in equivalents.mjs, or a fault with a reason in its entry, is not run: either
// no user could tell it from the page (its reason says why), or a user could but no engine here
// can show it (with what would show it), and it counts as a survivor.
//
// It starts only on a source tree with no uncommitted changes; the source is restored after each
// mutant, and when the round is interrupted, and the page rebuilt at the end.
//
// Usage: node web/test/mutants/run.mjs [BUILD] [--since REF] [--jobs N] [--fast] [--list] [ID...]
// BUILD, the web preset's build folder (build/web by default); --since REF, only the mutants in
// what changed since the commit REF, or since the last release (REF "release"); --jobs N, N
// workers side by side, each in a checkout and build of its own (jobs.mjs); --fast, the fast
// pass alone, its survivors not run against the whole suite (a round to find them, not a
// score); --list, the mutants chosen, without running them; IDs, only those mutants (m001...)
// and faults (their ids in faults.mjs).
// Prints a line a mutant, then the score, killed over killed plus survivors, and the time the
// round took; exits with 1 if any mutant survived.

import { spawnSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { ctestsOf, nodeTests, onInterrupt, passesTest, rebuild } from "../support/ctests.mjs";
import { EQUIVALENT, UNSHOWABLE } from "./equivalents.mjs";
import { faults } from "./faults.mjs";
import { readKillers, writeKillers } from "./killers.mjs";
import { mutants } from "./mutants.mjs";

const web = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
const { values: options, positionals } = parseArgs({ allowPositionals: true,
  options: { since: { type: "string" }, fast: { type: "boolean", default: false },
    jobs: { type: "string", default: "1" }, worker: { type: "boolean", default: false },
    list: { type: "boolean", default: false } } });
const isId = (word) => /^m\d+$/.test(word) || faults.some((fault) => fault.id === word);
const [buildArgument, ...only] = positionals.length && !isId(positionals[0])
  ? positionals : [null, ...positionals];
const build = resolve(buildArgument ?? join(web, "..", "build", "web"));
const started = Date.now();

const git = (...args) => {
  const done = spawnSync("git", args, { cwd: web, encoding: "utf8" });
  if (done.status !== 0) throw new Error(`git ${args.join(" ")}: ${done.stderr}`);
  return done.stdout;
};
// A mutant is applied to the sources themselves, and a tree with changes of its own would mix
// them with the mutant, or lose them when the source is put back.
// What the round learns of the tests that kill (killers.json) is the one change it makes, and
// keeps.
if (git("status", "--porcelain", "--", ".", ":!test/mutants/killers.json").trim()) {
  console.error(`run.mjs: ${web} has uncommitted changes: commit or stash them first`);
  process.exit(2);
}

// The browser tests read their pages and engines from the environment CTest gives them.
const ctests = ctestsOf(build);
for (const name of ["browser_chromium", "browser_firefox", "browser_webkit"]) {
  Object.assign(process.env, ctests.get(name)?.environment);
}
delete process.env.RIDUCI_PICTURES;
delete process.env.RIDUCI_REFERENCES;
// Most mutants that a test kills fail one of its waits, which would last out the 30 s that bound
// a hang: the round's waits are bounded at 10 s. Each test that killed is run again on the page
// without a mutant, at the same bound, so a bound too short for the machine stops the round
// instead of counting as a kill.
process.env.RIDUCI_WAIT ??= "10000";

// The commit of the last release: the one that put the CHANGELOG's newest release in; at that
// commit itself, the one before. A release is found by its version, in the heading's old form
// "## X.Y.Z (date)" or its new "## [X.Y.Z] - date", so the commit that rewrote the headings adds
// none. "## [Unreleased]" is no release.
function lastRelease() {
  const changelog = readFileSync(join(web, "..", "CHANGELOG.md"), "utf8");
  const versions = [...changelog.matchAll(/^## \[(\d[^\]]*)\]/gm)].map((heading) => heading[1]);
  const head = git("rev-parse", "HEAD").trim();
  for (const version of versions) {
    const heading = `^## \\[?${version.replaceAll(".", "\\.")}\\]? `;
    const added = git("log", "--format=%H", "--pickaxe-regex", `-S${heading}`, "--", "../CHANGELOG.md")
      .trim().split("\n").pop();
    if (added && added !== head) return added;
  }
  throw new Error("no release before this commit in CHANGELOG.md");
}

// Of the mutants and faults ALL, those in what changed since REF: in a file of web/, those whose
// edit touches a changed line; in what the build writes, all of them once the template or the
// bundler that writes it changed (a change to a script changes no edit of those mutants).
function changedSince(ref, all) {
  const lines = new Map();
  const sources = new Set(all.map((mutant) => mutant.file).filter((file) => !file.startsWith("built:")));
  for (const file of git("diff", "--name-only", "--relative", ref, "--", "src", "bundle", ...sources).split("\n").filter(Boolean)) {
    const ranges = [];
    for (const hunk of git("diff", "-U0", "--relative", ref, "--", file).matchAll(/^@@ [^+]*\+(\d+)(?:,(\d+))? @@/gm)) {
      const first = Number(hunk[1]);
      ranges.push([first, first + Math.max(Number(hunk[2] ?? 1), 1) - 1]);
    }
    lines.set(file, ranges);
  }
  return (mutant) => {
    if (mutant.file.startsWith("built:")) {
      return [...lines.keys()].some((file) => file.startsWith("bundle/") || file === "src/page.html");
    }
    const ranges = lines.get(mutant.file);
    // A fault whose text its file no longer holds (an equivalent one) is in no line.
    if (!ranges || mutant.start < 0) return false;
    const source = readFileSync(join(web, mutant.file), "utf8");
    const lineOf = (offset) => source.slice(0, offset).split("\n").length;
    const [from, to] = [lineOf(mutant.start), lineOf(Math.max(mutant.end - 1, mutant.start))];
    return ranges.some(([first, last]) => from <= last && to >= first);
  };
}

rebuild(build);
let chosen = await mutants(web, build);
// A listed mutant that the sources no longer make is a reason kept for nothing.
const made = new Set(chosen.map((mutant) => mutant.key));
const stale = [...Object.keys(EQUIVALENT), ...Object.keys(UNSHOWABLE)].filter((key) => !made.has(key));
if (stale.length) {
  console.error(`run.mjs: equivalents.mjs lists mutants the sources no longer make:\n  ${stale.join("\n  ")}`);
  process.exit(2);
}
if (options.since) {
  chosen = chosen.filter(changedSince(options.since === "release" ? lastRelease() : options.since, chosen));
}
if (only.length) chosen = chosen.filter((mutant) => only.includes(mutant.id));
if (options.list) {
  for (const mutant of chosen) console.log(`${mutant.id} ${mutant.key}`);
  process.exit(0);
}
if (!chosen.length) {
  console.log("no mutants to run");
  process.exit(0);
}

// What became of each mutant, as it ends, and the score once all have.
const survivors = [];
const unshowable = [];
let killed = 0;
let equivalent = 0;
// A mutant's line names it; a fault's says what a user would see too.
const nameOf = (mutant) => `${mutant.id} ${mutant.key}${mutant.shows ? ` (${mutant.shows})` : ""}`;
function record(mutant, by, seconds) {
  const line = nameOf(mutant);
  if (by) {
    killed += 1;
    console.log(`killed     ${line} (${seconds} s, by ${by})`);
  } else {
    survivors.push(mutant);
    console.log(`SURVIVED   ${line} (${seconds} s)`);
  }
}
function summary() {
  const lost = survivors.length + unshowable.length;
  const score = killed + lost ? (100 * killed) / (killed + lost) : 100;
  const minutes = ((Date.now() - started) / 60_000).toFixed(1);
  console.log(`\n${chosen.length} mutants: ${killed} killed, ${survivors.length} survived, ` +
    `${unshowable.length} not shown by any engine here, ${equivalent} equivalent: ` +
    `a score of ${score.toFixed(1)} %, in ${minutes} minutes`);
  for (const mutant of [...survivors, ...unshowable]) {
    console.log(`survivor ${nameOf(mutant)}`);
  }
  process.exitCode = lost ? 1 : 0;
}
// Those no test needs to meet: listed as equivalent, or as what no engine here can show.
let toMeet = chosen;
if (!options.worker) {
  toMeet = chosen.filter((mutant) => {
    const line = nameOf(mutant);
    const why = EQUIVALENT[mutant.key] ?? mutant.equivalent;
    if (why) {
      equivalent += 1;
      console.log(`equivalent ${line}: ${why}`);
      return false;
    }
    if (UNSHOWABLE[mutant.key]) {
      unshowable.push(mutant);
      console.log(`UNSHOWN    ${line}: ${UNSHOWABLE[mutant.key]}`);
      return false;
    }
    return true;
  });
}
if (Number(options.jobs) > 1 && !options.worker) {
  const { inParallel } = await import("./jobs.mjs");
  await inParallel({ web, build, chosen: toMeet, jobs: Number(options.jobs), fast: options.fast,
    record });
  summary();
  process.exit();
}

// The source of each file a mutant is in, as it was, to put back.
const pathOf = (file) => (file.startsWith("built:") ? join(build, file.slice(6)) : join(web, file));
const originals = new Map();
let applied = null;
let sourceChanged = false;
function apply(mutant) {
  const path = pathOf(mutant.file);
  // What the build wrote is mutated, and kept to put back, as the sources without a mutant make
  // it.
  if (mutant.file.startsWith("built:") && sourceChanged) {
    rebuild(build);
    sourceChanged = false;
  }
  if (!originals.has(path)) originals.set(path, readFileSync(path, "utf8"));
  const source = originals.get(path);
  applied = path;
  writeFileSync(path, source.slice(0, mutant.start) + mutant.text + source.slice(mutant.end));
  if (!mutant.file.startsWith("built:")) {
    sourceChanged = true;
    rebuild(build);
  }
}
function putBack() {
  if (applied) {
    writeFileSync(applied, originals.get(applied));
    applied = null;
  }
}
// The page as it is, built again where a source was changed. Between two mutants of the sources
// the page is not built without a mutant: the next one's build does.
function unmutated() {
  putBack();
  if (sourceChanged) {
    rebuild(build);
    sourceChanged = false;
  }
}
onInterrupt(putBack);

// Every browser test, in each engine, by its file and name, as Node's test runner lists them as
// CTest runs them (the engine's ctest), those the engine skips left out. The states' first: their
// pictures, trees and rules show most mutants.
const { engines } = await import("../../drive/engines.mjs");
const sessions = engines.map((engine) => ({ engine, ctest: `browser_${engine.name.toLowerCase()}` }));
const STATES = "states.mjs";
const tests = (await Promise.all(sessions.map(async (session) => {
  const listed = [];
  await nodeTests(ctests, session.ctest, { added: { RIDUCI_LISTING: "1" }, heard: (file, name, outcome) => {
    if (outcome === "failed") {
      listed.push({ label: `${session.engine.name}: ${name}`, name, file, session, kills: new Map(),
        near: new Map() });
    }
  } });
  return listed.filter((test) => test.file.endsWith(STATES))
    .concat(listed.filter((test) => !test.file.endsWith(STATES)));
}))).flat();
// An engine whose tests cannot be listed would have none of them meet the mutants.
for (const session of sessions) {
  if (!tests.some((test) => test.session === session)) {
    console.error(`run.mjs: Node's test runner lists no test of ${session.ctest}`);
    process.exit(2);
  }
}

// Runs the tests CHOSEN of one engine's, their files one at a time in the order of the tests that
// come first in CHOSEN, and the tests of a file in its own order, until one fails; resolves with
// that test, or null. A test with nothing to show in the engine has passed; one that has not ended
// when the run does has failed, as one that hangs does, at LONGEST. SIGNAL ends the run early,
// and then no test has failed that did not say so.
const LONGEST = 180_000;
async function firstFailing(chosen, signal = null) {
  if (!chosen.length || signal?.aborted) return null;
  const key = (file, name) => `${file}\0${name}`;
  const byKey = new Map(chosen.map((test) => [key(test.file, test.name), test]));
  const ended = new Set();
  let failing = null;
  await nodeTests(ctests, chosen[0].session.ctest, { files: [...new Set(chosen.map((test) => test.file))],
    names: chosen.map((test) => test.name), args: ["--test-concurrency=1", `--test-timeout=${LONGEST}`],
    signal, heard: (file, name, outcome) => {
      const test = byKey.get(key(file, name));
      if (test) ended.add(test);
      if (test && outcome === "failed") failing = test;
      return Boolean(failing);
    } });
  if (failing || signal?.aborted) return failing;
  return chosen.find((test) => !ended.has(test)) ?? null;
}

// Which test killed each mutant, by its key, in the rounds before: written again after each
// kill, so that an interrupted round keeps what it learnt.
const killers = readKillers(join(web, ".."));
const learntBefore = { ...killers };
function learnt(mutant, by) {
  killers[mutant.key] = by;
  writeKillers(join(web, ".."), killers);
}
// Where in its file a mutant's edit is, from its key: the element and attribute, the rule and
// property, the line of glue, or the part of what the build writes.
function placeOf(key) {
  const [file] = key.split(": ", 1);
  const glue = key.match(/ (on ".*")$/);
  if (glue) return `${file}: ${glue[1]}`;
  const end = key.indexOf(file.endsWith(".css") ? "}" : file.endsWith(".html") ? ">" : "\0");
  return end > 0 ? key.slice(0, end + 1) : key.split(" ").slice(0, 3).join(" ");
}
function counted(test, key) {
  const file = key.slice(0, key.indexOf(": "));
  test.kills.set(file, (test.kills.get(file) ?? 0) + 1);
  test.near.set(placeOf(key), (test.near.get(placeOf(key)) ?? 0) + 1);
}
for (const [key, label] of Object.entries(killers)) {
  const test = tests.find((each) => each.label === label);
  if (test) counted(test, key);
}

// The fast pass: the test that kills MUTANT, or null. The test that killed it before comes
// first, then, for a fault, the tests it names in its engines, then those that killed most
// mutants of its place, of its file, then of any. A test's
// kills count for the same test in every engine, its own engine's first: a rule that one engine
// alone reads (a prefixed property, say) meets that engine's test soon after the others', not
// after every other test of the others.
const confirmed = new Set();
// The browser tests that killed, each to be run once on the page without a mutant, at the end.
const unconfirmed = new Set();
const killsOf = (test, file) => (file ? test.kills.get(file) ?? 0 :
  [...test.kills.values()].reduce((sum, each) => sum + each, 0));
// A fault's tests: of its engines, those whose names match its pattern (all, with none).
const named = (mutant, test) => Boolean(mutant.engines?.includes(test.session.engine.name) &&
  (!mutant.tests || new RegExp(mutant.tests).test(test.name)));
async function killer(mutant) {
  const place = placeOf(mutant.key);
  const own = new Map(tests.map((test) => [test, [test.label === killers[mutant.key] ? 1 : 0,
    named(mutant, test) ? 1 : 0, test.near.get(place) ?? 0, killsOf(test, mutant.file), killsOf(test)]]));
  const everyEngine = new Map();
  for (const test of tests) {
    const sum = everyEngine.get(test.name) ?? [0, 0, 0, 0, 0];
    everyEngine.set(test.name, sum.map((each, index) => each + own.get(test)[index]));
  }
  // Each measure, in every engine and then in the test's own, the greater first.
  const measures = (test) => own.get(test).flatMap((each, index) => [everyEngine.get(test.name)[index], each]);
  const order = [...tests].sort((one, other) => {
    const [ones, others] = [measures(one), measures(other)];
    const differs = ones.findIndex((each, index) => each !== others[index]);
    return differs < 0 ? 0 : others[differs] - ones[differs];
  });
  // The likeliest alone; then every other, each engine's in one run, the three side by side, all
  // ended as soon as one fails.
  const [first, ...rest] = order;
  if (await firstFailing([first])) return first;
  const stop = new AbortController();
  const failing = await Promise.all(sessions.map(async (session) => {
    const found = await firstFailing(rest.filter((test) => test.session === session), stop.signal);
    if (found) stop.abort();
    return found;
  }));
  return failing.find(Boolean) ?? null;
}

// The rest of the whole suite, as CTest runs it: not the browser tests, which the fast pass ran
// already, nor what has nothing of the page in it: the tools' own Node, the program's tests, and
// the test of the faults' list, which fails wherever a mutant edits the text of a fault,
// whatever a pupil meets. The round of the logic's mutants runs page_logic's tests, which run
// here. The test that killed the mutant before comes first.
const ASIDE = ["mutation", "old_node", "bring_node", "mutants_faults", "unit_tests", "program",
  ...sessions.map((session) => session.ctest)];
async function wholeSuiteKiller(mutant) {
  const rest = [...ctests.keys()].filter((each) => !ASIDE.includes(each));
  for (const name of rest.sort((one, other) =>
    Number(other === killers[mutant.key]) - Number(one === killers[mutant.key]))) {
    if (!(await passesTest(ctests, name))) return name;
  }
  return null;
}

// The CTest tests that run the tests of a fault's engines that the fast pass has not: "Node" for
// the page's logic and what it uses against its oldest browsers, "Orca" for the screen reader's.
const OUTSIDE = { Node: ["page_logic", "page_compatibility"], Orca: ["screen_reader"] };

// Applies MUTANT, meets it with the tests until one kills it, and puts the source back; returns
// what killed it (null if nothing did) and how long that took.
async function outcomeOf(mutant) {
  const began = Date.now();
  let by = null;
  try {
    // A mutant the build refuses never reaches a pupil: the build kills it.
    try {
      apply(mutant);
    } catch (error) {
      if (!/the build failed/.test(error.message)) throw error;
      by = "the build";
    }
    // A mutant that only a test outside the fast pass killed before meets that test first.
    if (!by && ctests.has(killers[mutant.key]) && !(await passesTest(ctests, killers[mutant.key]))) {
      by = killers[mutant.key];
    }
    // A fault that shows outside the browsers meets the tests it names there, as CTest runs them.
    for (const name of (mutant.engines ?? []).flatMap((engine) => OUTSIDE[engine] ?? [])) {
      if (!by && !(await passesTest(ctests, name, mutant.tests))) by = name;
    }
    const test = by ? null : await killer(mutant);
    if (test) {
      by = test.label;
      unconfirmed.add(test);
      counted(test, mutant.key);
    } else if (!by && !options.fast) {
      by = await wholeSuiteKiller(mutant);
    }
    // So too a test of the whole suite.
    if (ctests.has(by) && !confirmed.has(by)) {
      unmutated();
      if (!(await passesTest(ctests, by))) {
        throw new Error(`${by} fails on the page without a mutant: mend it first`);
      }
      confirmed.add(by);
    }
  } finally {
    putBack();
  }
  if (by && by !== "the build") learnt(mutant, by);
  return { by, seconds: Math.round((Date.now() - began) / 1000) };
}

if (options.worker) {
  // A worker of a round run in parallel: the round hands it one mutant at a time, by its id,
  // and hears what became of it; no id, and the worker's part is done.
  const byId = new Map(chosen.map((mutant) => [mutant.id, mutant]));
  let outcome = {};
  for (;;) {
    process.send(outcome);
    const { id } = await new Promise((resolve) => process.once("message", resolve));
    if (!id) break;
    outcome = { id, ...(await outcomeOf(byId.get(id))) };
  }
} else {
  for (const mutant of toMeet) {
    const { by, seconds } = await outcomeOf(mutant);
    record(mutant, by, seconds);
  }
}
unmutated();
// A test that fails without the mutant too kills nothing: the round's score would not be true,
// and what it learnt of that test is taken back. The tests are run together, each engine's in one
// run, the three side by side, once the page is built without a mutant, as the round ends.
const failing = (await Promise.all(sessions.map((session) =>
  firstFailing([...unconfirmed].filter((test) => test.session === session))))).find(Boolean);
if (failing) {
  for (const [key, label] of Object.entries(killers)) {
    if (label !== failing.label) continue;
    if (learntBefore[key]) killers[key] = learntBefore[key];
    else delete killers[key];
  }
  writeKillers(join(web, ".."), killers);
  console.error(`run.mjs: "${failing.label}" fails on the page without a mutant: mend it first`);
  process.exit(2);
}
if (options.worker) {
  process.disconnect();
} else {
  summary();
}

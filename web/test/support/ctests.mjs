// The web build's tests as CTest runs them, for the round of mutants and faults, which runs them
// on a page with a fault in it: each test's command, folder and environment, read from
// ctest --show-only=json-v1, so that a round runs what CI runs.

import { spawn, spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";

// The tests of the web build in BUILD, by name.
export function ctestsOf(build) {
  const listing = spawnSync("ctest", ["--test-dir", build, "--show-only=json-v1"], { encoding: "utf8" });
  if (listing.status !== 0) {
    throw new Error(`ctest could not list the tests of ${build}:\n${listing.stderr}`);
  }
  return new Map(JSON.parse(listing.stdout).tests.map((entry) => {
    const property = (name) => entry.properties?.find((each) => each.name === name)?.value;
    const environment = Object.fromEntries((property("ENVIRONMENT") ?? []).map((pair) => {
      const at = pair.indexOf("=");
      return [pair.slice(0, at), pair.slice(at + 1)];
    }));
    // How CTest judges the test: by what it prints where it says so, else by its status.
    const judged = {
      passIf: (property("PASS_REGULAR_EXPRESSION") ?? []).map((pattern) => new RegExp(pattern)),
      failIf: (property("FAIL_REGULAR_EXPRESSION") ?? []).map((pattern) => new RegExp(pattern)),
      willFail: property("WILL_FAIL") === true,
    };
    return [entry.name, { command: entry.command, cwd: property("WORKING_DIRECTORY"), environment,
      judged }];
  }));
}

// Runs the test NAME of CTESTS, those of its tests only whose names match PATTERN where it runs
// Node's test runner (all with none); resolves with whether it passed, as CTest would judge it.
export function passesTest(ctests, name, pattern = null) {
  const known = ctests.get(name);
  if (!known) {
    throw new Error(`the web build has no test ${name}`);
  }
  const [program, ...args] = known.command;
  const at = args.indexOf("--test");
  if (pattern && at >= 0) {
    args.splice(at + 1, 0, `--test-name-pattern=${pattern}`);
  }
  const { passIf, failIf, willFail } = known.judged;
  return new Promise((done) => {
    const child = spawn(program, args, { cwd: known.cwd, env: { ...process.env, ...known.environment },
      stdio: ["ignore", "pipe", "pipe"], timeout: 15 * 60_000 });
    let output = "";
    for (const stream of [child.stdout, child.stderr]) {
      stream.on("data", (chunk) => {
        if (passIf.length || failIf.length) output += chunk;
      });
    }
    child.on("close", (status) => {
      let passed = passIf.length ? passIf.some((pattern) => pattern.test(output)) : status === 0;
      if (failIf.some((pattern) => pattern.test(output))) passed = false;
      done(willFail ? !passed : passed);
    });
    child.on("error", () => done(false));
  });
}

// The reporter that tells each test's end as a line (outcomes.mjs).
const OUTCOMES = fileURLToPath(new URL("./outcomes.mjs", import.meta.url));

// A pattern of Node's test runner that matches the test NAME alone.
const exactly = (name) => `^${name.replace(/[\\^$.*+?()[\]{}|/]/g, "\\$&")}$`;

// The command that runs Node's test runner as the test NAME of CTESTS does, over FILES (its own,
// with none) and of them the tests NAMES (all, with none), with the options ARGS and the
// environment ADDED besides: its program, arguments, folder and environment.
export function nodeTestCommand(ctests, name, { files = [], names = [], args = [], added = {} }) {
  const known = ctests.get(name);
  if (!known) {
    throw new Error(`the web build has no test ${name}`);
  }
  const [program, ...command] = known.command;
  const options = command.filter((each) => each.startsWith("--"));
  const own = command.filter((each) => !each.startsWith("--"));
  return { program, cwd: known.cwd, env: { ...process.env, ...known.environment, ...added },
    args: [...options, ...args, ...names.map((each) => `--test-name-pattern=${exactly(each)}`),
      ...(files.length ? files : own)] };
}

// Runs Node's test runner as nodeTestCommand says, with RUN its options. Calls HEARD(file, name,
// outcome) as each test ends, its outcome "passed", "failed" or "skipped"; a HEARD that returns
// true ends the run there, as SIGNAL, an AbortSignal, does when it is aborted. Resolves once the
// run has ended.
export function nodeTests(ctests, name, { heard, signal, ...run }) {
  const { program, args, cwd, env } = nodeTestCommand(ctests, name,
    { ...run, args: [...(run.args ?? []), `--test-reporter=${OUTCOMES}`, "--test-reporter-destination=stdout"] });
  // A group of its own, so that ending the run ends each file's process and its browser.
  const child = spawn(program, args, { cwd, env, stdio: ["ignore", "pipe", "ignore"], detached: true });
  let ended = false;
  const end = () => {
    if (ended) return;
    ended = true;
    try {
      process.kill(-child.pid, "SIGTERM");
    } catch {
      // The run has ended already.
    }
  };
  signal?.addEventListener("abort", end);
  let rest = "";
  child.stdout.setEncoding("utf8");
  child.stdout.on("data", (chunk) => {
    const lines = (rest + chunk).split("\n");
    rest = lines.pop();
    for (const line of lines) {
      const heardOf = line.startsWith("{") ? JSON.parse(line) : null;
      if (!ended && heardOf?.riduciTest && heard(heardOf.file, heardOf.name, heardOf.outcome)) end();
    }
  });
  return new Promise((done, failed) => {
    child.on("close", () => {
      signal?.removeEventListener("abort", end);
      done();
    });
    child.on("error", failed);
  });
}

// Rebuilds the web build in BUILD; throws with the build's words if it fails.
export function rebuild(build) {
  const built = spawnSync("cmake", ["--build", build], { encoding: "utf8" });
  if (built.status !== 0) {
    throw new Error(`the build failed:\n${built.stdout}${built.stderr}`);
  }
}

// Calls PUT_BACK, which puts the sources back as they were, when a round is interrupted, then
// ends it.
export function onInterrupt(putBack) {
  for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) {
    process.on(signal, () => {
      putBack();
      console.error(`\nrun.mjs: interrupted; the source is put back as it was`);
      process.exit(130);
    });
  }
}

// The web build's tests as CTest runs them, for the rounds of faults and mutants, which run them
// on a page with a fault in it: each test's command, folder and environment, read from
// ctest --show-only=json-v1, so that a round runs what CI runs.

import { spawn, spawnSync } from "node:child_process";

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
    return [entry.name, { command: entry.command, cwd: property("WORKING_DIRECTORY"), environment }];
  }));
}

// Runs the test NAME of CTESTS, those of its tests only whose names match PATTERN where it runs
// Node's test runner (all with none); resolves with whether it passed.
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
  return new Promise((done) => {
    const child = spawn(program, args, { cwd: known.cwd, env: { ...process.env, ...known.environment },
      stdio: "ignore", timeout: 15 * 60_000 });
    child.on("exit", (status) => done(status === 0));
    child.on("error", () => done(false));
  });
}

// Rebuilds the web build in BUILD; throws with the build's words if it fails.
export function rebuild(build) {
  const built = spawnSync("cmake", ["--build", build], { encoding: "utf8" });
  if (built.status !== 0) {
    throw new Error(`the build failed:\n${built.stdout}${built.stderr}`);
  }
}

// A round of mutants run by several workers side by side, each in a checkout and a build of its
// own, since a mutant is applied to the sources and the page built with it: the first worker in
// the tree the round was started in, each other in a git worktree of the same commit kept in the
// build folder (BUILD/mutants-worker-N), made the first time and brought to the commit after.
// The round hands the mutants out one at a time, to whichever worker is free, and each worker
// learns from its own kills; at the end what they learnt is gathered in the round's checkout.

import { fork, spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { readKillers, writeKillers } from "./killers.mjs";

// This script's place in a checkout, from its top.
const HERE = "web/test/mutants/run.mjs";
const ROUND = fileURLToPath(new URL("./run.mjs", import.meta.url));

function run(command, args, cwd) {
  const done = spawnSync(command, args, { cwd, encoding: "utf8" });
  if (done.status !== 0) {
    throw new Error(`${command} ${args.join(" ")} failed in ${cwd}:\n${done.stdout}${done.stderr}`);
  }
  return done.stdout;
}

// The checkout and build of worker NUMBER (from 1), at the commit of WEB's checkout, built:
// where its round runs, and its build.
function workerCheckout(web, build, number) {
  const tree = join(build, `mutants-worker-${number}`);
  const commit = run("git", ["rev-parse", "HEAD"], web).trim();
  if (existsSync(join(tree, ".git"))) {
    run("git", ["checkout", "--quiet", "--force", "--detach", commit], tree);
  } else {
    run("git", ["worktree", "add", "--quiet", "--force", "--detach", tree, commit], web);
  }
  // Its build installs its own npm packages, as package-lock.json pins them: a link to the
  // round's own would have npm install them afresh through it.
  run("cmake", ["--preset", "web"], tree);
  run("cmake", ["--build", "--preset", "web"], tree);
  return { top: tree, script: join(tree, HERE), build: join(tree, "build", "web") };
}

// Runs the mutants CHOSEN (none of them equivalent) in JOBS workers; calls RECORD(mutant, by,
// seconds) as each ends, and resolves once all have. WEB and BUILD: the round's checkout of web/
// and its build; FAST, the fast pass alone.
export async function inParallel({ web, build, chosen, jobs, fast, record }) {
  const top = join(web, "..");
  const checkouts = [{ top, script: ROUND, build }];
  for (let number = 1; number < jobs; number += 1) {
    const other = workerCheckout(web, build, number);
    writeKillers(other.top, readKillers(top));
    checkouts.push(other);
  }
  const waiting = [...chosen];
  const byId = new Map(chosen.map((mutant) => [mutant.id, mutant]));
  const workers = checkouts.map(({ script, build: own }) => fork(script,
    [own, "--worker", ...(fast ? ["--fast"] : [])], { stdio: ["ignore", "inherit", "inherit", "ipc"] }));
  const stopAll = (signal) => {
    for (const worker of workers) worker.kill(signal);
  };
  for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) process.on(signal, () => stopAll(signal));
  try {
    await Promise.all(workers.map((worker) => new Promise((resolve, reject) => {
      worker.on("message", (message) => {
        if (message.id) record(byId.get(message.id), message.by, message.seconds);
        // A worker whose fellow has stopped the round is sent nothing more.
        if (worker.connected) worker.send({ id: waiting.shift()?.id ?? null });
      });
      worker.on("exit", (status) => {
        if (status === 0) {
          resolve();
          return;
        }
        stopAll("SIGTERM");
        reject(new Error(`a worker of the round stopped with ${status}`));
      });
    })));
  } finally {
    // What each worker learnt, gathered, even from a round that a worker stopped: the next one
    // starts from it.
    const learnt = {};
    for (const { top: own } of checkouts) Object.assign(learnt, readKillers(own));
    writeKillers(top, learnt);
  }
}

// A stand-in for node:test, given to the browser tests' modules by kept.mjs's hook, so that a
// round of mutants runs their tests itself, in browsers it keeps open from one mutant to the
// next: each test is collected in the order it is registered, with its name and whether it is to
// run; a test's context gives what the tests use of node:test's (after, skip).

export const collected = [];

export function test(name, run) {
  collected.push({ name, run });
}
test.skip = (name) => collected.push({ name, run: null });

// Thrown by a test's t.skip(): the test has nothing to show in this engine.
export class Skipped extends Error {}

// Runs the test RUN as node:test would, and its cleanups whatever its end; resolves with
// "passed" or "skipped", or rejects with its failure.
export async function runCollected(run) {
  const cleanups = [];
  const context = {
    after: (cleanup) => cleanups.push(cleanup),
    skip: (why) => {
      throw new Skipped(why);
    },
  };
  try {
    await run(context);
    return "passed";
  } catch (error) {
    if (error instanceof Skipped) return "skipped";
    throw error;
  } finally {
    for (const cleanup of cleanups.reverse()) {
      await Promise.resolve().then(cleanup).catch(() => {});
    }
  }
}

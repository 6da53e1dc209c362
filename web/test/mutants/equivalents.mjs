// The mutants of the round (run.mjs) that it does not run, by key (mutants.mjs):
// - EQUIVALENT: no user could tell the mutant from the page, with the reason why;
// - UNSHOWABLE: a user would meet the mutant, but no engine here can show it; it counts as a
//   survivor, with what would show it.

// The tests' copy of the page, which holds its module until a test releases it, is the only one
// that runs the release's listener: the page that pupils get is built without it.
const RELEASED_ONCE = "the listener of the release runs in the tests' copy of the page only, and " +
  "the tests release it once: heard again, it would settle a promise already settled";

export const EQUIVALENT = {
  'src/console.js: ObjectLiteral { once: true } to {} on "new Promise((resolve) => addEventListener("riduci:rilasci..."':
    RELEASED_ONCE,
  'src/console.js: BooleanLiteral true to false on "new Promise((resolve) => addEventListener("riduci:rilasci..."':
    RELEASED_ONCE,
};

export const UNSHOWABLE = {
};

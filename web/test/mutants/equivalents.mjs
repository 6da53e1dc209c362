// The mutants of the round (run.mjs) that it does not run, by key (mutants.mjs):
// - EQUIVALENT: no user could tell the mutant from the page, with the reason why;
// - UNSHOWABLE: a user would meet the mutant, but no engine here can show it; it counts as a
//   survivor, with what would show it.

export const EQUIVALENT = {
};

export const UNSHOWABLE = {
};

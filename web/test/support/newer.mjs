// What the page's oldest browsers lack, as a script of the page might use it: each line must be
// refused by the page's checks.
export const last = [1, 2].at(-1);
export const copy = structuredClone({ last });
export const own = Object.hasOwn(copy, "last");
export const run = eval("own");

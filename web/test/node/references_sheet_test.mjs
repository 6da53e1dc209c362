// The references' contact sheet is the one their tool writes for the references in the tree and
// the states the tests reach: a state added, a picture made or removed, and the sheet that a
// person looks at them on is made again with them.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { REFERENCES, sheet } from "../support/references.mjs";
import { states } from "../support/states.mjs";

test("the references' sheet shows every reference there is, as their tool writes it", () => {
  assert.equal(readFileSync(join(REFERENCES, "README.md"), "utf8"), sheet(states.map(({ name }) => name)),
    "web/test/support/references/README.md is not the sheet of the references: make them anew "
    + "with node web/test/tools/references.mjs build/web, and look at each");
});

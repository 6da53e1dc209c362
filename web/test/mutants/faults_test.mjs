// The round changes the page's sources by a fault's text: a fault whose text the sources no
// longer hold, or hold twice, stops the round, long after it began. Each is found here, the day
// the source changes, with the fault to mend named.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { faultEntries } from "./faults.mjs";

const web = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

test("each fault of the round is in the page's sources as they are, once", () => {
  assert.doesNotThrow(() => faultEntries((file) => readFileSync(join(web, file), "utf8")));
});

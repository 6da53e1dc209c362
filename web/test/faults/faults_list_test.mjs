// The round of faults changes the page's sources by text: a fault whose text the sources no
// longer hold, or hold twice, stops the round at that fault, long after it began. Each is found
// here, the day the source changes, with the fault to mend named.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { faults, timesIn } from "./faults.mjs";

const web = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

test("each fault of the round of faults is in the page's sources as they are, once", () => {
  const misplaced = faults.filter((fault) => !fault.equivalent)
    .map((fault) => [fault.id, timesIn(readFileSync(join(web, fault.file), "utf8"), fault)])
    .filter(([, times]) => times !== 1);
  assert.deepEqual(misplaced, [], "faults whose text is not in their file once ([id, times]): "
    + "mend their from and to in web/test/faults/faults.mjs");
});

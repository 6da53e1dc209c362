// What the rounds learn: which test killed each mutant, by its key (killers.json, from the top of
// a checkout), sorted so that a round's changes to it read as a short diff.

import { existsSync, readFileSync, renameSync, writeFileSync } from "node:fs";
import { join } from "node:path";

export const KILLERS = join("web", "test", "mutants", "killers.json");

export function readKillers(top) {
  const path = join(top, KILLERS);
  return existsSync(path) ? JSON.parse(readFileSync(path, "utf8")) : {};
}

export function writeKillers(top, killers) {
  const path = join(top, KILLERS);
  const sorted = Object.entries(killers).sort(([one], [other]) => (one < other ? -1 : 1));
  writeFileSync(`${path}.new`, `${JSON.stringify(Object.fromEntries(sorted), null, 1)}\n`);
  renameSync(`${path}.new`, path);
}

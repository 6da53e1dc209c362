// Makes the browser tests' references anew, in the build BUILD (build/web by default): each
// state's picture in each engine and its accessibility tree as text, then the contact sheet
// (support/references/README.md) that shows them side by side for the person who looks at each
// before they are committed.
//
// Usage: node web/test/tools/references.mjs [BUILD]   (BUILD: the web preset's build folder)

import { spawnSync } from "node:child_process";
import { rmSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { REFERENCES, sheet } from "../support/references.mjs";
import { states } from "../support/states.mjs";

const build = resolve(process.argv[2] ??
  join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..", "build", "web"));
for (const kind of ["pictures", "heard"]) {
  rmSync(join(REFERENCES, kind), { recursive: true, force: true });
}
const run = spawnSync("ctest", ["--test-dir", build, "-R", "^browser_", "-j", "3",
  "--output-on-failure"], { stdio: "inherit", env: { ...process.env, RIDUCI_REFERENCES: "new" } });
if (run.status !== 0) {
  process.exit(run.status ?? 1);
}

writeFileSync(join(REFERENCES, "README.md"), sheet(states.map(({ name }) => name)));
console.log(`the references and their sheet are in ${REFERENCES}`);

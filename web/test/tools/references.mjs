// Makes the browser tests' references anew, in the build BUILD (build/web by default): each
// state's picture in each engine and its accessibility tree as text, then the contact sheet
// (support/references/README.md) that shows them side by side for the person who looks at each
// before they are committed.
//
// Usage: node web/test/tools/references.mjs [BUILD]   (BUILD: the web preset's build folder)

import { spawn } from "node:child_process";
import { rmSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { ctestsOf, nodeTestCommand } from "../support/ctests.mjs";
import { REFERENCES, sheet } from "../support/references.mjs";
import { states } from "../support/states.mjs";

const build = resolve(process.argv[2] ??
  join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..", "build", "web"));
for (const kind of ["pictures", "heard"]) {
  rmSync(join(REFERENCES, kind), { recursive: true, force: true });
}
// The states' tests alone, which take them, in each engine as its browser tests' ctest runs
// them, the engines side by side.
const ctests = ctestsOf(build);
const statesTests = fileURLToPath(new URL("../browser/states.mjs", import.meta.url));
const statuses = await Promise.all([...ctests.keys()].filter((name) => name.startsWith("browser_"))
  .map((name) => new Promise((done) => {
    const { program, args, cwd, env } = nodeTestCommand(ctests, name,
      { files: [statesTests], added: { RIDUCI_REFERENCES: "new" } });
    spawn(program, args, { cwd, env, stdio: "inherit" }).on("close", done);
  })));
if (statuses.some((status) => status !== 0)) {
  process.exit(1);
}

writeFileSync(join(REFERENCES, "README.md"), sheet(states.map(({ name }) => name)));
console.log(`the references and their sheet are in ${REFERENCES}`);

// Makes the browser tests' references anew, in the build BUILD (build/web by default): each
// state's picture in each engine and its accessibility tree as text, then the contact sheet
// (support/references/README.md) that shows them side by side for the person who looks at each
// before they are committed.
//
// Usage: node web/test/tools/references.mjs [BUILD]   (BUILD: the web preset's build folder)

import { spawnSync } from "node:child_process";
import { existsSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { REFERENCES } from "../support/references.mjs";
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

const engines = readdirSync(join(REFERENCES, "pictures")).sort();
const rows = states.map(({ name }) => {
  const cells = engines.map((engine) => {
    const picture = `pictures/${engine}/${name}.png`;
    return existsSync(join(REFERENCES, picture))
      ? `<img src="${picture}" width="280" alt="${name}, ${engine}">` : "(not in this engine)";
  });
  const heard = existsSync(join(REFERENCES, "heard", `${name}.txt`))
    ? `[tree](heard/${name}.txt)` : "";
  return `| ${name} ${heard} | ${cells.join(" | ")} |`;
});
writeFileSync(join(REFERENCES, "README.md"), `# The page at every state: the references

What the browser tests compare the page with at each state a pupil meets
(\`../states.mjs\`): its picture in each engine, and the accessibility tree Chromium gives a
screen reader. \`node web/test/tools/references.mjs build/web\`, run at the top of the checkout,
makes them all anew and writes this sheet; a person looks at each before they are committed.

| State | ${engines.join(" | ")} |
| --- | ${engines.map(() => "---").join(" | ")} |
${rows.join("\n")}
`);
console.log(`the references and their sheet are in ${REFERENCES}`);

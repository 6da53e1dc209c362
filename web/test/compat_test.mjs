// The page uses nothing that its oldest browsers lack (package.json's browserslist), by the
// compatibility data that others keep: MDN's, through eslint-plugin-compat, for its scripts, and
// caniuse's, through stylelint-no-unsupported-browser-features, for its style. The checks refuse
// what those browsers lack (support/newer.*), and the bundle is built for the same browsers.

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { ESLint } from "eslint";
import stylelint from "stylelint";
import { target } from "../bundle/page_parts.mjs";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const support = join(web, "test", "support");
const eslint = new ESLint({ cwd: web });

const problems = (results) =>
  results.flatMap(({ filePath, messages }) =>
    messages.map(({ line, message }) => `${filePath}:${line}: ${message}`));

test("the page's scripts use only what its oldest browsers have", async () => {
  assert.deepEqual(problems(await eslint.lintFiles(["src"])), []);
});

test("the scripts' check refuses what the oldest browsers lack, and code made of text", async () => {
  // Checked as a script of the page's would be.
  const results = await eslint.lintText(await readFile(join(support, "newer.mjs"), "utf8"), {
    filePath: join(web, "src", "newer.mjs"),
  });
  const found = problems(results).join("\n");
  for (const refused of ["Array.at()", "structuredClone", "Object.hasOwn()", "eval can be harmful"]) {
    assert.ok(found.includes(refused), `${refused} passed the check:\n${found}`);
  }
});

const styleProblems = async (options) =>
  (await stylelint.lint({ cwd: web, ...options })).results.flatMap(({ source, warnings }) =>
    warnings.map(({ line, text }) => `${source}:${line}: ${text}`));

test("the page's style uses only what its oldest browsers have", async () => {
  assert.deepEqual(await styleProblems({ files: ["src/*.css"] }), []);
});

test("the style's check refuses what the oldest browsers lack", async () => {
  const found = (await styleProblems({
    code: await readFile(join(support, "newer.css"), "utf8"),
    codeFilename: join(web, "src", "newer.css"),
  })).join("\n");
  for (const refused of ["css-has", "css-container-queries", "css-focus-visible"]) {
    assert.ok(found.includes(`"${refused}"`), `${refused} passed the check:\n${found}`);
  }
});

test("the bundle's syntax is lowered for the browsers the checks hold the page to", async () => {
  const { browserslist } = JSON.parse(await readFile(join(web, "package.json"), "utf8"));
  const floor = Object.fromEntries(browserslist.map((query) => query.split(" >= ")));
  const expected = ["chrome", "edge", "firefox", "safari"].map((name) => `${name}${floor[name]}`);
  assert.deepEqual(target(browserslist), [...expected, `ios${floor.ios_saf}`]);
  assert.equal(floor.ios_saf, floor.safari);
});

// The contributor's guide's table of what the page uses says, for each browser at the floor, whether the
// browser has it ("browser") or not (what the page does instead, or "none"), with the key of
// MDN's data that says so.
test("the guide's table of what the page uses agrees with MDN's data at the floor", async () => {
  const guide = await readFile(join(web, "..", "CONTRIBUTING.md"), "utf8");
  const lines = guide.split("\n");
  const start = lines.findIndex((line) => line.startsWith("| What the page uses |"));
  assert.ok(start >= 0, "CONTRIBUTING.md has no table of what the page uses");
  const header = lines[start];
  const columns = header.split("|").slice(3, -1).map((cell) => cell.trim());
  const { browserslist } = JSON.parse(await readFile(join(web, "package.json"), "utf8"));
  const floor = Object.fromEntries(browserslist.map((query) => query.split(" >= ")));
  assert.deepEqual(columns, [`Chrome, Edge ${floor.chrome}`, `Firefox ${floor.firefox}`,
    `Safari ${floor.safari}`]);
  const end = lines.findIndex((line, index) => index > start && !line.startsWith("|"));
  const rows = lines.slice(start + 2, end);
  assert.ok(rows.length > 5, "the table has too few rows");
  const data = (await import("@mdn/browser-compat-data", { with: { type: "json" } })).default;
  for (const row of rows) {
    const [, , key, ...cells] = row.split("|").map((cell) => cell.trim());
    const compat = key.slice(1, -1).split(".").reduce((node, part) => node?.[part], data)?.__compat;
    assert.ok(compat, `MDN's data has no ${key}`);
    ["chrome", "firefox", "safari"].forEach((browser, index) => {
      const support = [compat.support[browser]].flat()[0];
      const added = support?.version_added;
      const has = typeof added === "string" && !support.flags &&
        Number.parseFloat(added.replace("≤", "")) <= Number.parseFloat(floor[browser]);
      assert.equal(cells[index].startsWith("browser"), has,
        `${key} in ${browser} ${floor[browser]}: MDN says ${added}, the guide "${cells[index]}"`);
    });
  }
});

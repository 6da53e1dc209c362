// A round of deliberate faults over the page's glue, markup, style and icons, the parts that
// StrykerJS cannot mutate: each fault in faults.mjs is applied to its source, the page is built,
// and the tests named for it run; a fault that none of them catches is run against the whole
// suite of its engines before it is called a survivor. The source is restored after each fault,
// and the page rebuilt at the end.
//
// A fault found equivalent (one that no user could tell from the page as it is, since the page
// does the same another way) says why in its entry and is not run.
//
// Usage: node web/test/faults/run.mjs BUILD [ID...]   (BUILD: the web preset's build folder;
// with IDs, only those faults). Prints a line a fault and the score, killed over killed plus
// survivors; exits with 1 if any fault survived.

import { spawnSync } from "node:child_process";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { faults } from "./faults.mjs";

const web = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
const build = resolve(process.argv[2] ?? join(web, "..", "build", "web"));
const only = process.argv.slice(3);

function which(program) {
  return spawnSync("sh", ["-c", `command -v ${program}`], { encoding: "utf8" }).stdout.trim();
}

const minibrowser = spawnSync("sh", ["-c", "ls /usr/lib/*/webkit2gtk-4.1/MiniBrowser"], {
  encoding: "utf8",
}).stdout.trim();
const engineEnvironment = {
  Chromium: { RIDUCI_CHROMIUM: which("chromium") },
  Firefox: { RIDUCI_FIREFOX: which("firefox-esr") },
  WebKit: { RIDUCI_WEBKIT_DRIVER: which("WebKitWebDriver"), RIDUCI_MINIBROWSER: minibrowser },
};
const pageEnvironment = {
  RIDUCI_PAGE: join(build, "riduci.html"),
  RIDUCI_HELD_PAGE: join(build, "test", "held", "riduci.html"),
  RIDUCI_UNPARSABLE_PAGE: join(build, "test", "unparsable", "riduci.html"),
  RIDUCI_APP: join(build, "app"),
  RIDUCI_NEXT_APP: join(build, "test", "next", "app"),
  RIDUCI_NEXT_VERSION: `${readFileSync(join(build, "riduci.html"), "utf8").match(/content="riduci ([^"]+)"/)[1]}-next`,
  RIDUCI_MODULE_FILE: join(build, "riduci.page.wasm"),
  RIDUCI_SCREENSHOT: join(build, "faults.png"),
};
// The Node tests: those that the pattern StrykerJS runs finds (a folder, then *suffix), and the
// check of what the page uses against its oldest browsers.
const [folder, suffix] = JSON.parse(readFileSync(join(web, "stryker.config.json"), "utf8"))
  .tap.testFiles[0].split("/*");
const nodeTests = readdirSync(join(web, folder))
  .filter((name) => name.endsWith(suffix))
  .map((name) => join(web, folder, name))
  .concat(join(web, "test", "compat_test.mjs"));

function rebuild() {
  const built = spawnSync("cmake", ["--build", build], { encoding: "utf8" });
  if (built.status !== 0) {
    throw new Error(`the build failed:\n${built.stdout}${built.stderr}`);
  }
}

// Runs the tests of ENGINE (a browser engine, "Node" or "Orca") whose names match PATTERN (all
// with none); resolves with whether they all passed.
function passes(engine, pattern) {
  const environment = { ...process.env, ...pageEnvironment };
  let command;
  if (engine === "Node") {
    command = ["node", ["--test", ...(pattern ? [`--test-name-pattern=${pattern}`] : []), ...nodeTests]];
  } else if (engine === "Orca") {
    command = ["/usr/bin/python3", [join(web, "test", "screen_reader", "orca_test.py"), pageEnvironment.RIDUCI_PAGE]];
  } else {
    Object.assign(environment, engineEnvironment[engine]);
    command = ["node", ["--test", ...(pattern ? [`--test-name-pattern=${pattern}`] : []),
      join(web, "test", "browser_test.mjs")]];
  }
  const run = spawnSync(command[0], command[1], { cwd: web, env: environment, encoding: "utf8",
    timeout: 15 * 60_000 });
  return run.status === 0;
}

const chosen = only.length ? faults.filter((fault) => only.includes(fault.id)) : faults;
const survivors = [];
let killed = 0;
for (const fault of chosen) {
  if (fault.equivalent) {
    console.log(`equivalent ${fault.id}: ${fault.equivalent}`);
    continue;
  }
  const file = join(web, fault.file);
  const source = readFileSync(file, "utf8");
  if (source.split(fault.from).length !== 2) {
    throw new Error(`${fault.id}: "${fault.from}" is not in ${fault.file} exactly once`);
  }
  const started = Date.now();
  let caught = false;
  try {
    writeFileSync(file, source.replace(fault.from, fault.to));
    rebuild();
    caught = fault.engines.some((engine) => !passes(engine, fault.tests));
    // Missed by the tests named for it: by any test of its engines?
    if (!caught && fault.tests) {
      caught = fault.engines.some((engine) => !passes(engine, null));
    }
  } finally {
    writeFileSync(file, source);
  }
  const seconds = Math.round((Date.now() - started) / 1000);
  console.log(`${caught ? "killed  " : "SURVIVED"} ${fault.id} (${seconds} s): ${fault.shows}`);
  if (caught) killed += 1;
  else survivors.push(fault);
}
rebuild();
const score = (100 * killed) / (killed + survivors.length);
console.log(`\n${killed} killed, ${survivors.length} survived: a score of ${score.toFixed(1)} %`);
for (const fault of survivors) {
  console.log(`survivor ${fault.id}: ${fault.shows}`);
}
process.exitCode = survivors.length ? 1 : 0;

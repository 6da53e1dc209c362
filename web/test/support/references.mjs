// The references the browser tests compare each state with: its picture in each engine, and the
// accessibility tree a screen reader is given, as text. A person looks at each before it is
// committed (CONTRIBUTING.md says how they are made anew).
//
// Environment: RIDUCI_REFERENCES=new writes the references instead of comparing with them;
// RIDUCI_PICTURES, a folder where a picture that differs is kept with its differences marked.

import assert from "node:assert/strict";
import { existsSync, readdirSync } from "node:fs";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import pixelmatch from "pixelmatch";
import { PNG } from "pngjs";

export const REFERENCES = join(dirname(fileURLToPath(import.meta.url)), "references");
const writing = process.env.RIDUCI_REFERENCES === "new";

// A colour closer than this to the reference's counts as the same, as pixelmatch measures it;
// its anti-aliased edges are left out. Close enough to tell the field's edge a shade darker
// (#8a8a8a to #767676, which 0.1 let through), far enough to pass every state in every engine.
// An engine may still shade a curve's edge a pixel apart from one run to the next (WebKit, the
// corners of the field's rounded ring: 2 pixels), so a handful of pixels is let through; the
// smallest fault a pupil could see, a ring or an edge gone, a colour or a size changed, changes
// hundreds.
const THRESHOLD = 0.07;
const STRAY_PIXELS = 12;

async function written(path, bytes) {
  await mkdir(dirname(path), { recursive: true });
  await writeFile(path, bytes);
}

// The picture BYTES of STATE in ENGINE is the reference's, pixel for pixel.
export async function assertLooksAsBefore(engine, state, bytes) {
  const file = join(REFERENCES, "pictures", engine.toLowerCase(), `${state}.png`);
  if (writing) {
    await written(file, bytes);
    return;
  }
  const actual = PNG.sync.read(bytes);
  const expected = PNG.sync.read(await readFile(file));
  const kept = process.env.RIDUCI_PICTURES &&
    join(process.env.RIDUCI_PICTURES, engine.toLowerCase(), state);
  const keep = async () => {
    if (kept) await written(`${kept}.png`, bytes);
  };
  if (actual.width !== expected.width || actual.height !== expected.height) {
    await keep();
    assert.fail(`${state} is ${actual.width} by ${actual.height} pixels, ` +
      `its reference ${expected.width} by ${expected.height}`);
  }
  const { width, height } = actual;
  const differences = new PNG({ width, height });
  const count = pixelmatch(actual.data, expected.data, differences.data, width, height,
    { threshold: THRESHOLD });
  if (count > STRAY_PIXELS) {
    await keep();
    if (kept) await written(`${kept}-differences.png`, PNG.sync.write(differences));
    assert.fail(`${state} differs from its reference in ${count} pixels` +
      (kept ? ` (${kept}.png)` : ""));
  }
}

// The accessibility tree TEXT of STATE is the reference's.
export async function assertHeardAsBefore(state, text) {
  const file = join(REFERENCES, "heard", `${state}.txt`);
  if (writing) {
    await written(file, text);
    return;
  }
  assert.equal(text, await readFile(file, "utf8"), `what a screen reader is given at ${state}`);
}

// Chromium's accessibility tree NODES as text, a line a node, indented under its parent: its
// role, its name, its description, its value, and every property the engine gives of it, sorted
// (a property that is true by its name alone; one that names other nodes, by their ids; an
// address, by its file's name, which is the same wherever the page is). Nodes that a screen
// reader is not given are left out, with their children in their place; so are the pieces of text
// inside a line, and the generic elements that only hold others.
export function heard(nodes) {
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const lines = [];
  const property = (node, name) => node.properties?.find((p) => p.name === name)?.value?.value;
  const shownValue = ({ name, value }) => {
    if (value.type === "nodeList" || value.type === "idrefList" || value.type === "idref") {
      return `${name}=[${(value.relatedNodes ?? []).map((each) => each.idref ?? each.text).join(" ")}]`;
    }
    if (value.value === true) return name;
    if (name === "url") return `${name}=${JSON.stringify(String(value.value).split("/").pop())}`;
    return `${name}=${JSON.stringify(value.value)}`;
  };
  const walk = (node, depth) => {
    const role = node.role?.value;
    // A generic element is given as such only where it can take the focus, or has a name.
    const shown = !node.ignored && role !== "InlineTextBox" && role !== "none" &&
      (role !== "generic" || property(node, "focusable") || node.name?.value);
    if (shown) {
      const parts = [`${"  ".repeat(depth)}- ${role}`];
      const name = node.name?.value;
      if (name) parts.push(JSON.stringify(name));
      const description = node.description?.value;
      if (description) parts.push(`description=${JSON.stringify(description)}`);
      const value = node.value?.value;
      if (value !== undefined && value !== "") parts.push(`value=${JSON.stringify(value)}`);
      const properties = [...(node.properties ?? [])].sort((one, other) => one.name.localeCompare(other.name));
      parts.push(...properties.map(shownValue));
      lines.push(parts.join(" "));
    }
    for (const child of node.childIds ?? []) {
      const next = byId.get(child);
      if (next) walk(next, shown ? depth + 1 : depth);
    }
  };
  walk(nodes.find((node) => !node.parentId), 0);
  return `${lines.join("\n")}\n`;
}

// The contact sheet of the references (references/README.md), as the references in the tree and
// the states named STATES make it: each state's picture in each engine side by side, and its tree.
export function sheet(states) {
  const engines = readdirSync(join(REFERENCES, "pictures")).sort();
  const rows = states.map((name) => {
    const cells = engines.map((engine) => {
      const picture = `pictures/${engine}/${name}.png`;
      return existsSync(join(REFERENCES, picture))
        ? `<img src="${picture}" width="280" alt="${name}, ${engine}">` : "(not in this engine)";
    });
    const heard = existsSync(join(REFERENCES, "heard", `${name}.txt`))
      ? `[tree](heard/${name}.txt)` : "";
    return `| ${name} ${heard} | ${cells.join(" | ")} |`;
  });
  return `# The page at every state: the references

What the browser tests compare the page with at each state a pupil meets
(\`../states.mjs\`): its picture in each engine, and the accessibility tree Chromium gives a
screen reader. \`node web/test/tools/references.mjs build/web\`, run at the top of the checkout,
makes them all anew and writes this sheet; a person looks at each before they are committed.

| State | ${engines.join(" | ")} |
| --- | ${engines.map(() => "---").join(" | ")} |
${rows.join("\n")}
`;
}

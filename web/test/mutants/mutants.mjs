// Every single-edit mutant of the page's markup and style, and of what the build writes into the
// page beside them (its policy, its manifest, its icons' links), made with real parsers: parse5
// for HTML, PostCSS and postcss-value-parser for CSS; and of its glue, the scripts that only a
// browser runs, made by StrykerJS's own mutators. A mutant is one edit of one file:
// { id, key, file, start, end, text, what }, the text from START to END replaced by TEXT. Files
// of web/ are mutated before the build; those that the build wrote ("built:" in FILE, relative
// to the build folder) after it. Its id numbers it in this round; its key names it from one
// commit to the next, for the list of equivalents: its file and what it does, and which of the
// mutants that do the same it is, where more than one does.
//
// The edits:
// - each attribute removed;
// - each value of an enumerated attribute changed to each other valid value;
// - each declaration removed;
// - each length and number changed (doubled, or made 1 where it is 0), each colour changed to a
//   grey of middling contrast, and each keyword changed to each other of its property's, or to
//   "unset" where the property's keywords are not listed;
// - in the built page, each directive and each source of its policy removed; in the manifest,
//   each member removed, each enumerated member changed, each icon's size and purpose changed.

import { readFileSync } from "node:fs";
import { join } from "node:path";
import { Instrumenter } from "@stryker-mutator/instrumenter";
import { parse } from "parse5";
import postcss from "postcss";
import valueParser from "postcss-value-parser";
import { faultEntries } from "./faults.mjs";

// The valid values of each enumerated attribute the page may use.
const ENUMERATED = {
  lang: ["it", "en", "de", ""],
  dir: ["ltr", "rtl", "auto"],
  type: { input: ["text", "search", "number", "tel", "email", "url"], button: ["submit", "button", "reset"] },
  inputmode: ["none", "text", "decimal", "numeric", "tel", "search", "email", "url"],
  enterkeyhint: ["enter", "done", "go", "next", "previous", "search", "send"],
  autocomplete: ["on", "off"],
  autocapitalize: ["off", "none", "on", "sentences", "words", "characters"],
  autocorrect: ["on", "off"],
  spellcheck: ["true", "false"],
  role: ["log", "group", "status", "region", "alert", "none", "presentation", "main", "form"],
  "aria-live": ["off", "polite", "assertive"],
  "aria-atomic": ["true", "false"],
  "aria-hidden": ["true", "false"],
  "http-equiv": ["content-security-policy", "refresh", "default-style"],
};

// The keywords of the properties the page sets, each changed to each other.
const KEYWORDS = {
  display: ["inline", "block", "inline-block", "flex", "inline-flex", "none"],
  "white-space": ["normal", "pre", "pre-wrap", "pre-line", "nowrap"],
  "overflow-wrap": ["normal", "break-word", "anywhere"],
  "font-weight": ["normal", "bold"],
  "flex-wrap": ["nowrap", "wrap"],
  "vertical-align": ["baseline", "top", "middle", "bottom"],
  "color-scheme": ["dark", "light", "normal"],
  "box-decoration-break": ["slice", "clone"],
  "-webkit-box-decoration-break": ["slice", "clone"],
  "outline-style": ["solid", "dotted", "none"],
  outline: ["solid", "dotted", "none"],
  "border-left": ["solid", "dotted", "none"],
  border: ["solid", "dotted", "none"],
  cursor: ["pointer", "auto", "default"],
  font: ["inherit", "initial", "unset"],
};
const GREY = "#767676";

const at = (text, line, column) => {
  let offset = 0;
  for (let i = 1; i < line; i += 1) offset = text.indexOf("\n", offset) + 1;
  return offset + column - 1;
};

// Each attribute of each element of the HTML TEXT: { element, name, value, start, end, valueStart }.
function attributes(text) {
  const found = [];
  const walk = (node) => {
    const location = node.sourceCodeLocation;
    for (const attribute of node.attrs ?? []) {
      const place = location?.attrs?.[attribute.name];
      if (!place) continue;
      const source = text.slice(place.startOffset, place.endOffset);
      const equals = source.indexOf("=");
      const quoted = equals >= 0 && /["']/.test(source[equals + 1]);
      found.push({ element: node.tagName, name: attribute.name, value: attribute.value,
        start: place.startOffset, end: place.endOffset,
        valueStart: equals < 0 ? null : place.startOffset + equals + 1 + (quoted ? 1 : 0) });
    }
    for (const child of node.childNodes ?? []) walk(child);
    if (node.content) walk(node.content);
  };
  walk(parse(text, { sourceCodeLocationInfo: true }));
  return found;
}

function markupMutants(file, text, keep = () => true) {
  const mutants = [];
  for (const attribute of attributes(text).filter(keep)) {
    const { element, name, value, start, end, valueStart } = attribute;
    const where = `<${element} ${name}>`;
    // The attribute and the space before it go.
    const from = /\s/.test(text[start - 1]) ? start - 1 : start;
    mutants.push({ file, start: from, end, text: "", what: `${where} removed` });
    const listed = ENUMERATED[name];
    const values = Array.isArray(listed) ? listed : listed?.[element];
    if (!values || valueStart === null || value.includes("{{")) continue;
    for (const other of values.filter((each) => each !== value.toLowerCase())) {
      mutants.push({ file, start: valueStart, end: valueStart + value.length, text: other,
        what: `${where} "${value}" to "${other}"` });
    }
  }
  return mutants;
}

// The numbers, colours and keywords of a declaration's VALUE, with their offsets in it.
function valueMutants(property, value) {
  const edits = [];
  valueParser(value).walk((node) => {
    if (node.type !== "word") return;
    const number = valueParser.unit(node.value);
    if (number && number.number !== "") {
      const amount = Number(number.number);
      const changed = amount === 0 ? 1 : amount * 2;
      edits.push([node.sourceIndex, node.value.length, `${changed}${number.unit}`]);
    } else if (/^#[0-9a-f]{3,8}$/i.test(node.value)) {
      edits.push([node.sourceIndex, node.value.length, node.value.toLowerCase() === GREY ? "#000" : GREY]);
    } else if (/^-?[a-z][a-z-]*$/i.test(node.value)) {
      const listed = KEYWORDS[property.toLowerCase()];
      const others = listed?.includes(node.value) ? listed.filter((each) => each !== node.value)
        : ["unset"];
      for (const other of others) edits.push([node.sourceIndex, node.value.length, other]);
    }
  });
  return edits;
}

function styleMutants(file, text) {
  const mutants = [];
  postcss.parse(text).walkDecls((declaration) => {
    const { start, end } = declaration.source;
    const from = at(text, start.line, start.column);
    const to = at(text, end.line, end.column) + 1;
    const source = text.slice(from, to);
    const where = `${(declaration.parent.selector ?? declaration.parent.params ?? "").replace(/\s+/g, " ")}` +
      ` { ${declaration.prop} }`;
    const removedTo = text[to] === ";" ? to + 1 : to;
    mutants.push({ file, start: from, end: removedTo, text: "", what: `${where} removed` });
    const valueAt = from + source.indexOf(declaration.value, declaration.prop.length);
    for (const [offset, length, other] of valueMutants(declaration.prop, declaration.value)) {
      const original = declaration.value.slice(offset, offset + length);
      mutants.push({ file, start: valueAt + offset, end: valueAt + offset + length, text: other,
        what: `${where} ${original} to ${other}` });
    }
  });
  return mutants;
}

// The policy of the built page at FILE: each directive, and each source of one, removed.
function policyMutants(file, text) {
  const mutants = [];
  const [policyAttribute] = attributes(text).filter((each) =>
    each.name === "content" && text.slice(each.start - 80, each.start).includes("Content-Security-Policy"));
  let offset = policyAttribute.valueStart;
  for (const directive of policyAttribute.value.split(";")) {
    const [name, ...sources] = directive.trim().split(/\s+/);
    const directiveStart = offset + directive.indexOf(name);
    mutants.push({ file, start: offset, end: offset + directive.length + 1, text: "",
      what: `policy ${name} removed` });
    let sourceAt = directiveStart + name.length;
    for (const source of sources) {
      const at = text.indexOf(source, sourceAt);
      if (sources.length > 1) {
        mutants.push({ file, start: at - 1, end: at + source.length, text: "",
          what: `policy ${name} ${source.slice(0, 20)} removed` });
      }
      sourceAt = at + source.length;
    }
    offset += directive.length + 1;
  }
  return mutants;
}

// The manifest at FILE: each member removed, each enumerated member changed, and each icon's
// size and purpose changed. Edits of the JSON text, found by its members' own text.
function manifestMutants(file, text) {
  const manifest = JSON.parse(text);
  const mutants = [];
  const edit = (from, to, what) => {
    const start = text.indexOf(from);
    mutants.push({ file, start, end: start + from.length, text: to, what: `manifest ${what}` });
  };
  const members = Object.keys(manifest);
  for (const member of members) {
    const rest = JSON.stringify(Object.fromEntries(Object.entries(manifest).filter(([key]) => key !== member)), null, 2);
    mutants.push({ file, start: 0, end: text.length, text: `${rest}\n`, what: `manifest ${member} removed` });
  }
  const enumerated = { display: ["standalone", "fullscreen", "minimal-ui", "browser"],
    orientation: ["any", "portrait", "landscape"], dir: ["ltr", "rtl", "auto"] };
  for (const [member, values] of Object.entries(enumerated)) {
    if (!(member in manifest)) continue;
    for (const other of values.filter((each) => each !== manifest[member])) {
      edit(`"${member}": "${manifest[member]}"`, `"${member}": "${other}"`, `${member} to ${other}`);
    }
  }
  if ("lang" in manifest) edit(`"lang": "${manifest.lang}"`, `"lang": "en"`, "lang to en");
  for (const colour of ["background_color", "theme_color"].filter((each) => each in manifest)) {
    edit(`"${colour}": "${manifest[colour]}"`, `"${colour}": "${GREY}"`, `${colour} to ${GREY}`);
  }
  (manifest.icons ?? []).forEach((icon, index) => {
    const source = JSON.stringify(icon, null, 2).split("\n").map((line, i) => (i ? `    ${line}` : line)).join("\n");
    if (!text.includes(source)) return;
    const [size] = icon.sizes.split("x");
    edit(source, source.replace(`"sizes": "${icon.sizes}"`, `"sizes": "${size * 2}x${size * 2}"`), `icon ${index} sizes doubled`);
    const purpose = icon.purpose === "maskable" ? "any" : "maskable";
    edit(source, source.replace(`"purpose": "${icon.purpose}"`, `"purpose": "${purpose}"`), `icon ${index} purpose to ${purpose}`);
  });
  return mutants;
}

// The glue: the scripts that StrykerJS's run over the Node tests does not reach.
export const GLUE = ["src/console.js", "src/start.js", "src/sw.js"];

// StrykerJS's mutants of FILE, as edits of its TEXT.
const quiet = () => false;
const none = () => {};
const logger = { isTraceEnabled: quiet, isDebugEnabled: quiet, isInfoEnabled: quiet,
  isWarnEnabled: quiet, isErrorEnabled: quiet, isFatalEnabled: quiet, trace: none, debug: none,
  info: none, warn: none, error: none, fatal: none };
async function glueMutants(file, text) {
  const { mutants: found } = await new Instrumenter(logger).instrument(
    [{ name: file, content: text, mutate: true }],
    { plugins: null, excludedMutations: [], ignorers: [], noHeader: true });
  // StrykerJS counts lines and columns from 0.
  const lineStarts = [0];
  for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) lineStarts.push(at + 1);
  const offset = ({ line, column }) => lineStarts[line] + column;
  const brief = (code) => {
    const flat = code.replace(/\s+/g, " ");
    return flat.length > 60 ? `${flat.slice(0, 57)}...` : flat;
  };
  return found.map((mutant) => {
    const start = offset(mutant.location.start);
    const end = offset(mutant.location.end);
    // The line it starts on tells apart the mutants that change the same text in several places.
    const line = text.slice(lineStarts[mutant.location.start.line], text.indexOf("\n", start)).trim();
    return { file, start, end, text: mutant.replacement,
      what: `${mutant.mutatorName} ${brief(text.slice(start, end))} to ${brief(mutant.replacement)}` +
        ` on "${brief(line)}"` };
  });
}

// Every mutant, given the web folder WEB and the web build folder BUILD, and after them the
// deliberate faults of faults.mjs, as entries of the same kind.
export async function mutants(web, build) {
  const read = (file) => readFileSync(join(web, file), "utf8");
  const built = (file) => readFileSync(join(build, file), "utf8");
  // In the built app page, what the template does not hold: the links the build puts in.
  const appPage = built("app/index.html");
  const linksEnd = appPage.indexOf("<style>");
  const all = [
    ...markupMutants("src/page.html", read("src/page.html")),
    ...styleMutants("src/page.css", read("src/page.css")),
    ...markupMutants("built:app/index.html", appPage, (each) =>
      each.element === "link" && each.start < linksEnd && each.name !== "href"),
    ...policyMutants("built:riduci.html", built("riduci.html")),
    ...manifestMutants("built:app/manifest.webmanifest", built("app/manifest.webmanifest")),
  ];
  for (const file of GLUE) {
    all.push(...await glueMutants(file, read(file)));
  }
  const seen = new Map();
  const made = all.map((mutant, index) => {
    const key = `${mutant.file}: ${mutant.what}`;
    const times = (seen.get(key) ?? 0) + 1;
    seen.set(key, times);
    return { id: `m${String(index + 1).padStart(3, "0")}`, key: times > 1 ? `${key} (${times})` : key,
      ...mutant };
  });
  return [...made, ...faultEntries(read)];
}

// The page's general rules, each held over every element of the page in whatever state it is in,
// not over a list of elements: what a new element, or a change to the style, must keep. Each
// rule is an expression for the page that gives what breaks it, as a list of sentences; an empty
// list is a rule kept. The tests run them at every state (states.mjs), in every engine. The rules
// of the picture (PICTURE_RULES) measure the page with an expression, and hold its picture to
// what they measured.

import { PNG } from "pngjs";

// What the rules share in the page: the elements that show, a name for each, colours as numbers
// and their contrast by WCAG's formula.
const SHARED = `
  const shown = (element) => element.getClientRects().length > 0 &&
    getComputedStyle(element).visibility !== "hidden";
  const name = (element) => element.id ? "#" + element.id :
    element.tagName.toLowerCase() + (element.className ? "." + String(element.className).split(" ")[0] : "");
  const rgb = (colour) => (colour.match(/[\\d.]+/g) ?? []).slice(0, 3).map(Number);
  const luminance = (colour) => {
    const [r, g, b] = rgb(colour).map((value) => {
      const channel = value / 255;
      return channel <= 0.03928 ? channel / 12.92 : ((channel + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const contrast = (one, other) => {
    const [light, dark] = [luminance(one), luminance(other)].sort((a, b) => b - a);
    return (light + 0.05) / (dark + 0.05);
  };
  const page = getComputedStyle(document.documentElement).backgroundColor;
`;

const rule = (body) => `(() => { ${SHARED} const broken = []; ${body}; return broken; })()`;

// Every rule, by what it says.
export const RULES = {
  // Whatever stopped a script, the page says something beyond its heading: the prompt, or a
  // message that says what to do.
  "the page is never blank": rule(`
    const said = [...document.querySelectorAll("main > :not(h1)")].filter(shown)
      .map((element) => element.innerText.trim()).join("");
    if (!said) broken.push("nothing shows but the heading");
  `),

  // A field and a button have an edge a pupil can find, of 3:1 against the page (WCAG 1.4.11),
  // and the console's dark ground.
  "the form controls have the console's colours and an edge": rule(`
    for (const control of document.querySelectorAll("input, button, select, textarea")) {
      if (!shown(control)) continue;
      const style = getComputedStyle(control);
      if (contrast(style.borderLeftColor, page) < 3 || parseFloat(style.borderLeftWidth) === 0) {
        broken.push(name(control) + " has no edge against the page");
      }
      if (luminance(style.backgroundColor) > 0.05) {
        broken.push(name(control) + " is light, " + style.backgroundColor);
      }
    }
  `),

  // The browser's own parts (scrollbars, the controls' insides) and a phone's bar above the page
  // take the console's dark colours.
  "the theme, the scrollbars and the controls are dark": rule(`
    const theme = document.querySelector('meta[name="theme-color"]')?.content;
    const probe = document.createElement("i");
    probe.style.color = theme ?? "";
    document.body.append(probe);
    const themeColour = getComputedStyle(probe).color;
    probe.remove();
    if (!theme || rgb(themeColour).join() !== rgb(page).join()) {
      broken.push("the theme colour " + theme + " is not the page's " + page);
    }
    for (const element of [document.documentElement, ...document.body.querySelectorAll("*")]) {
      const style = getComputedStyle(element);
      if (!style.colorScheme.split(" ").includes("dark") || style.colorScheme.includes("light")) {
        broken.push(name(element) + " has the colour scheme " + style.colorScheme);
      }
      if ((style.scrollbarColor ?? "auto") !== "auto" &&
          rgb(style.scrollbarColor).length && luminance(style.scrollbarColor) > 0.5 &&
          contrast(style.scrollbarColor, page) < 3) {
        broken.push(name(element) + " has the scrollbars " + style.scrollbarColor);
      }
    }
  `),

  // Everything in the console, what the pupil types included, in the console's one font and size.
  "the console has one font and one size": rule(`
    const root = getComputedStyle(document.getElementById("terminale"));
    for (const element of document.querySelectorAll("#terminale *")) {
      if (!shown(element) || !element.textContent && element.tagName !== "INPUT") continue;
      const style = getComputedStyle(element);
      if (style.fontFamily !== root.fontFamily || style.fontSize !== root.fontSize) {
        broken.push(name(element) + " is in " + style.fontSize + " " + style.fontFamily);
      }
    }
  `),

  // A field's, or any element's, description is made of what shows: a message that is hidden is
  // no part of it.
  "descriptions hold only what shows": rule(`
    for (const element of document.querySelectorAll("[aria-describedby]")) {
      for (const id of element.getAttribute("aria-describedby").split(/\\s+/)) {
        const described = document.getElementById(id);
        if (!described || !shown(described)) {
          broken.push(name(element) + " is described by " + id + ", which does not show");
        }
      }
    }
  `),

  // What a phone's keyboard offers for each field, as the platforms choose it from what the
  // engine gives of the field, unset or not: the Enter key, where an unset hint in a form shows
  // Go (Android) or a search's magnifying glass for a search; letters, digits, a space and a
  // minus, which a numeric or a telephone's keypad lacks; and nothing that changes or suggests
  // what a pupil types: no words from before, no capitals, no corrections, no spelling marks,
  // each of which a platform does where the field does not say otherwise.
  "every field's keyboard has an Enter key, a space and a minus, and leaves the typing alone": rule(`
    for (const field of document.querySelectorAll("input, textarea")) {
      const given = (property, attribute) =>
        String(field[property] ?? field.getAttribute(attribute) ?? "").toLowerCase();
      const unset = field.form && field.tagName === "INPUT" ? "go" : "enter";
      const hint = given("enterKeyHint", "enterkeyhint") || unset;
      const keys = given("inputMode", "inputmode") || field.type;
      const kept = {
        "suggests earlier words": given("autocomplete", "autocomplete") !== "off",
        "capitalises": !["off", "none"].includes(given("autocapitalize", "autocapitalize")),
        "corrects": field.getAttribute("autocorrect")?.toLowerCase() !== "off",
        "marks spelling": field.spellcheck !== false,
      };
      if (field.type === "search" || hint !== "enter") {
        broken.push(name(field) + "'s action key is " + (field.type === "search" ? "search" : hint));
      }
      if (keys !== "text") broken.push(name(field) + " has the " + keys + " keyboard");
      for (const [does, yes] of Object.entries(kept)) {
        if (yes) broken.push(name(field) + " " + does);
      }
    }
  `),

  // The caret of every field a pupil types in shows where the next digit goes, at the console's
  // contrast of 7:1 against the field's ground: the text's own colour, or a caret colour of its
  // own that is as plain.
  "every caret shows at the console's contrast": rule(`
    const ground = (element) => {
      for (let at = element; at; at = at.parentElement) {
        const colour = getComputedStyle(at).backgroundColor;
        if (!/^rgba\(.*, 0\)$/.test(colour) && colour !== "transparent") return colour;
      }
      return page;
    };
    const editable = document.querySelectorAll("input, textarea, [contenteditable]:not([contenteditable=false])");
    for (const field of editable) {
      if (!shown(field) || field.readOnly || field.disabled) continue;
      const style = getComputedStyle(field);
      const caret = style.caretColor === "auto" ? style.color : style.caretColor;
      const hidden = caret === "transparent" || /^rgba\(.*, 0\)$/.test(caret);
      if (hidden || contrast(caret, ground(field)) < 7) {
        broken.push(name(field) + "'s caret is " + caret + " on " + ground(field));
      }
    }
  `),

  // High contrast: no element keeps its own colours in forced colours.
  "forced colours are the pupil's": rule(`
    for (const element of [document.documentElement, ...document.body.querySelectorAll("*")]) {
      const adjust = getComputedStyle(element).forcedColorAdjust;
      if (adjust && adjust !== "auto") broken.push(name(element) + " keeps its colours: " + adjust);
    }
  `),

  // At a pause, the log's one Tab stop is the pause's words; at a prompt it has none.
  "the log's Tab stops are the pause's alone": rule(`
    const paused = document.getElementById("riga").hidden;
    const stops = [...document.querySelectorAll("#schermo *")].filter((element) => element.tabIndex >= 0);
    const current = document.querySelector(".esecuzione:last-child .pezzo:last-child");
    const expected = paused && document.getElementById("terminale").hidden === false ? [current] : [];
    if (stops.length !== expected.length || stops.some((stop, i) => stop !== expected[i])) {
      broken.push("the log's Tab stops are " + stops.length + ": " +
        stops.map((stop) => JSON.stringify(stop.textContent.slice(0, 30))).join(", "));
    }
  `),
};

// Every element that can take the focus, focused in turn after a key (a keyboard user's focus),
// shows a ring of at least 2 pixels (WCAG 2.4.7); the focus goes back where it was. Gives what
// breaks the rule.
export const FOCUS_RINGS = rule(`
  const was = document.activeElement;
  was?.blur?.();
  const focusable = [...document.querySelectorAll("a[href], button, input, select, textarea, [tabindex]")]
    .filter((element) => shown(element) && !element.disabled && element.tabIndex >= -1);
  for (const element of focusable) {
    element.focus({ preventScroll: true });
    if (document.activeElement !== element) continue;
    const style = getComputedStyle(element);
    const ring = style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2 &&
      contrast(style.outlineColor, page) >= 3;
    if (!ring && style.boxShadow === "none") broken.push(name(element) + " shows no ring");
  }
  was?.focus?.({ preventScroll: true });
`);

// No focus ring is cut by the window's edge or by a box around it that clips what overflows it:
// the ring of the focus where the page put it lies wholly inside them, and so, from side to side,
// does the ring of every element that can take the focus, focused in turn (whether it is scrolled
// into view above or below is the pupil's doing). The focus goes back where it was. Gives what
// breaks the rule.
export const RINGS_WHOLE = rule(`
  const was = document.activeElement;
  const view = document.documentElement;
  const check = (element, how, sides) => {
    const style = getComputedStyle(element);
    if (style.outlineStyle === "none" || !(parseFloat(style.outlineWidth) > 0)) return;
    const out = parseFloat(style.outlineOffset) + parseFloat(style.outlineWidth);
    const boxes = [["the window", { left: 0, top: 0, right: view.clientWidth, bottom: view.clientHeight }]];
    // The root's and the body's overflow is the window's.
    for (let at = element.parentElement; at && at !== document.body; at = at.parentElement) {
      const clips = getComputedStyle(at);
      if (clips.overflowX === "visible" && clips.overflowY === "visible") continue;
      const { left, top } = at.getBoundingClientRect();
      const inside = { left: left + at.clientLeft, top: top + at.clientTop };
      boxes.push([name(at), { ...inside, right: inside.left + at.clientWidth,
        bottom: inside.top + at.clientHeight }]);
    }
    for (const rect of element.getClientRects()) {
      for (const [what, box] of boxes) {
        const cuts = { left: box.left - (rect.left - out), right: rect.right + out - box.right,
          top: box.top - (rect.top - out), bottom: rect.bottom + out - box.bottom };
        for (const side of sides) {
          if (cuts[side] > 0.5) {
            broken.push(name(element) + "'s ring, " + how + ", is cut on the " + side + " by " +
              what + " by " + cuts[side].toFixed(1) + " px");
          }
        }
      }
    }
  };
  if (was && was !== document.body) check(was, "where the page put the focus", ["left", "right", "top", "bottom"]);
  const focusable = [...document.querySelectorAll("a[href], button, input, select, textarea, [tabindex]")]
    .filter((element) => shown(element) && !element.disabled && element.tabIndex >= -1);
  for (const element of focusable) {
    element.focus({ preventScroll: true });
    if (document.activeElement === element) check(element, "focused", ["left", "right"]);
  }
  was?.focus?.({ preventScroll: true });
`);

// The lengths that the browser's text size must scale, of every element that shows, in CSS
// pixels: a hairline of a pixel or less is left as it is.
export const LENGTHS = `(() => {
  const properties = ["fontSize", "lineHeight", "paddingTop", "paddingRight", "paddingBottom",
    "paddingLeft", "marginTop", "marginBottom", "borderLeftWidth", "borderTopWidth",
    "outlineWidth", "outlineOffset", "minHeight", "minWidth", "maxWidth", "rowGap", "columnGap",
    "borderTopLeftRadius", "width"];
  const lengths = {};
  const all = [document.documentElement, ...document.body.querySelectorAll("*")];
  all.forEach((element, index) => {
    if (element.getClientRects().length === 0) return;
    const style = getComputedStyle(element);
    for (const property of properties) {
      const value = style[property];
      if (!/^[\\d.]+px$/.test(value) || parseFloat(value) <= 1) continue;
      if (property.startsWith("outline") && style.outlineStyle === "none") continue;
      if (property === "width" && !element.matches("input")) continue;
      lengths[index + " " + (element.id || element.className || element.tagName) + " " + property] =
        parseFloat(value);
    }
  });
  return lengths;
})()`;

// How far apart two colours are, channel by channel, as [r, g, b] or [r, g, b, a].
const apart = (one, other) => Math.max(...[0, 1, 2].map((i) => Math.abs(one[i] - other[i])));

// A colour as the page gives it ("rgb(255, 140, 140)"), as [r, g, b].
const channels = (colour) => (colour.match(/[\d.]+/g) ?? []).slice(0, 3).map(Number);

// Rules of the picture, each as what it measures in the page (measure, an expression) and what
// breaks it (broken, a function of the picture, decoded as pngjs gives it, and of the measure).
export const PICTURE_RULES = {
  // Each run is drawn as a block of its own, whatever came before it: an error run's bar runs down
  // beside each of its lines, from its first to its last, and the blank line between two runs is
  // bare, so that two errors in a row read as two. The runs' lines are where their characters
  // are; the bar is the colour of the run's left border, in the middle of its width, left of the
  // run's text by its padding.
  "each run is its own block": {
    measure: `(() => {
      const runs = [...document.querySelectorAll(".esecuzione")].map((run, index) => {
        let top = Infinity;
        let bottom = -Infinity;
        let left = Infinity;
        const walker = document.createTreeWalker(run, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          for (let i = 0; i < node.length; i += 1) {
            if (/\s/.test(node.data[i])) continue;
            const range = document.createRange();
            range.setStart(node, i);
            range.setEnd(node, i + 1);
            // WebKit gives the first character of a line the end of the line before as well.
            const rect = [...range.getClientRects()].pop();
            if (!rect || !rect.width) continue;
            top = Math.min(top, rect.top);
            bottom = Math.max(bottom, rect.bottom);
            left = Math.min(left, rect.left);
          }
        }
        // The bar is the left border of the run, or of the box inside it that draws it.
        const drawn = [run, ...run.querySelectorAll("*")]
          .find((element) => parseFloat(getComputedStyle(element).borderLeftWidth) > 0);
        const bar = run.querySelector(".errore") && getComputedStyle(drawn ?? run);
        return { number: index + 1, top, bottom, bar: bar && { colour: bar.borderLeftColor,
          x: left - parseFloat(bar.paddingLeft) - parseFloat(bar.borderLeftWidth) / 2,
          width: parseFloat(bar.borderLeftWidth) } };
      }).filter((run) => run.top < run.bottom);
      return { width: innerWidth, runs };
    })()`,
    broken(picture, { width, runs }) {
      const scale = picture.width / width;
      const at = (x, y) => {
        const i = (picture.width * y + x) * 4;
        return [...picture.data.subarray(i, i + 4)];
      };
      const rows = (from, to) => {
        const all = [];
        for (let y = Math.max(0, Math.ceil(from * scale)); y < Math.min(picture.height, Math.floor(to * scale)); y += 1) {
          all.push(y);
        }
        return all;
      };
      const bars = runs.filter((run) => run.bar).map((run) => channels(run.bar.colour));
      const broken = [];
      for (const run of runs.filter((each) => each.bar)) {
        if (!(run.bar.width > 0)) {
          broken.push(`error run ${run.number} has no bar`);
          continue;
        }
        const x = Math.round(run.bar.x * scale);
        const bare = rows(run.top, run.bottom).filter((y) => x < 0 || apart(at(x, y), channels(run.bar.colour)) > 40);
        if (bare.length) {
          broken.push(`error run ${run.number}'s bar leaves ${bare.length} of its lines' rows of pixels bare`);
        }
      }
      for (const [one, next] of runs.slice(0, -1).map((run, i) => [run, runs[i + 1]])) {
        const gap = next.top - one.bottom;
        if (gap <= 0) {
          broken.push(`runs ${one.number} and ${next.number} have no blank line between them`);
          continue;
        }
        let barred = 0;
        for (const y of rows(one.bottom + gap / 4, next.top - gap / 4)) {
          for (let x = 0; x < picture.width; x += 1) {
            if (bars.some((bar) => apart(at(x, y), bar) <= 40)) barred += 1;
          }
        }
        if (barred) {
          broken.push(`the blank line between runs ${one.number} and ${next.number} has ${barred} pixels of a bar`);
        }
      }
      return broken;
    },
  },
};

// What breaks each rule of the picture BYTES (a PNG) of the page in TAB, as it is: by the rule.
export async function pictureBroken(tab, bytes) {
  const picture = PNG.sync.read(bytes);
  const broken = {};
  for (const [name, { measure, broken: breaks }] of Object.entries(PICTURE_RULES)) {
    const found = breaks(picture, await tab.evaluate(measure));
    if (found.length) broken[name] = found;
  }
  return broken;
}

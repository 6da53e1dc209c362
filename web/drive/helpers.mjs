// What the engines' drivers share: the bounded waits, the view every engine is opened with, and
// the X display of the engine that has no headless mode of its own.

import { spawn } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";

// The longest a sign that something happened is waited for: it only bounds a hang, so it is long
// enough for a machine whose processors are all busy with other work. RIDUCI_WAIT, in
// milliseconds, sets another: the round of mutants sets a shorter one.
export const WAIT = Number(process.env.RIDUCI_WAIT) || 30_000;

// PROMISE, or an error that names WHAT once TIME has passed.
export async function bounded(promise, what, time = WAIT) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took over ${time} ms`)), time);
  });
  try {
    return await Promise.race([promise, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

// Polls CHECK until it resolves with something true, which it returns; an error that names WHAT
// once TIME has passed. A check that throws counts as not yet, as a page between two documents
// does.
export async function until(check, what, time = WAIT) {
  const deadline = Date.now() + time;
  for (;;) {
    const value = await check().catch(() => false);
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`${what} took over ${time} ms`);
    await sleep(50);
  }
}

// What a test reads of a page or a frame: EVALUATE runs an expression there, and waits poll it.
export function framed(evaluate) {
  return {
    evaluate,
    async waitFor(expression, time = WAIT) {
      const deadline = Date.now() + time;
      while (!(await evaluate(expression))) {
        if (Date.now() > deadline) {
          throw new Error(`waited ${time} ms for ${expression}`);
        }
        await sleep(50);
      }
    },
  };
}

const EVERY_ENGINE_TAKES = ["width", "height", "waitForLoad", "injecting", "persistent"];
const VIEW_CAPABILITIES = { touch: "touch", before: "beforeThePage", javaScript: "javaScriptOff",
  slowdown: "slowdown" };

// The view, with the defaults, once ENGINE is known to honour every part of it: an option it
// cannot honour is refused, not ignored.
export function viewFor(engine, view) {
  for (const option of Object.keys(view)) {
    const capability = VIEW_CAPABILITIES[option];
    if (!EVERY_ENGINE_TAKES.includes(option) && !engine.can[capability]) {
      throw new Error(`${engine.name} cannot open a tab with ${option}`);
    }
  }
  return { width: 1280, height: 800, touch: false, javaScript: true, ...view };
}

// Starts a program and resolves with the line it writes to the given file descriptor.
async function started(command, args, options, descriptor) {
  const child = spawn(command, args, options);
  let written = "";
  for await (const chunk of child.stdio[descriptor]) {
    written += chunk;
    if (written.includes("\n")) break;
  }
  return { child, line: written.trim() };
}

// An Xvfb display of its own, large enough for any window a test opens: its DISPLAY, and
// stop(). Without a window manager, X gives the keys to the window under the pointer: the
// pointer is put in the corner where every window is, so that a small window has the focus too.
// The display keeps it there (-noreset) when its last client leaves.
export async function display() {
  const { child, line: number } = await bounded(
    started("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1200x24", "-nolisten", "tcp", "-noreset"],
      { stdio: ["ignore", "ignore", "ignore", "pipe"] }, 3),
    "starting Xvfb");
  const name = `:${number}`;
  try {
    await bounded(new Promise((resolve, reject) => {
      spawn("xdotool", ["mousemove", "1", "1"], { env: { ...process.env, DISPLAY: name } })
        .on("exit", (code) => (code === 0 ? resolve() : reject(new Error(`xdotool: ${code}`))))
        .on("error", reject);
    }), "putting the pointer in the corner");
  } catch (error) {
    child.kill();
    throw error;
  }
  return { name, stop: () => child.kill() };
}

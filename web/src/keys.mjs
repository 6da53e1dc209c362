// Which key events the page takes as the key the pause waits for: as in a terminal, every key
// that types or does something, and a tap, but not a modifier pressed alone (Shift, or Control
// as a pupil begins Ctrl+C to copy the result).

const MODIFIERS = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "Fn"]);

// Whether EVENT, a keydown or a click (which has no key), is the key.
export function countsAsKey(event) {
  return !MODIFIERS.has(event.key);
}

// Which key events the page takes as the key the pause waits for: as in a terminal, every key
// that types or does something, and a tap; but not a modifier pressed alone (Shift, or Control
// as a pupil begins Ctrl+C to copy the result) nor with Control or Meta held (the copy itself),
// nor a key that reads or moves: with the arrows,
// Page Up and Down, Home, End and Tab a pupil, or the screen reader a pupil listens with, reads
// the result again or goes back over earlier runs before going on.

const NOT_THE_KEY = new Set([
  // Modifiers, the screen readers' own (Insert) among them.
  ...["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock", "Fn", "Insert"],
  // Keys that read or move.
  ...["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "PageUp", "PageDown", "Home", "End"],
  "Tab",
]);

// Whether EVENT, a keydown or a click (which has no key), is the key. A key pressed with Control
// or Meta held is the pupil's, to copy the result (Ctrl+C, Cmd+C), and so is a click that ends a
// selection, whose text SELECTED() gives as it comes: a tap or a click with nothing selected goes
// on. It asks for that text for such a click alone, since reading it lays the page out. An event
// the page has taken already is none: a click on Invio (a tap, or the Enter that clicks it) sends
// the line, and the program may answer it, and pause, before that click has gone its whole way
// up the page.
export function countsAsKey(event, selected = () => "") {
  if (event.defaultPrevented) {
    return false;
  }
  if (event.type === "click") {
    return selected() === "";
  }
  return !NOT_THE_KEY.has(event.key) && !event.ctrlKey && !event.metaKey;
}

// How the page shows one step of a run: what the program wrote in it (replay.mjs's pieces,
// { stream, text } in order) as one span a stream's stretch, each stretch whole, so that a screen
// reader hears a step's words once and in the order they were written. The spans of a run are
// numbered in order, from 1, so that the field can be named by the last one; BEFORE is how many
// the run has already. The page's script shows each step so, and the build writes the first
// run's first words so.

export function spans(pieces, run, before) {
  const stretches = [];
  for (const { stream, text } of pieces) {
    if (!text) {
      continue;
    }
    const last = stretches[stretches.length - 1];
    if (last?.stream === stream) {
      last.text += text;
    } else {
      stretches.push({ stream, text, id: `esecuzione-${run}-${before + stretches.length + 1}` });
    }
  }
  return stretches;
}

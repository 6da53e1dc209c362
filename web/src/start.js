// Runs as soon as the first run's words are parsed, before the page's main script: it shows them
// with the field, which the browser focuses (autofocus) as it first paints them, and marks the
// moment (the bench reads the mark in every engine). With JavaScript off they stay hidden, since
// nothing could answer them. A line sent before the main script runs is held for it in the
// form's data, and the form never leaves the page.
document.getElementById("terminale").hidden = false;
document.getElementById("riga").onsubmit = (event) => {
  event.preventDefault();
  event.target.dataset.inviata = "";
};
performance.mark("riduci:prompt");

// Runs as soon as the first run's words are parsed, before the page's main script: it shows them
// with the field, and marks the moment (the bench reads the mark in every engine). With
// JavaScript off they stay hidden, since nothing could answer them. A line sent before the main
// script runs is held for it in the form's data, and the form never leaves the page.
document.getElementById("terminale").hidden = false;
// The browser focuses the field (autofocus) as it first paints it; but a page that arrives in
// pieces may have been painted while the field was still hidden, and the focus spent on nothing.
if (!document.activeElement || document.activeElement === document.body) {
  document.getElementById("termini").focus();
}
document.getElementById("riga").onsubmit = (event) => {
  event.preventDefault();
  event.target.dataset.inviata = "";
};
performance.mark("riduci:prompt");

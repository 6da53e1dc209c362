// The program's own texts as the page's tests expect them, written here once for all of them,
// apart from the program's, so that a change to a text in the program fails them.

export const PROMPT = "Assegna una frazione: (num den)  ";
export const RESULT = "La frazione ridotta risulta: ";
export const PAUSE = "Premere un tasto per continuare . . . ";
// An error's second line, after a mistyped or missing term: what to type.
export const WHAT_TO_TYPE = "Scrivi due numeri interi separati da uno spazio, per esempio 12 18.";

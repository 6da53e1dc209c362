"""The program's own texts as the Python tests expect them, written here once for all of them,
apart from the program's, so that a change to a text in the program fails them."""

PROMPT = "Assegna una frazione: (num den)  "
RESULT = "La frazione ridotta risulta: "
PAUSE = "Premere un tasto per continuare . . . "
# An error's second line, what to type: after a mistyped or missing term, and after a number out
# of range.
WHAT_TO_TYPE = "Scrivi due numeri interi separati da uno spazio, per esempio 12 18."
RANGE_TO_TYPE = "Scrivi numeri interi da -2147483648 a 2147483647, per esempio 12 18."
# How an error for a term that the input ended without begins.
MISSING = "Errore: manca il "

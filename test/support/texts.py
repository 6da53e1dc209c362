"""The program's own texts as the Python tests expect them, written here once for all of them,
apart from the program's, so that a change to a text in the program fails them."""

PROMPT = "Assegna una frazione: (num den)  "
RESULT = "La frazione ridotta risulta: "
PAUSE = "Premere un tasto per continuare . . . "

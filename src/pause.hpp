#pragma once

#include <string_view>

#include "io.hpp"

namespace riduci {

// What the program's own pause shows, where there is no command interpreter's PAUSE: the words of
// the Italian Windows console. It is a function, not a constant object: the compiler may keep such
// an object in memory, and a position-independent program then has to relocate it, in a section of
// its own. The dialogue's texts are constants inside its functions for the same reason.
constexpr std::string_view pause_text() { return "Premere un tasto per continuare . . . "; }

// Keeps the console open until the user has read the result: waits for a key, then returns. It
// shows its text on OUT, the program's standard output. Whether that could be written changes
// nothing: the run's status is decided by then.
void wait_for_user(writer& out);

}  // namespace riduci

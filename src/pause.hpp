#pragma once

#include <string_view>

#include "io.hpp"

namespace riduci {

// What the program's own pause shows, where no command interpreter's PAUSE does: the words of
// the Italian Windows console. A function rather than a constant object, which the compiler may
// keep in memory, and which a position-independent program then has to relocate, in a section of
// its own; so are the dialogue's texts constants of its functions.
constexpr std::string_view pause_text() { return "Premere un tasto per continuare . . . "; }

// Keeps the console open until the user has read the result: waits for a key, then returns.
// What the pause shows, it shows on OUT, the program's standard output; whether that could be
// written changes nothing, since the run's status is decided by then.
void wait_for_user(writer& out);

}  // namespace riduci

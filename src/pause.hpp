#pragma once

#include <string_view>

namespace riduci {

// What the program's own pause shows, where no command interpreter's PAUSE does: the words of
// the Italian Windows console.
inline constexpr std::string_view pause_text = "Premere un tasto per continuare . . . ";

// Keeps the console open until the user has read the result: waits for a key, then returns.
void wait_for_user();

}  // namespace riduci

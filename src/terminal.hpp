#pragma once

#include "dialogue.hpp"

namespace riduci {

// Where the dialogue's input is typed: at the terminal that also shows its output and its errors,
// or anywhere else (a pipe, a file, a console that ends each input on a line of its own).
input_source where_input_is_typed();

}  // namespace riduci

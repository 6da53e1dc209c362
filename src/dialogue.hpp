#pragma once

#include "io.hpp"

namespace riduci {

// Where the input is typed. A terminal echoes it, and leaves the echo's line open when the input
// ends there (Ctrl-D after some text, or at the prompt).
enum class input_source { stream, terminal };

// One run of the dialogue: prompts on out, reads a fraction from in and writes it in lowest terms.
// A term that cannot be read, or a result line that cannot be written, is reported on err instead.
// From a terminal, what is written after the input ended on an open line starts a line of its own.
// Returns the exit status: 0 when the result line was written, 1 otherwise.
int dialogue(reader& in, writer& out, writer& err, input_source source = input_source::stream);

}  // namespace riduci

#pragma once

#include <iosfwd>

namespace riduci {

// One run of the dialogue: prompts on out, reads a fraction from in and writes it in lowest terms.
// A term that cannot be read, or a result line that cannot be written, is reported on err instead.
// Returns the exit status: 0 when the result line was written, 1 otherwise.
int dialogue(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace riduci

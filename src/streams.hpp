#pragma once

#include <istream>
#include <ostream>

#include "io.hpp"

namespace riduci {

// A reader of a C++ input stream: the end of the input is the stream's end of file, a failed read
// its bad state. IN must outlive it.
reader reader_of(std::istream& in);

// A writer to a C++ output stream. The stream's state reports a failed write or flush. OUT must
// outlive it.
writer writer_of(std::ostream& out);

}  // namespace riduci

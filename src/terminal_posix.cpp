// A terminal in its usual line mode sends a line only at Enter or Ctrl-D. After Ctrl-D, what was
// typed comes without a line break, and the cursor stays after its echo.

#include <unistd.h>

#include "terminal.hpp"

namespace riduci {

input_source where_input_is_typed() {
  const bool terminal =
      isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && isatty(STDERR_FILENO) == 1;
  return terminal ? input_source::terminal : input_source::stream;
}

}  // namespace riduci

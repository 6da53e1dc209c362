// A Windows console ends its input with Ctrl+Z and Enter, whose echo closes the line; the page's
// input never ends. So the dialogue never has an open line to close here.

#include "terminal.hpp"

namespace riduci {

input_source where_input_is_typed() { return input_source::stream; }

}  // namespace riduci

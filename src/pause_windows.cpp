// On Windows the command interpreter's own PAUSE shows its prompt in the user's language and
// waits for a key.

#include <cstdlib>

#include "pause.hpp"

namespace riduci {

void wait_for_user(writer& /*out*/) {
  // Whatever PAUSE returns, the program is done with the console.
  static_cast<void>(std::system("PAUSE"));
}

}  // namespace riduci

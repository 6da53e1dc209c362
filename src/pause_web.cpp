// In the page the program shows the pause's text as it does in a terminal, and the page waits
// for a key or a tap. The wait is the page's: an import that the page's glue turns into a
// promise, so that the module sleeps until it is kept rather than blocking the browser.

#include <iostream>

#include "pause.hpp"

// Returns when the user has pressed a key or tapped the page.
extern "C" __attribute__((import_module("riduci"), import_name("wait_for_key"))) void
riduci_wait_for_key();

namespace riduci {

void wait_for_user() {
  std::cout << pause_text << std::flush;
  riduci_wait_for_key();
  std::cout << std::endl;
}

}  // namespace riduci

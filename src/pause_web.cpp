// In the page the program shows the pause's text as in a terminal, and the page waits for a key or
// a tap. The wait is the page's, through an import. Before the key has come, the import stops the
// module there. Once it has come, the page runs the module again on the same input, the import
// returns, and the run goes on. The module is never suspended, and never blocks the browser.

#include "pause.hpp"

// Returns when the user has pressed a key or tapped the page.
extern "C" __attribute__((import_module("riduci"), import_name("wait_for_key"))) void
riduci_wait_for_key();

namespace riduci {

void wait_for_user(writer& out) {
  out.write(pause_text());
  out.flush();
  riduci_wait_for_key();
  out.write("\n");
  out.flush();
}

}  // namespace riduci

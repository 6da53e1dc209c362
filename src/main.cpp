#include "dialogue.hpp"
#include "io.hpp"
#include "pause.hpp"
#include "terminal.hpp"

// Command-line arguments are ignored: the fraction is always asked for.
int main() {
  riduci::standard_io io = riduci::open_standard_io();
  const int status = riduci::dialogue(io.in, io.out, io.err, riduci::where_input_is_typed());
  riduci::wait_for_user(io.out);
  return status;
}

#include <iostream>

#include "dialogue.hpp"
#include "pause.hpp"
#include "terminal.hpp"

// Command-line arguments are ignored: the fraction is always asked for.
int main() {
  // Without stdio sync, a read error sets badbit instead of looking like the end of the input, so
  // that it is reported as such rather than as a missing term.
  std::ios::sync_with_stdio(false);
  const int status =
      riduci::dialogue(std::cin, std::cout, std::cerr, riduci::where_input_is_typed());
  riduci::wait_for_user();
  return status;
}

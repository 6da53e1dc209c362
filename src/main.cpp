#include <iostream>

#include "dialogue.hpp"
#include "pause.hpp"

// Command-line arguments are ignored: the fraction is always asked for.
int main() {
  // Unsynchronised, the standard streams tell a failed read (bad) from the end of the input, so
  // that a read error is reported as such rather than as a missing term.
  std::ios::sync_with_stdio(false);
  const int status = riduci::dialogue(std::cin, std::cout, std::cerr);
  riduci::wait_for_user();
  return status;
}

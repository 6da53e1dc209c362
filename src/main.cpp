#include <iostream>

#include "dialogue.hpp"
#include "pause.hpp"

// Command-line arguments are ignored: the fraction is always asked for.
int main() {
  const int status = riduci::dialogue(std::cin, std::cout, std::cerr);
  riduci::wait_for_user();
  return status;
}

#pragma once

#include "term.hpp"

namespace riduci {

// Brings num/den to lowest terms in place by dividing out their common primes, smallest first.
// Each term keeps its own sign, and a pair with a zero term is left exactly as it is.
void reduce(term& num, term& den);

}  // namespace riduci

#pragma once

#include <cstdint>

#include "term.hpp"

namespace riduci {

// True when b divides a exactly; b must be positive. A negative multiple counts like a positive
// one.
bool divides(term a, term b);

// True when n is prime. Numbers below 2 are not.
bool is_prime(term n);

// The smallest prime greater than a; 2 for every a below 2. The result is wider than a term
// because the prime after 2147483647, the largest a term can hold, does not fit one.
std::int64_t next_prime(term a);

}  // namespace riduci

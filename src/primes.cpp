// Primality by trial division: a composite n has a factor no larger than its square root, so
// the candidates stop there, which costs at most about 46000 remainders for any 32-bit n.
// next_prime tries each integer above its argument in turn.

#include "primes.hpp"

#include <algorithm>

namespace riduci {

namespace {

// Wide enough for every candidate next_prime can reach from a term.
bool is_prime_wide(std::int64_t n) {
  if (n < 2) {
    return false;
  }
  for (std::int64_t i = 2; i * i <= n; ++i) {
    if (n % i == 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool divides(term a, term b) { return a % b == 0; }

bool is_prime(term n) { return is_prime_wide(n); }

std::int64_t next_prime(term a) {
  std::int64_t candidate = std::max(std::int64_t{a} + 1, std::int64_t{2});
  while (!is_prime_wide(candidate)) {
    ++candidate;
  }
  return candidate;
}

}  // namespace riduci

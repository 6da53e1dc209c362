// The reduction tries the primes 2, 3, 5, 7, ... in turn as divisors and divides both terms by
// each one that divides both, trying it again at once so that repeated factors come out one at a
// time.
//
// Only the factor the two magnitudes share, their gcd, can still be divided out, and it shrinks
// with every division. Once the divisor's square passes what is left of it, no prime up to its
// square root divides it, so it is either 1 or itself the last common prime. The divisor thus
// never climbs past the square root of the shared factor (46341 for 32-bit terms), and a pair
// that shares nothing is done after the gcd. Walking the divisor all the way to the smaller
// magnitude, as a plain transcription of the method would, gives the same result but takes days
// for two large coprime terms.
//
// Magnitudes are 64-bit: the magnitude of -2147483648 does not fit a term.

#include "reduce.hpp"

#include <cstdint>
#include <numeric>

#include "primes.hpp"

namespace riduci {

namespace {

using magnitude = std::int64_t;

magnitude magnitude_of(term t) { return t < 0 ? -magnitude{t} : magnitude{t}; }

}  // namespace

void reduce(term& num, term& den) {
  if (num == 0 || den == 0) {
    return;
  }
  magnitude shared = std::gcd(magnitude_of(num), magnitude_of(den));
  term divisor = 2;
  while (magnitude{divisor} * divisor <= shared) {
    if (divides(num, divisor) && divides(den, divisor)) {
      num /= divisor;
      den /= divisor;
      shared /= divisor;
    } else {
      // The loop condition keeps the divisor below 46341, so the next prime fits a term.
      divisor = static_cast<term>(next_prime(divisor));
    }
  }
  if (shared > 1) {
    // A prime, and no prime is 2147483648, so it fits a term.
    const auto last = static_cast<term>(shared);
    num /= last;
    den /= last;
  }
}

}  // namespace riduci

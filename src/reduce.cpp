// The reduction tries the primes 2, 3, 5, 7, ... in turn as divisors and divides both terms by
// each one that divides both, trying it again at once so that repeated factors come out one at a
// time.
//
// Only the factor the two magnitudes share, their gcd, can still be divided out, and it shrinks
// with every division. Once the divisor's square passes what is left of it, no prime up to its
// square root divides it, so it is either 1 or itself the last common prime. So the divisor never
// climbs past the square root of the shared factor (46341 for 32-bit terms), and a pair that shares
// nothing is done after the gcd. Walking the divisor up to the smaller magnitude, as a plain
// transcription of the method would, gives the same result, but takes days for two large terms with
// no common factor.
//
// Magnitudes are unsigned 32-bit: the magnitude of -2147483648 fits one, though not a term.

#include "reduce.hpp"

#include "gcd.hpp"
#include "primes.hpp"
#include "steps.hpp"

namespace riduci {

namespace {

magnitude magnitude_of(term t) {
  const auto bits = static_cast<magnitude>(t);
  return t < 0 ? 0U - bits : bits;
}

}  // namespace

void reduce(term& num, term& den) {
  if (num == 0 || den == 0) {
    return;
  }
  magnitude shared = binary_gcd(magnitude_of(num), magnitude_of(den));
  prime_walk divisors;
  // The divisor stays below 46341, so its square fits a magnitude, and the walk has a prime after
  // it.
  for (term divisor = 2;
       static_cast<magnitude>(divisor) * static_cast<magnitude>(divisor) <= shared;
       divisor = divisors.prime()) {
    count_step();
    if (divides(num, divisor) && divides(den, divisor)) {
      num /= divisor;
      den /= divisor;
      shared /= static_cast<magnitude>(divisor);
    } else {
      divisors.step();
    }
  }
  // What is left is 1 or the last common prime, and no prime is 2147483648, so it fits a term.
  // Dividing by 1 is cheaper than a branch that random pairs would make unpredictable.
  const auto last = static_cast<term>(shared);
  num /= last;
  den /= last;
}

}  // namespace riduci

// Below 46349 the next prime is looked up in a table that the compiler computes once with a
// sieve of Eratosthenes: for every odd number, the smallest odd prime above it. Stepping a
// divisor from one prime to the next is then a single load, instead of a primality test of
// every candidate in between.
//
// Primality follows from the table too. Below 46349 an odd n is prime when it is the odd prime
// after n - 2. Above it, n is trial-divided by the primes up to its square root, stepped through
// the table; 46349 squared passes every number next_prime can reach from a term (the largest is
// 2147483659, the prime after 2147483647), so at most 4792 remainders are needed.

#include "primes.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

#include "steps.hpp"

namespace riduci {

namespace {

constexpr term largest_tabled_prime = 46349;
static_assert(std::int64_t{largest_tabled_prime} * largest_tabled_prime > 2147483659);

// Entry k is the smallest odd prime above the odd number 2k + 1.
constexpr auto next_odd_prime_above = [] {
  constexpr std::size_t limit = largest_tabled_prime + 1;
  std::array<bool, limit> composite{};
  composite[1] = true;
  for (std::size_t p = 3; p * p < limit; p += 2) {
    if (!composite.at(p)) {
      for (std::size_t multiple = p * p; multiple < limit; multiple += 2 * p) {
        composite.at(multiple) = true;
      }
    }
  }
  std::array<std::uint16_t, limit / 2> next{};
  std::uint16_t next_odd_prime = largest_tabled_prime;
  for (std::size_t k = next.size(); k-- > 0;) {
    next.at(k) = next_odd_prime;
    if (!composite.at(2 * k + 1)) {
      next_odd_prime = static_cast<std::uint16_t>(2 * k + 1);
    }
  }
  return next;
}();

// next_prime for 2 <= a < largest_tabled_prime: the smallest odd prime above the largest odd
// number not above a, which is 2k + 1 for the k below (for a = 2, that odd prime is 3).
term tabled_next_prime(term a) {
  return next_odd_prime_above[static_cast<std::uint32_t>(a - 1) / 2];
}

// Wide enough for every candidate next_prime can reach from a term.
bool is_prime_wide(std::int64_t n) {
  if (n <= largest_tabled_prime) {
    return n == 2 || (n > 2 && n % 2 == 1 && tabled_next_prime(static_cast<term>(n - 1)) == n);
  }
  for (term p = 2; std::int64_t{p} * p <= n; p = tabled_next_prime(p)) {
    count_step();
    if (n % p == 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool divides(term a, term b) { return a % b == 0; }

bool is_prime(term n) { return is_prime_wide(n); }

std::int64_t next_prime(term a) {
  if (a < 2) {
    return 2;
  }
  if (a < largest_tabled_prime) {
    return tabled_next_prime(a);
  }
  std::int64_t candidate = std::int64_t{a} + 1;
  while (!is_prime_wide(candidate)) {
    count_step();
    ++candidate;
  }
  return candidate;
}

}  // namespace riduci

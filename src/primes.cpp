// Below 46349 the next prime is looked up in a table, which the compiler computes once with a sieve
// of Eratosthenes. It has one bit for every odd number, set when the number is prime: 2.9 KB, where
// a table of each odd number's next prime took 46 KB of the page's module. The next prime is the
// next set bit, with no primality test of the numbers in between. No gap between these primes (72
// at most) puts it past the next 64-bit word. The reduction walks the bits themselves (prime_walk),
// so each step to the next prime costs a few instructions.
//
// Primality follows from the table too. Below 46349, an odd n is prime when it is the odd prime
// after n - 2. Above, n is divided by the primes up to its square root, stepped through the table.
// 46349 squared passes every number next_prime can reach from a term (the largest is 2147483659,
// the prime after 2147483647), so at most 4792 remainders are needed.

#include "primes.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "steps.hpp"

namespace riduci {

namespace {

constexpr term largest_tabled_prime = 46349;
static_assert(std::int64_t{largest_tabled_prime} * largest_tabled_prime > 2147483659);

// Bit k of the table, in word k / 64, is set when the odd number 2k + 1 is prime.
constexpr std::size_t tabled_odd_numbers = (largest_tabled_prime + 1) / 2;
constexpr auto odd_primes = [] {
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
  std::array<std::uint64_t, (tabled_odd_numbers + 63) / 64> bits{};
  for (std::size_t k = 0; k < tabled_odd_numbers; ++k) {
    if (!composite.at(2 * k + 1)) {
      bits.at(k / 64) |= std::uint64_t{1} << (k % 64);
    }
  }
  return bits;
}();

// next_prime for 2 <= a < largest_tabled_prime: the first odd prime above a, which is 2k + 1 for
// the first bit k set from (a + 1) / 2 on. The largest tabled prime's bit is the last set, so the
// scan always ends on one.
term tabled_next_prime(term a) {
  const auto k = static_cast<std::size_t>(a + 1) / 2;
  std::size_t word = k / 64;
  std::uint64_t above = odd_primes[word] & (~std::uint64_t{0} << (k % 64));
  while (above == 0) {
    above = odd_primes[++word];
  }
  return static_cast<term>(2 * (word * 64 + static_cast<std::size_t>(std::countr_zero(above))) + 1);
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

void prime_walk::step() {
  while (unvisited_ == 0) {
    unvisited_ = odd_primes[++word_];
  }
  prime_ = static_cast<term>(
      2 * (word_ * 64 + static_cast<std::size_t>(std::countr_zero(unvisited_))) + 1);
  unvisited_ &= unvisited_ - 1;
}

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

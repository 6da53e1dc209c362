// The reduction's work, counted rather than timed. This test builds the reduction's sources again
// with RIDUCI_COUNT_STEPS, so that each round of their loops (the gcd's, the divisor's, the search
// for the next prime) calls count_step below. The method bounds the rounds every pair needs; a
// slower method shows as more rounds for the same pair, on any machine and at any load.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "reduce.hpp"
#include "sieve.hpp"
#include "steps.hpp"

namespace riduci {
namespace {

// Thrown at the first round past the budget, so that a reduction made millions of times slower
// fails at once instead of running for hours.
struct budget_spent {};

std::int64_t rounds_taken = 0;
std::int64_t rounds_allowed = 0;

}  // namespace

void count_step() {
  if (++rounds_taken > rounds_allowed) {
    throw budget_spent{};
  }
}

namespace {

constexpr term term_min = std::numeric_limits<term>::min();
constexpr term term_max = std::numeric_limits<term>::max();

using fraction = std::pair<term, term>;

// Every prime whose square is at most 2^31, enough to factor any gcd of two terms, and how many
// primes there are up to each number below that square root.
struct primes_below_46341 {
  std::vector<std::int64_t> primes;
  std::vector<std::int64_t> count_up_to;
};

const primes_below_46341& small_primes() {
  static const primes_below_46341 found = [] {
    const std::vector<bool> prime = reference::sieve(46340);
    primes_below_46341 table;
    for (std::size_t n = 0; n < prime.size(); ++n) {
      if (prime[n]) {
        table.primes.push_back(static_cast<std::int64_t>(n));
      }
      table.count_up_to.push_back(static_cast<std::int64_t>(table.primes.size()));
    }
    return table;
  }();
  return found;
}

std::int64_t magnitude_of(term t) { return t < 0 ? -std::int64_t{t} : t; }

// The rounds the method needs for a pair, at most. The gcd of the magnitudes takes at most one
// round for each bit of the two, since each round halves their product at least. Then one division
// for each prime factor the terms share, and one failed trial for each prime the divisor passes:
// it climbs to the second largest shared prime factor, or to the square root of the largest,
// whichever is more.
std::int64_t method_rounds(term num, term den) {
  const std::int64_t a = magnitude_of(num);
  const std::int64_t b = magnitude_of(den);
  if (a == 0 || b == 0) {
    return 0;
  }
  std::int64_t rest = std::gcd(a, b);
  std::int64_t factors = 0;
  std::int64_t largest = 1;
  std::int64_t second_largest = 1;
  const auto take = [&](std::int64_t factor) {
    ++factors;
    second_largest = largest;
    largest = factor;
  };
  for (const std::int64_t p : small_primes().primes) {
    if (p * p > rest) {
      break;
    }
    for (; rest % p == 0; rest /= p) {
      take(p);
    }
  }
  if (rest > 1) {
    take(rest);
  }
  const auto square_root = static_cast<std::int64_t>(std::sqrt(static_cast<double>(largest)));
  const std::int64_t climb = std::max(second_largest, square_root);
  const auto bits = [](std::int64_t m) {
    return static_cast<std::int64_t>(std::bit_width(static_cast<std::uint64_t>(m)));
  };
  const std::int64_t gcd_rounds = bits(a) + bits(b);
  return gcd_rounds + factors + small_primes().count_up_to.at(static_cast<std::size_t>(climb));
}

// The pairs at the edges of the method: terms near the limits and the most negative one, large
// shared primes, shared products of two primes near the square root of 2^31, powers of two;
// paired with each other, and with their neighbours and small terms.
std::vector<fraction> pairs_at_the_edges() {
  const term edges[] = {term_min,
                        term_min + 1,
                        -2147483629,
                        -46327 * 46337,
                        -1073741824,
                        -46337,
                        -2,
                        -1,
                        1,
                        2,
                        3,
                        12,
                        46337,
                        46349,
                        46337 * 46337,
                        46327 * 46337,
                        1000000007,
                        2000000014,
                        1073741824,
                        2147483629,
                        term_max - 1,
                        term_max};
  std::vector<fraction> pairs;
  for (const term num : edges) {
    for (const term den : edges) {
      pairs.emplace_back(num, den);
    }
  }
  return pairs;
}

// Random pairs over the whole range, and pairs built around a shared factor of random size (random
// pairs rarely share more than a small one).
std::vector<fraction> random_pairs() {
  std::mt19937 random(46337);
  std::uniform_int_distribution<term> any_term(term_min, term_max);
  std::uniform_int_distribution<int> bits(0, 30);
  std::vector<fraction> pairs;
  for (int i = 0; i < 20000; ++i) {
    pairs.emplace_back(any_term(random), any_term(random));
    const std::int64_t factor =
        std::uniform_int_distribution<std::int64_t>(1, std::int64_t{1} << bits(random))(random);
    std::uniform_int_distribution<std::int64_t> cofactor(-(std::int64_t{1} << 31) / factor,
                                                         term_max / factor);
    pairs.emplace_back(static_cast<term>(factor * cofactor(random)),
                       static_cast<term>(factor * cofactor(random)));
  }
  return pairs;
}

// Twice the method's rounds: room for a different but equally quick way to do the same, and none
// for a method ten times slower on any pair.
void expect_within_twice_the_method(const std::vector<fraction>& pairs) {
  for (const auto& [num, den] : pairs) {
    rounds_taken = 0;
    rounds_allowed = 2 * method_rounds(num, den);
    term reduced_num = num;
    term reduced_den = den;
    ASSERT_NO_THROW(reduce(reduced_num, reduced_den))
        << num << " over " << den << " takes more than " << rounds_allowed << " rounds";
  }
}

TEST(ReductionSteps, NoPairAtTheEdgesTakesMoreThanTwiceTheMethodsRounds) {
  expect_within_twice_the_method(pairs_at_the_edges());
}

TEST(ReductionSteps, NoRandomPairTakesMoreThanTwiceTheMethodsRounds) {
  expect_within_twice_the_method(random_pairs());
}

}  // namespace
}  // namespace riduci

/*
 * Checks the divisibility test, the primality test and both ways of stepping to the next prime.
 * Tables of chosen inputs pin down signs, small numbers and the ends of the term range. Longer
 * sweeps then compare the answers with a sieve computed separately, so an error in the tested
 * arithmetic is not repeated in the expected values.
 */
#include "primes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "sieve.hpp"

namespace riduci {
namespace {

constexpr term term_min = std::numeric_limits<term>::min();
constexpr term term_max = std::numeric_limits<term>::max();

using reference::sieve;

TEST(Divides, CountsNegativeMultiplesAndStaysDefinedAtTheLimits) {
  struct {
    term a, b;
    bool expected;
  } const cases[] = {
      {12, 3, true},        {-6, 3, true},
      {7, 2, false},        {-7, 2, false},
      {0, 5, true},         {1, 2, false},
      {term_min, 2, true},  {term_min, 3, false},
      {term_min, 1, true},  {term_max, term_max, true},
      {term_max, 2, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(divides(c.a, c.b), c.expected) << c.a << " by " << c.b;
  }
}

// The last two composites have no factor below 46327, since 2146654199 is 46327 * 46337, so a
// trial division that stops too early would call them prime.
TEST(IsPrime, AnswersTheEdgeCasesAndNothingBelowTwoIsPrime) {
  struct {
    term n;
    bool expected;
  } const cases[] = {
      {2, true},           {3, true},
      {4, false},          {9, false},
      {25, false},         {49, false},
      {1, false},          {0, false},
      {-1, false},         {-7, false},
      {term_min, false},   {term_max, true},
      {2147483646, false}, {46327 * 46327, false},
      {2146654199, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_prime(c.n), c.expected) << c.n;
  }
}

TEST(IsPrime, AgreesWithASieveUpToOneHundredThousand) {
  constexpr term limit = 100000;
  const std::vector<bool> prime = sieve(limit);
  for (term n = -10; n <= limit; ++n) {
    // The test on n comes first because a negative n cast to an index would fall far outside the
    // sieve.
    EXPECT_EQ(is_prime(n), n >= 0 && prime[static_cast<std::size_t>(n)]) << n;
  }
}

TEST(NextPrime, AnswersTheEdgeCasesAndStartsAtTwoBelowTwo) {
  struct {
    term a;
    // Wider than a term, because the last row expects 2147483659.
    std::int64_t expected;
  } const cases[] = {
      {2, 3},
      {3, 5},
      {7, 11},
      {13, 17},
      {23, 29},
      {1, 2},
      {0, 2},
      {-5, 2},
      {term_min, 2},
      {4, 5},
      {46337, 46349},
      // Either side of where stepping by table gives way to trial division.
      {46348, 46349},
      {46349, 46351},
      {2147483629, 2147483647},
      {2147483646, 2147483647},
      // The prime after the largest term does not fit a term, and must not wrap around.
      {term_max, 2147483659},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(next_prime(c.a), c.expected) << c.a;
  }
}

TEST(NextPrime, StepsThroughEveryPrimeInOrderUpToOneHundredThousand) {
  constexpr term limit = 100000;
  const std::vector<bool> prime = sieve(limit);
  std::int64_t stepped = 2;
  for (term n = 3; n <= limit; ++n) {
    if (prime[static_cast<std::size_t>(n)]) {
      stepped = next_prime(static_cast<term>(stepped));
      // Stops at the first mismatch, since each step starts from the previous answer: from 3 the
      // next must be 5, and 4 is skipped by the sieve.
      ASSERT_EQ(stepped, n);
    }
  }
}

TEST(PrimeWalk, StepsThroughEveryPrimeInOrderUpToTheLargestTabledOne) {
  // The first prime whose square exceeds the largest term; the loop ends there, so the walk is
  // never stepped past it.
  constexpr term largest = 46349;
  const std::vector<bool> prime = sieve(largest);
  prime_walk walk;
  ASSERT_EQ(walk.prime(), 2);
  for (term n = 3; n <= largest; ++n) {
    if (prime[static_cast<std::size_t>(n)]) {
      walk.step();
      ASSERT_EQ(walk.prime(), n);
    }
  }
}

}  // namespace
}  // namespace riduci

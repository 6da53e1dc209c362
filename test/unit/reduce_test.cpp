/*
 * Checks in-place reduction of a pair of 32-bit terms to lowest terms, where each term keeps its
 * own sign and a pair containing zero stays as it was. Fixed tables pin down chosen results,
 * including those at the type's limits. The other tests compare against two independent
 * references: a naive loop for small pairs, and a gcd oracle for random pairs over the full range.
 * Both routes go through one by-value wrapper, so the input is still intact when a failure is
 * printed.
 */
#include "reduce.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <utility>

#include "naive_reduce.hpp"
#include "oracle.hpp"

namespace riduci {
namespace {

constexpr term term_min = std::numeric_limits<term>::min();
constexpr term term_max = std::numeric_limits<term>::max();

using fraction = std::pair<term, term>;

fraction reduced(fraction f) {
  reduce(f.first, f.second);
  return f;
}

struct reduction_case {
  fraction typed;
  fraction expected;
};

TEST(Reduce, GivesTheDocumentedResults) {
  const reduction_case cases[] = {
      {{12, 18}, {2, 3}},  {{8, 4}, {2, 1}},   {{9, 6}, {3, 2}},     {{35, 49}, {5, 7}},
      {{100, 75}, {4, 3}}, {{17, 17}, {1, 1}}, {{1, 5}, {1, 5}},     {{5, 1}, {5, 1}},
      {{-4, 6}, {-2, 3}},  {{4, -6}, {2, -3}}, {{-4, -6}, {-2, -3}}, {{-3, -3}, {-1, -1}},
      {{8, -4}, {2, -1}},  {{0, 7}, {0, 7}},   {{7, 0}, {7, 0}},     {{0, 0}, {0, 0}},
      {{6, 3}, {2, 1}},    {{-8, 4}, {-2, 1}}, {{7, -1}, {7, -1}},   {{0, -5}, {0, -5}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reduced(c.typed), c.expected) << c.typed.first << " over " << c.typed.second;
  }
}

TEST(Reduce, HandlesMagnitudesAtTheThirtyTwoBitLimits) {
  // The magnitude of term_min, 2^31, has no positive counterpart in term, so negating it would
  // overflow. Near the square root, 46327 * 46337 = 2146654199 still fits.
  const reduction_case cases[] = {
      {{term_min, 2}, {-1073741824, 1}},
      {{term_min, term_min}, {-1, -1}},
      {{term_min, -2}, {-1073741824, -1}},
      {{term_min, 1073741824}, {-2, 1}},
      {{term_min, term_max}, {term_min, term_max}},
      {{term_max, term_min}, {term_max, term_min}},
      {{term_min, 0}, {term_min, 0}},
      {{0, term_min}, {0, term_min}},
      {{term_min, 3}, {term_min, 3}},
      {{term_max, term_max}, {1, 1}},
      {{-term_max, term_max}, {-1, 1}},
      {{term_max, 2147483646}, {term_max, 2147483646}},
      {{2147483646, term_max}, {2147483646, term_max}},
      // Large common primes, and a common factor made of two primes near the square root.
      {{1000000007, 2000000014}, {1, 2}},
      {{2146654199, 2146654199}, {1, 1}},
      {{2146654199, 46327}, {46337, 1}},
      {{46327 * 46327, -46327}, {46327, -1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reduced(c.typed), c.expected) << c.typed.first << " over " << c.typed.second;
  }
}

TEST(Reduce, MatchesTheLiteralLoopForEverySmallPair) {
  // Covers 601 * 601 pairs, with zeros and all sign combinations among them.
  constexpr term limit = 300;
  for (term num = -limit; num <= limit; ++num) {
    for (term den = -limit; den <= limit; ++den) {
      fraction expected{num, den};
      reference::naive_reduce(expected.first, expected.second);
      ASSERT_EQ(reduced({num, den}), expected) << num << " over " << den;
    }
  }
}

TEST(Reduce, MatchesTheGcdOracleOverTheWholeRange) {
  std::mt19937 random(20261216);
  std::uniform_int_distribution<term> any_term(term_min, term_max);
  for (int i = 0; i < 200000; ++i) {
    const fraction typed{any_term(random), any_term(random)};
    ASSERT_EQ(reduced(typed), reference::lowest_terms(typed.first, typed.second))
        << typed.first << " over " << typed.second;
  }
}

// Random pairs rarely share more than a small factor, so these are built around one: a shared
// factor of random size, times two random cofactors that keep the terms within range.
TEST(Reduce, MatchesTheGcdOracleWhenTheTermsShareALargeFactor) {
  std::mt19937 random(46341);
  std::uniform_int_distribution<int> bits(0, 30);
  for (int i = 0; i < 20000; ++i) {
    // Drawing the exponent first spreads factors across sizes; a single uniform draw up to 2^30
    // would nearly always be large.
    const std::int64_t factor =
        std::uniform_int_distribution<std::int64_t>(1, std::int64_t{1} << bits(random))(random);
    // Division truncates toward zero, so the products stay in range: factor 3 allows cofactors of
    // ±715827882, giving at most ±2147483646. The 64-bit type is needed to hold 2^31 before it is
    // negated.
    std::uniform_int_distribution<std::int64_t> cofactor(-(std::int64_t{1} << 31) / factor,
                                                         term_max / factor);
    // The cofactors may be zero or share a further factor, so the expected pair comes from the
    // oracle, not from the cofactors.
    const fraction typed{static_cast<term>(factor * cofactor(random)),
                         static_cast<term>(factor * cofactor(random))};
    ASSERT_EQ(reduced(typed), reference::lowest_terms(typed.first, typed.second))
        << typed.first << " over " << typed.second;
  }
}

}  // namespace
}  // namespace riduci

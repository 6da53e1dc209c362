/*
 * Checks binary_gcd against std::gcd, first on every ordered pair of chosen boundary values, then
 * on random pairs from a fixed seed. Zero is left out of both, as reduce returns before calling
 * binary_gcd when a term is zero.
 */
#include "gcd.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace riduci {
namespace {

// The magnitude of -2147483648, the largest a term can have.
constexpr magnitude two_to_31 = magnitude{1} << 31U;

TEST(BinaryGcd, AgreesWithStdGcdAtTheExtremes) {
  // 2146654199 is 46327 * 46337, so it shares a large odd factor with 46337; 3 * 2^29 and 2^30
  // share exactly 2^29.
  const magnitude values[] = {1,
                              2,
                              3,
                              4,
                              6,
                              7,
                              8,
                              12,
                              1024,
                              46337,
                              1U << 30U,
                              two_to_31,
                              two_to_31 - 1,
                              two_to_31 - 2,
                              2146654199,
                              1000000007,
                              2000000014,
                              3 * (1U << 29U)};
  for (const magnitude a : values) {
    for (const magnitude b : values) {
      EXPECT_EQ(binary_gcd(a, b), std::gcd(a, b)) << a << " and " << b;
    }
  }
}

TEST(BinaryGcd, AgreesWithStdGcdOnRandomPairs) {
  std::mt19937 random(20261216);
  std::uniform_int_distribution<magnitude> any_magnitude(1, two_to_31);
  // Small magnitudes share factors far more often than large ones.
  std::uniform_int_distribution<magnitude> small_magnitude(1, 1000);
  for (int i = 0; i < 100000; ++i) {
    const magnitude a = any_magnitude(random);
    const magnitude b = any_magnitude(random);
    ASSERT_EQ(binary_gcd(a, b), std::gcd(a, b)) << a << " and " << b;
    // The limit of 1000 keeps the shifts below in range: 1000 << 21 is 2097152000, under 2^31.
    // From 6 and 4 they make 6 * 2^20 and 8 * 2^20, whose gcd is 2^21.
    const magnitude small_a = small_magnitude(random);
    const magnitude small_b = small_magnitude(random);
    ASSERT_EQ(binary_gcd(small_a, small_b), std::gcd(small_a, small_b))
        << small_a << " and " << small_b;
    // A shared power of two and an odd shared part together.
    ASSERT_EQ(binary_gcd(small_a << 20U, small_b << 21U), std::gcd(small_a << 20U, small_b << 21U))
        << small_a << " and " << small_b;
  }
}

}  // namespace
}  // namespace riduci

#pragma once

// Lowest terms by one gcd, written independently of the program's prime-by-prime reduction:
// each term divided by the gcd of the magnitudes, signs left where they are, a pair with a zero
// term left alone.

#include <cstdint>
#include <numeric>
#include <utility>

namespace riduci::reference {

inline std::pair<std::int32_t, std::int32_t> lowest_terms(std::int32_t num, std::int32_t den) {
  if (num == 0 || den == 0) {
    return {num, den};
  }
  const std::int64_t wide_num = num;
  const std::int64_t wide_den = den;
  const std::int64_t shared = std::gcd(wide_num, wide_den);
  return {static_cast<std::int32_t>(wide_num / shared),
          static_cast<std::int32_t>(wide_den / shared)};
}

}  // namespace riduci::reference

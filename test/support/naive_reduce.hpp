#pragma once

// The reduction as first described, transcribed literally: every integer from 2 up to n - 1
// tried to tell whether n is prime, and the divisor walked through every prime up to the
// smaller magnitude of the terms, however little they share. It is the yardstick the program's
// reduction must agree with, and is far too slow for large terms.
// Terms must be above -2147483648, whose magnitude this literal form cannot hold.

#include <cstdint>

namespace riduci::reference {

inline bool naive_is_prime(std::int32_t n) {
  for (std::int32_t i = 2; i < n; ++i) {
    if (n % i == 0) {
      return false;
    }
  }
  return true;
}

inline std::int32_t naive_next_prime(std::int32_t a) {
  std::int32_t candidate = a + 1;
  while (!naive_is_prime(candidate)) {
    ++candidate;
  }
  return candidate;
}

inline std::int32_t naive_magnitude(std::int32_t t) { return t < 0 ? -t : t; }

inline void naive_reduce(std::int32_t& num, std::int32_t& den) {
  std::int32_t divisor = 2;
  for (;;) {
    const std::int32_t num_magnitude = naive_magnitude(num);
    const std::int32_t den_magnitude = naive_magnitude(den);
    const std::int32_t bound = num_magnitude < den_magnitude ? num_magnitude : den_magnitude;
    if (bound < divisor) {
      return;
    }
    if (num % divisor == 0 && den % divisor == 0) {
      num /= divisor;
      den /= divisor;
    } else {
      divisor = naive_next_prime(divisor);
    }
  }
}

}  // namespace riduci::reference

#pragma once

// Primality of 0..limit by the sieve of Eratosthenes, a method independent of the program's trial
// division and of its table.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace riduci::reference {

inline std::vector<bool> sieve(std::int32_t limit) {
  std::vector<bool> prime(static_cast<std::size_t>(limit) + 1, true);
  prime[0] = false;
  prime[1] = false;
  for (std::size_t i = 2; i * i < prime.size(); ++i) {
    if (prime[i]) {
      for (std::size_t j = i * i; j < prime.size(); j += i) {
        prime[j] = false;
      }
    }
  }
  return prime;
}

}  // namespace riduci::reference

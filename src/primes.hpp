#pragma once

#include <cstddef>
#include <cstdint>

#include "term.hpp"

namespace riduci {

// True when b divides a exactly; b must be positive. A negative multiple counts like a positive
// one.
bool divides(term a, term b);

// True when n is prime. Numbers below 2 are not.
bool is_prime(term n);

// The smallest prime greater than a; 2 for every a below 2. The result is wider than a term
// because the prime after 2147483647, the largest a term can hold, does not fit one.
std::int64_t next_prime(term a);

// The primes from 2 up, as next_prime would give them one after another. Each is found from where
// the last was found in the table, not searched for afresh: the reduction would pay that search at
// every step. It stops at 46349, the table's largest prime: call step() only while prime() is below
// it.
class prime_walk {
 public:
  [[nodiscard]] term prime() const { return prime_; }
  void step();

 private:
  term prime_ = 2;
  // The table's word that holds prime_, and its bits for the primes after prime_. Before the
  // first step, no word: the step from 2 reads the first.
  std::size_t word_ = SIZE_MAX;
  std::uint64_t unvisited_ = 0;
};

}  // namespace riduci

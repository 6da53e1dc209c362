// Two arbitrary terms: the reduction must give the gcd oracle's lowest terms, keep each sign on
// the term that had it, and leave a pair with a zero term untouched.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "oracle.hpp"
#include "reduce.hpp"

namespace {

int sign(riduci::term t) { return (t > 0) - (t < 0); }

void check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  riduci::term typed[2] = {};
  std::memcpy(typed, data, size < sizeof typed ? size : sizeof typed);
  riduci::term num = typed[0];
  riduci::term den = typed[1];
  riduci::reduce(num, den);

  const auto expected = riduci::reference::lowest_terms(typed[0], typed[1]);
  check(num == expected.first && den == expected.second);
  check(sign(num) == sign(typed[0]) && sign(den) == sign(typed[1]));
  if (typed[0] == 0 || typed[1] == 0) {
    check(num == typed[0] && den == typed[1]);
  }
  return 0;
}

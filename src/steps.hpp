#pragma once

// A mark on each round of the reduction's loops: the gcd's, the divisor's and the search for the
// next prime. In the program a mark is nothing. The test that bounds the reduction's work builds
// the reduction again with RIDUCI_COUNT_STEPS, where a mark calls the test's counter: a slower
// method then shows as more rounds for the same pair, on any machine and at any load.

namespace riduci {

#ifdef RIDUCI_COUNT_STEPS
void count_step();
#else
constexpr void count_step() {}
#endif

}  // namespace riduci

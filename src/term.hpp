#pragma once

#include <cstdint>

namespace riduci {

// One term of a fraction: the numerator, the denominator, or a trial divisor.
using term = std::int32_t;

}  // namespace riduci

#pragma once

// The program's own texts as the C++ tests and fuzzers expect them, written here once for all of
// them, apart from the program's, so that a change to a text in the program fails them.

#include <string_view>

namespace riduci::expected {

inline constexpr std::string_view prompt = "Assegna una frazione: (num den)  ";
inline constexpr std::string_view result_intro = "La frazione ridotta risulta: ";
inline constexpr std::string_view whole_value_intro = "   vale a dire  ";
inline constexpr std::string_view what_to_type =
    "Scrivi due numeri interi separati da uno spazio, per esempio 12 18.";
inline constexpr std::string_view range_to_type =
    "Scrivi numeri interi da -2147483648 a 2147483647, per esempio 12 18.";

}  // namespace riduci::expected

// Arbitrary bytes as the dialogue's input. It must return 0 or 1. On 0 the output is exactly
// the prompt and one result line, whose fraction is the lowest terms of the two numbers the
// bytes begin with, and nothing goes to the error stream; on 1 the output is the prompt alone
// and an error goes to the error stream: a line that begins "Errore: ", then what to type. The two
// numbers are read here by the standard library's own extraction, and the fraction reduced by the
// gcd oracle, independently of the code under test.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "dialogue.hpp"
#include "oracle.hpp"
#include "streams.hpp"
#include "texts.hpp"

namespace {

const std::string prompt{riduci::expected::prompt};

std::optional<std::pair<std::int32_t, std::int32_t>> leading_terms(const std::string& bytes) {
  std::istringstream in(bytes);
  std::int64_t num = 0;
  std::int64_t den = 0;
  if (!(in >> num)) {
    return std::nullopt;
  }
  // A fraction's bar between the terms, glued to them or not, stands for white space.
  if ((in >> std::ws).peek() == '/') {
    in.ignore();
  }
  if (!(in >> den)) {
    return std::nullopt;
  }
  // Text glued to the denominator makes it no whole number; after white space it is ignored.
  const int after = in.peek();
  if (after != std::char_traits<char>::eof() && std::isspace(after) == 0) {
    return std::nullopt;
  }
  const auto fits = [](std::int64_t t) { return t >= INT32_MIN && t <= INT32_MAX; };
  if (!fits(num) || !fits(den)) {
    return std::nullopt;
  }
  return std::pair{static_cast<std::int32_t>(num), static_cast<std::int32_t>(den)};
}

std::string result_line(std::pair<std::int32_t, std::int32_t> fraction) {
  const auto [num, den] = fraction;
  std::string line =
      std::string{riduci::expected::result_intro} + std::to_string(num) + "/" + std::to_string(den);
  if (den == 1) {
    line += std::string{riduci::expected::whole_value_intro} + std::to_string(num);
  }
  return line + "\n";
}

void check(bool holds) {
  if (!holds) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream in(bytes);
  std::ostringstream out;
  std::ostringstream err;
  riduci::reader typed = riduci::reader_of(in);
  riduci::writer shown = riduci::writer_of(out);
  riduci::writer errors = riduci::writer_of(err);
  const int status = riduci::dialogue(typed, shown, errors);

  const auto terms = leading_terms(bytes);
  if (terms) {
    check(status == 0);
    check(out.str() ==
          prompt + result_line(riduci::reference::lowest_terms(terms->first, terms->second)));
    check(err.str().empty());
  } else {
    check(status == 1);
    check(out.str() == prompt);
    const std::string error = err.str();
    const auto ends_with = [&error](std::string_view advice) {
      return error.ends_with("\n" + std::string{advice} + "\n");
    };
    check(
        error.starts_with("Errore: ") && std::count(error.begin(), error.end(), '\n') == 2 &&
        (ends_with(riduci::expected::what_to_type) || ends_with(riduci::expected::range_to_type)));
  }
  return 0;
}

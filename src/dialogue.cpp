// The console dialogue: prompt, two terms, the reduced fraction on one line.
//
// Terms are read the way formatted extraction reads an integer (leading white space skipped, an
// optional sign, decimal digits, the first character that cannot continue the number left
// unread), but by hand, so that an error can say which term failed and quote what was typed.

#include "dialogue.hpp"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "reduce.hpp"
#include "term.hpp"

namespace riduci {

namespace {

constexpr std::string_view prompt = "Assegna una frazione: (num den)  ";
constexpr std::string_view result_intro = "La frazione ridotta risulta: ";
constexpr std::string_view whole_value_intro = "   vale a dire  ";
constexpr std::string_view expected_input =
    "Servono due numeri interi da -2147483648 a 2147483647, separati da uno spazio.";

enum class read_failure { none, missing, not_a_number, out_of_range };

struct read_result {
  term value = 0;
  read_failure failure = read_failure::none;
  std::string typed;  // what was typed for the term, as it will be quoted in an error
};

// What an error quotes of the input: at most this many characters, then "...". It keeps the
// message on one line, however long the input is.
constexpr std::size_t quoted_length = 24;

bool is_digit(int c) { return c >= '0' && c <= '9'; }

bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Appends c to the quote, escaping what is not printable ASCII so that the input cannot send
// control sequences to the terminal through the error message.
void quote_char(std::string& typed, std::size_t& seen, int c) {
  ++seen;
  if (seen > quoted_length) {
    return;
  }
  if (c >= 0x20 && c < 0x7f) {
    typed += static_cast<char>(c);
    return;
  }
  constexpr std::string_view hex = "0123456789abcdef";
  const auto byte = static_cast<unsigned>(c);
  typed += "\\x";
  typed += hex[(byte >> 4U) & 0xfU];
  typed += hex[byte & 0xfU];
}

read_result read_term(std::istream& in) {
  const std::istream::sentry skip_white_space(in);
  if (!skip_white_space) {
    return {.failure = read_failure::missing, .typed = {}};
  }
  read_result result;
  std::size_t seen = 0;
  int c = in.peek();
  const bool negative = c == '-';
  if (c == '-' || c == '+') {
    quote_char(result.typed, seen, in.get());
    c = in.peek();
  }
  if (!is_digit(c)) {
    // Quote the rest of the word the user typed in place of a number.
    while (c != std::istream::traits_type::eof() && !is_space(c)) {
      quote_char(result.typed, seen, in.get());
      c = in.peek();
    }
    result.failure = read_failure::not_a_number;
  } else {
    const std::int64_t limit = negative ? 2147483648 : 2147483647;
    std::int64_t magnitude = 0;
    // Every digit is taken, even past the limit, as formatted extraction takes them.
    while (is_digit(c)) {
      quote_char(result.typed, seen, in.get());
      if (magnitude <= limit) {
        magnitude = magnitude * 10 + (c - '0');
      }
      c = in.peek();
    }
    if (magnitude > limit) {
      result.failure = read_failure::out_of_range;
    } else {
      result.value = static_cast<term>(negative ? -magnitude : magnitude);
    }
  }
  if (seen > quoted_length) {
    result.typed += "...";
  }
  return result;
}

void report(std::ostream& err, std::string_view which, const read_result& term_read) {
  err << "Errore: ";
  switch (term_read.failure) {
    case read_failure::missing:
      err << "manca il " << which << ". ";
      break;
    case read_failure::not_a_number:
      err << "il " << which << " \"" << term_read.typed << "\" non e' un numero intero. ";
      break;
    case read_failure::out_of_range:
      err << "il " << which << " " << term_read.typed << " e' fuori dall'intervallo ammesso. ";
      break;
    case read_failure::none:
      break;
  }
  err << expected_input << '\n' << std::flush;
}

}  // namespace

int dialogue(std::istream& in, std::ostream& out, std::ostream& err) {
  out << prompt << std::flush;

  const read_result num_read = read_term(in);
  if (num_read.failure != read_failure::none) {
    report(err, "numeratore", num_read);
    return 1;
  }
  const read_result den_read = read_term(in);
  if (den_read.failure != read_failure::none) {
    report(err, "denominatore", den_read);
    return 1;
  }

  term num = num_read.value;
  term den = den_read.value;
  reduce(num, den);

  out << result_intro << num << '/' << den;
  if (den == 1) {
    out << whole_value_intro << num;
  }
  out << std::endl;
  if (!out) {
    err << "Errore: non e' stato possibile scrivere il risultato.\n" << std::flush;
    return 1;
  }
  return 0;
}

}  // namespace riduci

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
// What to type, on the line after an error: one for a mistyped or missing term, one for a
// number out of range. Each fits an 80-column console line.
constexpr std::string_view what_to_type =
    "Scrivi due numeri interi separati da uno spazio, per esempio 12 18.";
constexpr std::string_view range_to_type =
    "Scrivi numeri interi da -2147483648 a 2147483647, per esempio 12 18.";

enum class read_failure { none, missing, not_a_number, out_of_range, unreadable };

// What an error quotes of the input: the first few characters typed, then "..." when there were
// more. It keeps the message on one line however long the input is, and it is all the reader
// needs to keep of a word, so the reader never takes more than one character past it.
class quote {
 public:
  static constexpr std::size_t length = 24;

  void add(char c) {
    if (typed_.size() < length) {
      typed_ += c;
    } else {
      cut_ = true;
    }
  }

  void add(const quote& more) {
    for (const char c : more.typed_) {
      add(c);
    }
    cut_ = cut_ || more.cut_;
  }

  // True once a character past the quote's length has come: the quote needs no more.
  [[nodiscard]] bool full() const { return cut_; }

  // Bytes that are not printable ASCII are escaped, so that the input cannot send control
  // sequences to the terminal through the error message. So are the quote mark and the escape
  // character themselves, so that the quote reads back as exactly what was typed.
  [[nodiscard]] std::string shown() const {
    constexpr std::string_view hex = "0123456789abcdef";
    std::string text;
    for (const char c : typed_) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
        text += c;
      } else {
        text += "\\x";
        text += hex[byte >> 4U];
        text += hex[byte & 0xfU];
      }
    }
    return cut_ ? text + "..." : text;
  }

 private:
  std::string typed_;
  bool cut_ = false;
};

bool is_end(int c) { return c == std::istream::traits_type::eof(); }

// The input, and whether the line it was typed on is still open: the prompt opens it, and only a
// line break read closes it. A terminal echoes what is typed, so when the input ends (Ctrl-D) on
// an open line, the echo and the cursor are still on it.
class input {
 public:
  explicit input(std::istream& in) : in_(in) {}

  int peek() { return in_.peek(); }

  void skip() {
    const int c = in_.get();
    if (!is_end(c)) {
      line_open_ = c != '\n';
    }
  }

  [[nodiscard]] bool bad() const { return in_.bad(); }

  // True when the input has ended on an open line.
  [[nodiscard]] bool ended_mid_line() const { return in_.eof() && line_open_; }

 private:
  std::istream& in_;
  bool line_open_ = true;
};

struct read_result {
  term value = 0;
  read_failure failure = read_failure::none;
  quote typed;  // what was typed for the term, as an error would quote it
  bool negative = false;
};

bool is_digit(int c) { return c >= '0' && c <= '9'; }

bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Takes the next character into the quote and returns the one after it, unread.
int take(input& in, quote& typed) {
  typed.add(static_cast<char>(in.peek()));
  in.skip();
  return in.peek();
}

bool ends_word(int c) { return is_end(c) || is_space(c); }

// Takes the rest of a word into the quote, as far as the quote holds it.
void take_word(input& in, quote& typed) {
  int c = in.peek();
  while (!ends_word(c) && !typed.full()) {
    c = take(in, typed);
  }
}

// Skips white space as formatted extraction does, and returns the character after it, unread.
int skip_white_space(input& in) {
  int c = in.peek();
  while (is_space(c)) {
    in.skip();
    c = in.peek();
  }
  return c;
}

// Reads one term as formatted extraction does, but takes no more of the input than an answer
// needs: a word that is not a number, and a number's digits, only as far as the quote. So no
// input, however long, holds the run up. Leading zeros, like the white space before a term, are
// read for as long as they come; they say nothing of the number, so the quote keeps one only when
// the number is zero, and a number whose quote is full is out of range.
read_result scan_term(input& in) {
  int c = skip_white_space(in);
  if (is_end(c)) {
    return {.failure = read_failure::missing, .typed = {}};
  }
  read_result result;
  const bool negative = c == '-';
  result.negative = negative;
  if (c == '-' || c == '+') {
    c = take(in, result.typed);
  }
  if (!is_digit(c)) {
    take_word(in, result.typed);
    result.failure = read_failure::not_a_number;
    return result;
  }
  while (c == '0') {
    in.skip();
    c = in.peek();
  }
  if (!is_digit(c)) {
    result.typed.add('0');
  }
  const std::int64_t limit = negative ? 2147483648 : 2147483647;
  std::int64_t magnitude = 0;
  while (is_digit(c) && !result.typed.full()) {
    if (magnitude <= limit) {
      magnitude = magnitude * 10 + (c - '0');
    }
    c = take(in, result.typed);
  }
  if (magnitude > limit) {
    result.failure = read_failure::out_of_range;
  } else {
    result.value = static_cast<term>(negative ? -magnitude : magnitude);
  }
  return result;
}

// A term is read only if the input could be read to its end: a stream that failed (bad, as
// opposed to ended) on the way makes it unreadable, whatever had come of it.
read_result read_term(input& in) {
  read_result result = scan_term(in);
  if (in.bad()) {
    result.failure = read_failure::unreadable;
  }
  return result;
}

// A number with text glued to it is one mistyped word, which an error quotes whole: 12.5, 3/4 and
// 2,5 are not 12, 3 and 2 followed by something to ignore. TERM_READ becomes that word: its quote
// goes on with TAKEN, what a read after the number has already taken of the word, then with what
// is left of the word in IN, as far as the quote holds it.
void glue(input& in, read_result& term_read, const quote& taken) {
  term_read.typed.add(taken);
  take_word(in, term_read.typed);
  term_read.failure = in.bad() ? read_failure::unreadable : read_failure::not_a_number;
}

// An error says on its first line what was wrong, quoting what was typed, and on the second what
// to type instead. The messages write e' for the accented e: every text the program shows is
// plain ASCII, which any console displays the same.
void report(std::ostream& err, std::string_view which, const read_result& term_read) {
  err << "Errore: ";
  switch (term_read.failure) {
    case read_failure::unreadable:
      // Nothing was mistyped, so there is nothing to explain about what to type.
      err << "non e' stato possibile leggere il " << which << ".\n" << std::flush;
      return;
    case read_failure::missing:
      err << "manca il " << which << ".\n" << what_to_type;
      break;
    case read_failure::not_a_number:
      err << "il " << which << " \"" << term_read.typed.shown() << "\" non e' un numero intero.\n"
          << what_to_type;
      break;
    case read_failure::out_of_range:
    case read_failure::none:
      err << "il " << which << " " << term_read.typed.shown() << " e' troppo "
          << (term_read.negative ? "piccolo" : "grande") << ".\n"
          << range_to_type;
      break;
  }
  err << '\n' << std::flush;
}

// At a terminal, whatever the program writes once the input has ended on an open line starts a
// line of its own, as after Ctrl-D in a shell.
void end_echoed_line(const input& in, std::ostream& shown, input_source source) {
  if (source == input_source::terminal && in.ended_mid_line()) {
    shown << '\n';
  }
}

// Reads the two terms, NUM_READ and DEN_READ, and returns which of them failed, if any.
std::string_view read_fraction(input& in, read_result& num_read, read_result& den_read) {
  num_read = read_term(in);
  if (num_read.failure != read_failure::none) {
    return "numeratore";
  }
  // Only a sign or a fraction's bar may follow the numerator's digits directly: anything else
  // glued to them is part of one mistyped numerator, not a bad denominator. A bar, glued or
  // after white space, stands between the terms as white space does (12/18, 12 / 18).
  bool glued = !ends_word(in.peek());
  if (skip_white_space(in) == '/') {
    in.skip();
    glued = false;
  }
  den_read = read_term(in);
  if (glued && den_read.failure == read_failure::not_a_number) {
    glue(in, num_read, den_read.typed);
    return "numeratore";
  }
  // After the denominator, text is left unread only after white space.
  if (den_read.failure == read_failure::none && !ends_word(in.peek())) {
    glue(in, den_read, {});
  }
  return den_read.failure == read_failure::none ? "" : "denominatore";
}

}  // namespace

int dialogue(std::istream& in, std::ostream& out, std::ostream& err, input_source source) {
  out << prompt << std::flush;

  input typed(in);
  read_result num_read;
  read_result den_read;
  const std::string_view failed = read_fraction(typed, num_read, den_read);
  if (!failed.empty()) {
    end_echoed_line(typed, err, source);
    report(err, failed, failed == "numeratore" ? num_read : den_read);
    return 1;
  }

  term num = num_read.value;
  term den = den_read.value;
  reduce(num, den);

  end_echoed_line(typed, out, source);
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

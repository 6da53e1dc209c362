// The console dialogue: prompt, two terms, the reduced fraction on one line.
//
// Terms are read as formatted extraction reads an integer: white space skipped, an optional sign,
// decimal digits, and the first character that cannot continue the number left unread. They are
// read by hand, so that an error can name the term that failed and quote what was typed.

#include "dialogue.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "io.hpp"
#include "reduce.hpp"
#include "term.hpp"

namespace riduci {

namespace {

enum class read_failure : std::uint8_t { none, missing, not_a_number, out_of_range, unreadable };

// What an error quotes of the input: the first characters typed, then "..." if there were more. It
// keeps the message on one line, however long the input. The reader keeps no more of a word than
// this, so it never takes more than one character past it.
class quote {
 public:
  static constexpr std::size_t length = 24;

  void add(char c) {
    if (size_ < length) {
      typed_[size_++] = c;
    } else {
      cut_ = true;
    }
  }

  void add(const quote& more) {
    for (const char c : more.typed()) {
      add(c);
    }
    cut_ = cut_ || more.cut_;
  }

  // True once a character past the quote's length has come: the quote needs no more.
  [[nodiscard]] bool full() const { return cut_; }

  // Bytes that are not printable ASCII are escaped, so the input cannot send control sequences to
  // the terminal through an error. The quote mark and the backslash are escaped too, so the quote
  // reads back as exactly what was typed.
  void show(writer& out) const {
    constexpr std::string_view hex = "0123456789abcdef";
    const std::string_view text = typed();
    for (std::size_t at = 0; at < text.size(); ++at) {
      const auto byte = static_cast<unsigned char>(text[at]);
      if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
        out.write(text.substr(at, 1));
      } else {
        const std::array<char, 4> escaped{'\\', 'x', hex[byte >> 4U], hex[byte & 0xfU]};
        out.write(std::string_view(escaped.data(), escaped.size()));
      }
    }
    if (cut_) {
      out.write("...");
    }
  }

 private:
  [[nodiscard]] std::string_view typed() const { return {typed_.data(), size_}; }

  std::array<char, length> typed_{};
  std::uint8_t size_ = 0;
  bool cut_ = false;
};

bool is_end(int c) { return c == reader::end; }

// The input, and whether the line it is typed on is still open. The prompt opens the line, and only
// a line break read closes it. A terminal echoes what is typed, so when the input ends on an open
// line (Ctrl-D), the cursor is still on it.
class input {
 public:
  explicit input(reader& in) : in_(in) {}

  int peek() { return in_.peek(); }

  void skip() {
    line_open_ = in_.peek() != '\n';
    in_.skip();
  }

  [[nodiscard]] bool bad() const { return in_.failed(); }

  // True when the input has ended on an open line.
  [[nodiscard]] bool ended_mid_line() const { return in_.ended() && line_open_; }

 private:
  reader& in_;
  bool line_open_ = true;
};

// Small members, so that one is made, in the page's module too, without a call to memset.
struct read_result {
  term value = 0;
  read_failure failure = read_failure::none;
  bool negative = false;
  quote typed;  // what was typed for the term, as an error would quote it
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

// Reads one term as formatted extraction does, but takes no more input than an answer needs. A word
// that is not a number, and a number's digits, are read only as far as the quote holds them, so no
// input, however long, holds the run up. Leading zeros, like the white space before a term, are
// read for as long as they come. They say nothing of the number, so the quote keeps one only for
// zero, and a number of more than 24 digits is out of range. RESULT, a fresh read_result, is filled
// in where it lies, not copied back.
void scan_term(input& in, read_result& result) {
  int c = skip_white_space(in);
  if (is_end(c)) {
    result.failure = read_failure::missing;
    return;
  }
  const bool negative = c == '-';
  result.negative = negative;
  if (c == '-' || c == '+') {
    c = take(in, result.typed);
  }
  if (!is_digit(c)) {
    take_word(in, result.typed);
    result.failure = read_failure::not_a_number;
    return;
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
}

// A term counts as read only if the input could be read as far as the term's end. A read that
// failed on the way (bad, not ended) makes the term unreadable, whatever came before.
void read_term(input& in, read_result& result) {
  scan_term(in, result);
  if (in.bad()) {
    result.failure = read_failure::unreadable;
  }
}

// A number with text glued to it is one mistyped word, and an error quotes it whole: 12.5 and 2,5
// are not 12 and 2 followed by something to ignore. TERM_READ becomes that word: its quote goes on
// with the rest of the word in IN, as far as the quote holds it.
void glue(input& in, read_result& term_read) {
  take_word(in, term_read.typed);
  term_read.failure = in.bad() ? read_failure::unreadable : read_failure::not_a_number;
}

// An error says on its first line what was wrong, quoting what was typed, and on the second what to
// type instead. The messages write e' for the accented e: every text the program shows is plain
// ASCII, which every console shows alike. Whether the error could be written changes nothing: the
// status says the run failed either way.
void report(writer& err, std::string_view which, const read_result& term_read) {
  // What to type, on the line after an error: one for a mistyped or missing term, one for a
  // number out of range. Each fits an 80-column console line.
  constexpr std::string_view what_to_type =
      "Scrivi due numeri interi separati da uno spazio, per esempio 12 18.";
  constexpr std::string_view range_to_type =
      "Scrivi numeri interi da -2147483648 a 2147483647, per esempio 12 18.";
  err.write("Errore: ");
  switch (term_read.failure) {
    case read_failure::unreadable:
      // Nothing was mistyped, so there is nothing to explain about what to type.
      err.write("non e' stato possibile leggere il ");
      err.write(which);
      err.write(".\n");
      err.flush();
      return;
    case read_failure::missing:
      err.write("manca il ");
      err.write(which);
      err.write(".\n");
      err.write(what_to_type);
      break;
    case read_failure::not_a_number:
      err.write("il ");
      err.write(which);
      err.write(" \"");
      term_read.typed.show(err);
      err.write("\" non e' un numero intero.\n");
      err.write(what_to_type);
      break;
    case read_failure::out_of_range:
    case read_failure::none:
      err.write("il ");
      err.write(which);
      err.write(" ");
      term_read.typed.show(err);
      err.write(term_read.negative ? " e' troppo piccolo.\n" : " e' troppo grande.\n");
      err.write(range_to_type);
      break;
  }
  err.write("\n");
  err.flush();
}

// Writes a term in decimal, as the C++ streams write an int.
void write_term(writer& out, term value) {
  std::array<char, 11> digits{};  // a sign and ten digits: -2147483648
  auto magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) {
    magnitude = 0U - magnitude;
  }
  std::size_t first = digits.size();
  do {
    digits[--first] = static_cast<char>('0' + magnitude % 10U);
    magnitude /= 10U;
  } while (magnitude != 0);
  if (value < 0) {
    digits[--first] = '-';
  }
  out.write(std::string_view(digits.data(), digits.size()).substr(first));
}

// At a terminal, whatever the program writes once the input has ended on an open line starts a
// line of its own, as after Ctrl-D in a shell.
void end_echoed_line(const input& in, writer& shown, input_source source) {
  if (source == input_source::terminal && in.ended_mid_line()) {
    shown.write("\n");
  }
}

// Reads the two terms, NUM_READ and DEN_READ, both fresh, and returns the one that failed, if any.
const read_result* read_fraction(input& in, read_result& num_read, read_result& den_read) {
  read_term(in, num_read);
  if (num_read.failure != read_failure::none) {
    return &num_read;
  }
  // Only a sign or a fraction's bar may follow the numerator's digits directly: anything else
  // glued to them is part of one mistyped numerator, not a bad denominator. A bar, glued or
  // after white space, stands between the terms as white space does (12/18, 12 / 18).
  bool glued = !ends_word(in.peek());
  if (skip_white_space(in) == '/') {
    in.skip();
    glued = false;
  }
  read_term(in, den_read);
  if (glued && den_read.failure == read_failure::not_a_number) {
    // What the denominator's read took belongs to the numerator's word.
    num_read.typed.add(den_read.typed);
    glue(in, num_read);
    return &num_read;
  }
  // After the denominator, text is left unread only after white space.
  if (den_read.failure == read_failure::none && !ends_word(in.peek())) {
    glue(in, den_read);
  }
  return den_read.failure == read_failure::none ? nullptr : &den_read;
}

}  // namespace

int dialogue(reader& in, writer& out, writer& err, input_source source) {
  constexpr std::string_view prompt = "Assegna una frazione: (num den)  ";
  constexpr std::string_view result_intro = "La frazione ridotta risulta: ";
  constexpr std::string_view whole_value_intro = "   vale a dire  ";
  out.write(prompt);
  out.flush();

  input typed(in);
  read_result num_read;
  read_result den_read;
  const read_result* const failed = read_fraction(typed, num_read, den_read);
  if (failed != nullptr) {
    end_echoed_line(typed, err, source);
    report(err, failed == &num_read ? "numeratore" : "denominatore", *failed);
    return 1;
  }

  term num = num_read.value;
  term den = den_read.value;
  reduce(num, den);

  end_echoed_line(typed, out, source);
  out.write(result_intro);
  write_term(out, num);
  out.write("/");
  write_term(out, den);
  if (den == 1) {
    out.write(whole_value_intro);
    write_term(out, num);
  }
  out.write("\n");
  // The status is decided once the result line is flushed, so that a failure to write it counts.
  if (!out.flush()) {
    err.write("Errore: non e' stato possibile scrivere il risultato.\n");
    err.flush();
    return 1;
  }
  return 0;
}

}  // namespace riduci

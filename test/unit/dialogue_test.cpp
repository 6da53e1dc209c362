#include "dialogue.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

#include "streams.hpp"
#include "texts.hpp"

namespace riduci {
namespace {

const std::string prompt{expected::prompt};
const std::string result_intro{expected::result_intro};
// An error's second line: what to type instead of a mistyped or missing term, or of a number out
// of range.
const std::string mistyped = std::string(1, '\n').append(expected::what_to_type).append(1, '\n');
const std::string out_of_range =
    std::string(1, '\n').append(expected::range_to_type).append(1, '\n');

struct run_result {
  int status;
  std::string out;
  std::string err;
};

// The dialogue on streams, as the console programs run it on theirs.
int dialogue_on(std::istream& in, std::ostream& out, std::ostream& err,
                input_source source = input_source::stream) {
  reader typed = reader_of(in);
  writer shown = writer_of(out);
  writer errors = writer_of(err);
  return dialogue(typed, shown, errors, source);
}

run_result run(const std::string& typed, input_source source = input_source::stream) {
  std::istringstream in(typed);
  std::ostringstream out;
  std::ostringstream err;
  const int status = dialogue_on(in, out, err, source);
  return {status, out.str(), err.str()};
}

TEST(Dialogue, WritesThePromptAndTheReducedFraction) {
  struct {
    std::string typed;
    std::string result;
  } const cases[] = {
      {"12 18\n", "2/3"},
      {"12\n18\n", "2/3"},
      {"  \t12 \n\n  18", "2/3"},
      {"12\v18\f", "2/3"},
      {"6 3\n", "2/1   vale a dire  2"},
      {"5 1\n", "5/1   vale a dire  5"},
      {"1 1\n", "1/1   vale a dire  1"},
      {"-8 4\n", "-2/1   vale a dire  -2"},
      {"7 -1\n", "7/-1"},
      {"8 -4\n", "2/-1"},
      {"4 -6\n", "2/-3"},
      {"0 5\n", "0/5"},
      {"5 0\n", "5/0"},
      {"0 0\n", "0/0"},
      {"+12 +18\n", "2/3"},
      {"-2147483648 2\n", "-1073741824/1   vale a dire  -1073741824"},
      {"-2147483648 -2147483648\n", "-1/-1"},
      {"2147483647 2147483646\n", "2147483647/2147483646"},
      {"00012 018\n", "2/3"},
      {"000000000000000000000000002147483647 -000000000000000000000000002147483648",
       "2147483647/-2147483648"},
      // Whatever follows the second term after white space is left unread.
      {"12 18 ciao\n", "2/3"},
      {"12 18 99 zzz\n", "2/3"},
      {"12 18\t2,5\n", "2/3"},
      // A sign glued to the numerator starts the denominator, as formatted extraction reads it.
      {"12-18\n", "2/-3"},
      {"12+18\n", "2/3"},
      // A fraction's bar, glued or after white space, stands between the terms as a space does.
      {"12/18\n", "2/3"},
      {"-4/6\n", "-2/3"},
      {"12 / 18\n", "2/3"},
      {"12 /18\n", "2/3"},
      {"12/ 18\n", "2/3"},
      {"6/3\n", "2/1   vale a dire  2"},
      {"1/2\n", "1/2"},
      {"4/-6\n", "2/-3"},
      {"12/18 ciao\n", "2/3"},
      // Leading zeros are read like white space: as many as come.
      {std::string(1000, '0') + "12 18", "2/3"},
  };
  for (const auto& c : cases) {
    const run_result r = run(c.typed);
    EXPECT_EQ(r.status, 0) << c.typed;
    EXPECT_EQ(r.out, prompt + result_intro + c.result + "\n") << c.typed;
    EXPECT_EQ(r.err, "") << c.typed;
  }
}

TEST(Dialogue, ReportsATermThatCannotBeReadAndWritesNoResult) {
  struct {
    std::string typed;
    std::string error;
  } const cases[] = {
      {"", "Errore: manca il numeratore." + mistyped},
      {"  \n\t ", "Errore: manca il numeratore." + mistyped},
      {"12", "Errore: manca il denominatore." + mistyped},
      {"12 \n", "Errore: manca il denominatore." + mistyped},
      {"abc 18", "Errore: il numeratore \"abc\" non e' un numero intero." + mistyped},
      {"12 tre", "Errore: il denominatore \"tre\" non e' un numero intero." + mistyped},
      {"12 -x", "Errore: il denominatore \"-x\" non e' un numero intero." + mistyped},
      // Text glued to the numerator's digits makes one mistyped numerator, quoted whole.
      {"12,18", "Errore: il numeratore \"12,18\" non e' un numero intero." + mistyped},
      {"12.5 18", "Errore: il numeratore \"12.5\" non e' un numero intero." + mistyped},
      {"0x10 2", "Errore: il numeratore \"0x10\" non e' un numero intero." + mistyped},
      {"1,5 2", "Errore: il numeratore \"1,5\" non e' un numero intero." + mistyped},
      {"12abc", "Errore: il numeratore \"12abc\" non e' un numero intero." + mistyped},
      {"-12-x 5", "Errore: il numeratore \"-12-x\" non e' un numero intero." + mistyped},
      {"1234567890.1234567890123456789",
       "Errore: il numeratore \"1234567890.1234567890123...\" non e' un numero intero." + mistyped},
      {"12-99999999999", "Errore: il denominatore -99999999999 e' troppo piccolo." + out_of_range},
      // So does text glued to the denominator's digits: it is not a denominator and something
      // to ignore.
      {"1 2,5", "Errore: il denominatore \"2,5\" non e' un numero intero." + mistyped},
      {"3 12.5\n", "Errore: il denominatore \"12.5\" non e' un numero intero." + mistyped},
      {"3 12abc 4", "Errore: il denominatore \"12abc\" non e' un numero intero." + mistyped},
      // A bar without a term on either side of it, or a second bar, leaves that term mistyped.
      {"12/", "Errore: manca il denominatore." + mistyped},
      {"12 /\n", "Errore: manca il denominatore." + mistyped},
      {"/18", "Errore: il numeratore \"/18\" non e' un numero intero." + mistyped},
      {"1/2,5", "Errore: il denominatore \"2,5\" non e' un numero intero." + mistyped},
      {"12//18", "Errore: il denominatore \"/18\" non e' un numero intero." + mistyped},
      {"3/4/5", "Errore: il denominatore \"4/5\" non e' un numero intero." + mistyped},
      {"12/x", "Errore: il denominatore \"x\" non e' un numero intero." + mistyped},
      {"3 4/5", "Errore: il denominatore \"4/5\" non e' un numero intero." + mistyped},
      {"12-18.5", "Errore: il denominatore \"-18.5\" non e' un numero intero." + mistyped},
      {"1 00.5", "Errore: il denominatore \"0.5\" non e' un numero intero." + mistyped},
      {"1 2-3", "Errore: il denominatore \"2-3\" non e' un numero intero." + mistyped},
      {"1 2\x1b[2J", "Errore: il denominatore \"2\\x1b[2J\" non e' un numero intero." + mistyped},
      {"1 2." + std::string(40, '5'), "Errore: il denominatore \"2." + std::string(22, '5') +
                                          "...\" non e' un numero intero." + mistyped},
      {"-", "Errore: il numeratore \"-\" non e' un numero intero." + mistyped},
      {"12 +", "Errore: il denominatore \"+\" non e' un numero intero." + mistyped},
      {"2147483648 1", "Errore: il numeratore 2147483648 e' troppo grande." + out_of_range},
      {"1 -2147483649", "Errore: il denominatore -2147483649 e' troppo piccolo." + out_of_range},
      {"21474836470 1", "Errore: il numeratore 21474836470 e' troppo grande." + out_of_range},
      {"1 -21474836480", "Errore: il denominatore -21474836480 e' troppo piccolo." + out_of_range},
      {"99999999999999999999 1",
       "Errore: il numeratore 99999999999999999999 e' troppo grande." + out_of_range},
      // Leading zeros are not quoted: the digits that put the number out of range are.
      {"000000000000000000000000000000099999999999 1",
       "Errore: il numeratore 99999999999 e' troppo grande." + out_of_range},
      {"000000000000000000000000021474836470 1",
       "Errore: il numeratore 21474836470 e' troppo grande." + out_of_range},
      {"-000000000000000000000000021474836480 1",
       "Errore: il numeratore -21474836480 e' troppo piccolo." + out_of_range},
      {"1 000000000000000000000000021474836470",
       "Errore: il denominatore 21474836470 e' troppo grande." + out_of_range},
      {"1 -000000000000000000000000021474836480",
       "Errore: il denominatore -21474836480 e' troppo piccolo." + out_of_range},
      {"000.5 1", "Errore: il numeratore \"0.5\" non e' un numero intero." + mistyped},
      // Long input is cut short, and bytes that are not printable ASCII are shown escaped.
      {"1234567890123456789012345678901234567890 1",
       "Errore: il numeratore 123456789012345678901234... e' troppo grande." + out_of_range},
      {"123456789012345678901234 1",
       "Errore: il numeratore 123456789012345678901234 e' troppo grande." + out_of_range},
      {"abcdefghijklmnopqrstuvwx 1",
       "Errore: il numeratore \"abcdefghijklmnopqrstuvwx\" non e' un numero intero." + mistyped},
      {"abcdefghijklmnopqrstuvwxy 1",
       "Errore: il numeratore \"abcdefghijklmnopqrstuvwx...\" non e' un numero intero." + mistyped},
      {"abc\r\n", "Errore: il numeratore \"abc\" non e' un numero intero." + mistyped},
      {"abc\t18", "Errore: il numeratore \"abc\" non e' un numero intero." + mistyped},
      {"abc\v18", "Errore: il numeratore \"abc\" non e' un numero intero." + mistyped},
      {"abc\f18", "Errore: il numeratore \"abc\" non e' un numero intero." + mistyped},
      {"a\x1f b", "Errore: il numeratore \"a\\x1f\" non e' un numero intero." + mistyped},
      // The quote mark and the escape character are escaped too, so the quote reads back whole.
      {"a\"b 1", "Errore: il numeratore \"a\\x22b\" non e' un numero intero." + mistyped},
      {"a\\x41 1", "Errore: il numeratore \"a\\x5cx41\" non e' un numero intero." + mistyped},
      {"a\x7f\x01 1", "Errore: il numeratore \"a\\x7f\\x01\" non e' un numero intero." + mistyped},
      {"\x1b[2Jx 1", "Errore: il numeratore \"\\x1b[2Jx\" non e' un numero intero." + mistyped},
      {"dodici\xc3\xa8 1",
       "Errore: il numeratore \"dodici\\xc3\\xa8\" non e' un numero intero." + mistyped},
  };
  for (const auto& c : cases) {
    const run_result r = run(c.typed);
    EXPECT_EQ(r.status, 1) << c.typed;
    EXPECT_EQ(r.out, prompt) << c.typed;
    EXPECT_EQ(r.err, c.error) << c.typed;
    // Each line fits an 80-column console, so the console never breaks a word; only a quote of
    // escaped bytes, four characters each, may take more.
    if (r.err.find("\\x") == std::string::npos) {
      std::istringstream lines(r.err);
      for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 79U) << line;
      }
    }
  }
}

// A terminal echoes what is typed, and Ctrl-D ends the input without a line break: what follows
// starts a line of its own, as in a shell, unless Enter already began one. Input that goes on
// after the terms, or comes from a pipe or a file, gets nothing added.
TEST(Dialogue, StartsALineOfItsOwnWhereATerminalsInputEndedMidLine) {
  struct {
    std::string typed;
    input_source source;
    std::string out;
    std::string err;
  } const cases[] = {
      {"", input_source::terminal, prompt, "\nErrore: manca il numeratore." + mistyped},
      {"  ", input_source::terminal, prompt, "\nErrore: manca il numeratore." + mistyped},
      {"12", input_source::terminal, prompt, "\nErrore: manca il denominatore." + mistyped},
      {"12\n", input_source::terminal, prompt, "Errore: manca il denominatore." + mistyped},
      {"12\n ", input_source::terminal, prompt, "\nErrore: manca il denominatore." + mistyped},
      {"abc", input_source::terminal, prompt,
       "\nErrore: il numeratore \"abc\" non e' un numero intero." + mistyped},
      {"abc def\n", input_source::terminal, prompt,
       "Errore: il numeratore \"abc\" non e' un numero intero." + mistyped},
      {"12 18", input_source::terminal, prompt + "\n" + result_intro + "2/3\n", ""},
      {"12 18\n", input_source::terminal, prompt + result_intro + "2/3\n", ""},
      {"12 18 ", input_source::terminal, prompt + result_intro + "2/3\n", ""},
      {"", input_source::stream, prompt, "Errore: manca il numeratore." + mistyped},
      {"12", input_source::stream, prompt, "Errore: manca il denominatore." + mistyped},
      {"12 18", input_source::stream, prompt + result_intro + "2/3\n", ""},
  };
  for (const auto& c : cases) {
    const run_result r = run(c.typed, c.source);
    EXPECT_EQ(r.out, c.out) << c.typed;
    EXPECT_EQ(r.err, c.err) << c.typed;
  }
}

// Input that never ends: the typed text, then one character over and over, handed out one at a
// time and counted. It gives up after a megabyte, so that a reader that does not stop fails the
// test instead of hanging it.
class endless_input : public std::streambuf {
 public:
  endless_input(std::string typed, char repeated) : typed_(std::move(typed)), repeated_(repeated) {}
  std::size_t taken = 0;

 protected:
  int_type underflow() override {
    if (taken == std::size_t{1} << 20U) {
      return traits_type::eof();
    }
    current_ = taken < typed_.size() ? typed_[taken] : repeated_;
    ++taken;
    setg(&current_, &current_, &current_ + 1);
    return traits_type::to_int_type(current_);
  }

 private:
  std::string typed_;
  char repeated_;
  char current_ = 0;
};

TEST(Dialogue, TakesOnlyWhatItNeedsOfEndlessInput) {
  struct {
    std::string typed;
    char repeated;
    std::string error;
  } const cases[] = {
      {"", '\0',
       "Errore: il numeratore \"\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
       "\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
       "\\x00\\x00\\x00\\x00...\" non e' un numero intero." +
           mistyped},
      {"", 'x',
       "Errore: il numeratore \"" + std::string(24, 'x') + "...\" non e' un numero intero." +
           mistyped},
      {"", '7',
       "Errore: il numeratore " + std::string(24, '7') + "... e' troppo grande." + out_of_range},
      {"12 ", 'x',
       "Errore: il denominatore \"" + std::string(24, 'x') + "...\" non e' un numero intero." +
           mistyped},
      {"-", '9',
       "Errore: il numeratore -" + std::string(23, '9') + "... e' troppo piccolo." + out_of_range},
      {"12", '.',
       "Errore: il numeratore \"12" + std::string(22, '.') + "...\" non e' un numero intero." +
           mistyped},
      {"12 18", ',',
       "Errore: il denominatore \"18" + std::string(22, ',') + "...\" non e' un numero intero." +
           mistyped},
  };
  for (const auto& c : cases) {
    endless_input typed(c.typed, c.repeated);
    std::istream in(&typed);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(dialogue_on(in, out, err), 1) << c.typed << c.repeated;
    EXPECT_EQ(err.str(), c.error) << c.typed << c.repeated;
    // The quote and one more character to know that "..." follows, besides what was typed.
    EXPECT_LE(typed.taken, c.typed.size() + 26) << c.typed << c.repeated;
  }
}

// A stream buffer reports a failed read by throwing, which the stream turns into its bad state.
// The page's WebAssembly has no exceptions, and so no such stream; its module's own failed reads
// are told apart through the program (test/program/program_test.py --web).
#if defined(__cpp_exceptions)
// Input whose reading fails after the typed text, as a directory or a broken device fails: the
// stream goes bad, which is not the end of the input.
class failing_input : public std::streambuf {
 public:
  explicit failing_input(const std::string& typed) : typed_(typed) {
    setg(typed_.data(), typed_.data(), typed_.data() + typed_.size());
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("read error"); }

 private:
  std::string typed_;
};

TEST(Dialogue, ReportsAnInputThatCannotBeReadAsSuch) {
  struct {
    std::string typed;
    std::string error;
  } const cases[] = {
      {"", "Errore: non e' stato possibile leggere il numeratore.\n"},
      {"  12", "Errore: non e' stato possibile leggere il numeratore.\n"},
      {"12 ", "Errore: non e' stato possibile leggere il denominatore.\n"},
      // Digits cut short by the failure are not a term.
      {"12 1", "Errore: non e' stato possibile leggere il denominatore.\n"},
      {"12 18,", "Errore: non e' stato possibile leggere il denominatore.\n"},
  };
  for (const auto& c : cases) {
    failing_input typed(c.typed);
    std::istream in(&typed);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(dialogue_on(in, out, err), 1) << c.typed;
    EXPECT_EQ(out.str(), prompt) << c.typed;
    EXPECT_EQ(err.str(), c.error) << c.typed;
  }
}
#endif

// Stands for standard output on a full disk: every write fails.
class full_device : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(Dialogue, FailsWhenTheResultCannotBeWritten) {
  std::istringstream in("12 18\n");
  full_device device;
  std::ostream out(&device);
  std::ostringstream err;
  EXPECT_EQ(dialogue_on(in, out, err), 1);
  EXPECT_EQ(err.str(), "Errore: non e' stato possibile scrivere il risultato.\n");
}

// A console: what is written reaches the screen only when the stream is flushed.
class console : public std::stringbuf {
 public:
  std::string screen;

 protected:
  int sync() override {
    screen = str();
    return 0;
  }
};

// Input that notes, when the program first waits on it, whether the prompt is on the screen.
class keyboard : public std::streambuf {
 public:
  explicit keyboard(const console& shown) : shown_(shown) {}
  bool prompt_was_shown = false;

 protected:
  int_type underflow() override {
    prompt_was_shown = shown_.screen == prompt;
    return traits_type::eof();
  }

 private:
  const console& shown_;
};

TEST(Dialogue, ShowsThePromptBeforeWaitingForInput) {
  console shown;
  keyboard typed(shown);
  std::ostream out(&shown);
  std::istream in(&typed);
  std::ostringstream err;
  dialogue_on(in, out, err);
  EXPECT_TRUE(typed.prompt_was_shown);
}

}  // namespace
}  // namespace riduci

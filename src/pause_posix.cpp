// There is no PAUSE command outside Windows, and handing the word to a shell would run whatever
// program of that name comes first on PATH. So the program waits by itself, the way the Italian
// Windows console does: it shows the same text and takes any single key, without Enter and
// without echo.
//
// Only a terminal has a user who can press a key. When standard input is a pipe or a file the
// pause is skipped silently, so that scripted runs print nothing but the dialogue.

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <string_view>

#include "pause.hpp"

namespace riduci {

namespace {

constexpr std::string_view pause_text = "Premere un tasto per continuare . . . ";

// A signal that ends the process while the key is awaited must still put the terminal back;
// the handler can only find the settings here.
termios settings_to_restore;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

extern "C" void restore_terminal_and_reraise(int signal_number) {
  tcsetattr(STDIN_FILENO, TCSANOW, &settings_to_restore);
  static_cast<void>(std::signal(signal_number, SIG_DFL));
  static_cast<void>(std::raise(signal_number));
}

struct signal_disposition {
  // cppcheck-suppress unusedStructMember ; it is used, but only through the brace-initialised array
  int signal_number;
  struct sigaction previous;
};

// Puts the terminal into key-at-a-time mode for as long as it lives, and back as it was after.
class raw_terminal {
 public:
  explicit raw_terminal(const termios& original) {
    settings_to_restore = original;
    struct sigaction handler {};
    handler.sa_handler = restore_terminal_and_reraise;
    sigemptyset(&handler.sa_mask);
    for (auto& disposition : ending_signals_) {
      sigaction(disposition.signal_number, nullptr, &disposition.previous);
      // A signal the caller chose to ignore (nohup, say) stays ignored.
      if (disposition.previous.sa_handler != SIG_IGN) {
        sigaction(disposition.signal_number, &handler, nullptr);
      }
    }
    termios raw = original;
    // Every key is a key: Ctrl-C, Ctrl-D and the like arrive as bytes instead of acting.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Flushing drops keys typed before the pause, which would otherwise end it unread.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  }

  raw_terminal(const raw_terminal&) = delete;
  raw_terminal(raw_terminal&&) = delete;
  raw_terminal& operator=(const raw_terminal&) = delete;
  raw_terminal& operator=(raw_terminal&&) = delete;

  ~raw_terminal() {
    // Flushing again drops the rest of a key that sends several bytes, such as an arrow, so the
    // shell does not receive it.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings_to_restore);
    for (const auto& disposition : ending_signals_) {
      sigaction(disposition.signal_number, &disposition.previous, nullptr);
    }
  }

 private:
  std::array<signal_disposition, 4> ending_signals_{
      {{SIGHUP, {}}, {SIGINT, {}}, {SIGQUIT, {}}, {SIGTERM, {}}}};
};

void read_one_key() {
  std::array<char, 16> key{};
  while (read(STDIN_FILENO, key.data(), key.size()) < 0 && errno == EINTR) {
  }
}

}  // namespace

void wait_for_user() {
  termios original{};
  if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &original) != 0) {
    return;
  }
  {
    // The text comes after the switch, so that a key pressed as soon as it shows is not flushed.
    const raw_terminal key_at_a_time(original);
    std::cout << pause_text << std::flush;
    read_one_key();
  }
  std::cout << std::endl;
}

}  // namespace riduci

// There is no PAUSE command outside Windows, and handing the word to a shell would run whatever
// program of that name comes first on PATH. So the program waits by itself, the way the Italian
// Windows console does: it shows the same text and takes any single key, without Enter and
// without echo.
//
// Only a terminal has a user who can press a key. When standard input is a pipe or a file the
// pause is skipped silently, so that scripted runs print nothing but the dialogue.
//
// While the key is awaited, the terminal is in key-at-a-time mode. Every way out of the wait puts
// it back as it was: the key, a signal that ends the process, and a stop for job control. After a
// stop, a continue in the foreground makes it key-at-a-time again. A stop comes only as a signal
// from outside: at the pause, Ctrl-Z is a key. The calls to the terminal and to the signals are not
// checked: when they fail, the best is to go on waiting, and the pause has no way to report.

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <numeric>

#include "pause.hpp"

namespace riduci {

namespace {

// An arrow or a function key sends several bytes, which may arrive in pieces over a slow
// connection. Bytes that come within this time of the one before belong to the same key. So does
// the rest of an escape sequence (below), however late it comes.
constexpr int rest_of_key_ms = 50;

// How far the bytes read so far are into an escape sequence. Once its introducer has come (ESC [ or
// ESC O), the rest is awaited without a limit: a slow connection may hold it back longer than any
// wait. A lone ESC may be the Escape key itself, so what follows it gets only the moment above.
enum class in_sequence { no, after_escape, in_parameters, before_last_byte };

in_sequence after_byte(in_sequence state, char byte) {
  switch (state) {
    case in_sequence::after_escape:
      if (byte == '[') {
        return in_sequence::in_parameters;
      }
      if (byte == 'O') {
        return in_sequence::before_last_byte;
      }
      break;
    case in_sequence::in_parameters:
      // Parameters and intermediates are 0x20 to 0x3F; any other byte ends the sequence.
      if (byte >= 0x20 && byte <= 0x3f) {
        return in_sequence::in_parameters;
      }
      return in_sequence::no;
    case in_sequence::before_last_byte:
      return in_sequence::no;
    case in_sequence::no:
      break;
  }
  return byte == '\x1b' ? in_sequence::after_escape : in_sequence::no;
}

bool announces_more(in_sequence state) {
  return state == in_sequence::in_parameters || state == in_sequence::before_last_byte;
}

// The signal handlers can only find the two settings here.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
termios settings_to_restore;
termios key_at_a_time;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// GCOVR_EXCL_START: the tests run it, but the process it ends never writes its coverage counts.
extern "C" void restore_terminal_and_reraise(int signal_number) {
  tcsetattr(STDIN_FILENO, TCSANOW, &settings_to_restore);
  static_cast<void>(std::signal(signal_number, SIG_DFL));
  static_cast<void>(std::raise(signal_number));
}
// GCOVR_EXCL_STOP

void catch_signal(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// Continued in the background, the process must leave the terminal alone; it gets it back, and
// SIGCONT again, when it is brought to the foreground.
extern "C" void resume_key_at_a_time(int /*signal_number*/) {
  if (tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    tcsetattr(STDIN_FILENO, TCSANOW, &key_at_a_time);
  }
}

// A stop hands the terminal back to the shell as it was. The stop itself is the default action,
// taken from inside the handler, which carries on when the process is continued. The kernel
// discards the stop when no shell could continue the process, as when a terminal window runs it
// directly and it leads its own session. The pause then goes on, key-at-a-time again.
//
// When a script runs the program, a stop sent to the whole job may stop the script first. Its shell
// may then take the terminal back before the settings are put back here. They are put back all the
// same, with SIGTTOU held back. Otherwise SIGTTOU would stop the process in the background with the
// terminal left key-at-a-time, and the stop below would come only after the continue.
extern "C" void restore_terminal_and_stop(int signal_number) {
  sigset_t background_change;
  sigemptyset(&background_change);
  sigaddset(&background_change, SIGTTOU);
  sigset_t held_before;
  sigprocmask(SIG_BLOCK, &background_change, &held_before);
  tcsetattr(STDIN_FILENO, TCSANOW, &settings_to_restore);
  sigprocmask(SIG_SETMASK, &held_before, nullptr);
  static_cast<void>(std::signal(signal_number, SIG_DFL));
  sigset_t stop_signal;
  sigemptyset(&stop_signal);
  sigaddset(&stop_signal, signal_number);
  sigprocmask(SIG_UNBLOCK, &stop_signal, nullptr);
  static_cast<void>(std::raise(signal_number));
  catch_signal(signal_number, restore_terminal_and_stop);
  resume_key_at_a_time(signal_number);
}

// cppcheck sees the members used only through the brace-initialised array, and so not at all.
struct signal_disposition {
  // cppcheck-suppress unusedStructMember
  int signal_number;
  // cppcheck-suppress unusedStructMember
  void (*handler)(int);
  struct sigaction previous;
};

// Holds back the signals handled here while the terminal and the handlers change together.
class signals_held {
 public:
  template <std::size_t count>
  explicit signals_held(const std::array<signal_disposition, count>& dispositions) {
    sigset_t held;
    sigemptyset(&held);
    for (const auto& disposition : dispositions) {
      sigaddset(&held, disposition.signal_number);
    }
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }

  signals_held(const signals_held&) = delete;
  signals_held(signals_held&&) = delete;
  signals_held& operator=(const signals_held&) = delete;
  signals_held& operator=(signals_held&&) = delete;

  ~signals_held() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_{};
};

// Puts the terminal into key-at-a-time mode for as long as it lives, and back as it was after.
class raw_terminal {
 public:
  explicit raw_terminal(const termios& original) {
    const signals_held held(dispositions_);
    settings_to_restore = original;
    key_at_a_time = original;
    // Every key is a key: Ctrl-C, Ctrl-D, Ctrl-Z and the like arrive as bytes instead of acting,
    // and Ctrl-S and Ctrl-Q too, rather than freezing and thawing the terminal's output.
    key_at_a_time.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    key_at_a_time.c_iflag &= ~static_cast<tcflag_t>(IXON);
    key_at_a_time.c_cc[VMIN] = 1;
    key_at_a_time.c_cc[VTIME] = 0;
    for (auto& disposition : dispositions_) {
      sigaction(disposition.signal_number, nullptr, &disposition.previous);
      // A signal the caller chose to ignore (nohup, say) stays ignored.
      if (disposition.previous.sa_handler != SIG_IGN) {
        catch_signal(disposition.signal_number, disposition.handler);
      }
    }
    // Flushing drops keys typed before the pause, which would otherwise end it unread.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &key_at_a_time);
  }

  raw_terminal(const raw_terminal&) = delete;
  raw_terminal(raw_terminal&&) = delete;
  raw_terminal& operator=(const raw_terminal&) = delete;
  raw_terminal& operator=(raw_terminal&&) = delete;

  ~raw_terminal() {
    const signals_held held(dispositions_);
    // Flushing again drops whatever is left of the key, so the shell does not receive it.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &settings_to_restore);
    for (const auto& disposition : dispositions_) {
      sigaction(disposition.signal_number, &disposition.previous, nullptr);
    }
  }

 private:
  std::array<signal_disposition, 6> dispositions_{{
      {SIGHUP, restore_terminal_and_reraise, {}},
      {SIGINT, restore_terminal_and_reraise, {}},
      {SIGQUIT, restore_terminal_and_reraise, {}},
      {SIGTERM, restore_terminal_and_reraise, {}},
      {SIGTSTP, restore_terminal_and_stop, {}},
      {SIGCONT, resume_key_at_a_time, {}},
  }};
};

// Waits for one key and takes all of its bytes: the rest of an escape sequence, and whatever
// comes within a moment of the last byte. A signal that interrupts the wait (a continue after a
// stop, say) does not end it; the end of input does.
void read_one_key() {
  std::array<char, 256> bytes{};
  pollfd more{.fd = STDIN_FILENO, .events = POLLIN, .revents = 0};
  bool started = false;
  in_sequence state = in_sequence::no;
  for (;;) {
    if (started && !announces_more(state)) {
      const int ready = poll(&more, 1, rest_of_key_ms);
      if (ready < 0 && errno == EINTR) {
        continue;
      }
      if (ready <= 0) {
        return;
      }
    }
    const ssize_t taken = read(STDIN_FILENO, bytes.data(), bytes.size());
    if (taken < 0 && errno == EINTR) {
      continue;
    }
    if (taken <= 0) {
      return;
    }
    started = true;
    state = std::accumulate(bytes.begin(), bytes.begin() + taken, state, after_byte);
  }
}

}  // namespace

void wait_for_user(writer& out) {
  termios original{};
  if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &original) != 0) {
    return;
  }
  {
    // The text comes after the switch, so that a key pressed as soon as it shows is not flushed.
    const raw_terminal key_at_a_time_mode(original);
    out.write(pause_text());
    out.flush();
    read_one_key();
  }
  out.write("\n");
  out.flush();
}

}  // namespace riduci

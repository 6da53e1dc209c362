// Test equipment, preloaded into the program (LD_PRELOAD): it holds one of the program's calls to
// tcsetattr, just before or just after the real call, until the test lets it go. A race that
// lasts a few instructions in the program then lasts as long as the test needs to put a signal
// or a key into it, and the test knows when it is there.
//
// RIDUCI_HOLD="N WHEN REPORT RELEASE": the Nth call (from 1, counting calls from signal handlers
// too) is held before or after the real call (WHEN is "before" or "after"). While held, it writes
// "held\n" to the file descriptor REPORT, then waits for one byte on RELEASE. Signals that arrive
// meanwhile are handled as they would be at that point of the program.

#include <dlfcn.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct hold {
  long call = 0;
  bool after = false;
  int report = -1;
  int release = -1;
};

hold wanted_hold() {
  hold wanted;
  const char* setting = std::getenv("RIDUCI_HOLD");
  std::array<char, 8> when{};
  if (setting == nullptr || std::sscanf(setting, "%ld %7s %d %d", &wanted.call, when.data(),
                                        &wanted.report, &wanted.release) != 4) {
    return {};
  }
  wanted.after = std::strcmp(when.data(), "after") == 0;
  return wanted;
}

// Leaves errno as the real call set it, so that the program sees only the delay.
void wait_for_release(const hold& wanted) {
  const int saved = errno;
  // A report that fails only delays the test's wait until its limit.
  const ssize_t reported = write(wanted.report, "held\n", 5);
  static_cast<void>(reported);
  char go = 0;
  while (read(wanted.release, &go, 1) < 0 && errno == EINTR) {
  }
  errno = saved;
}

}  // namespace

extern "C" int tcsetattr(int fd, int actions, const termios* settings) {
  using call_type = int (*)(int, int, const termios*);
  static const hold wanted = wanted_hold();
  static const auto real = reinterpret_cast<call_type>(dlsym(RTLD_NEXT, "tcsetattr"));
  static long calls = 0;
  const bool held = ++calls == wanted.call;
  if (held && !wanted.after) {
    wait_for_release(wanted);
  }
  const int result = real(fd, actions, settings);
  if (held && wanted.after) {
    wait_for_release(wanted);
  }
  return result;
}

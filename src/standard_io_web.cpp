// In the page the program reads and writes WASI's standard input, output and error by plain
// read() and write(), as the page answers them (web/src/replay.mjs), and needs none of the C++
// library's streams and locales, which would be most of its module.

#include <unistd.h>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "io.hpp"

namespace riduci {

namespace {

constexpr std::size_t buffer_size = 256;

// Standard input, read a buffer at a time.
struct input {
  std::array<char, buffer_size> buffer;
  std::size_t next;
  std::size_t filled;
};

// A read that returns nothing is the end of the input. A read that fails is not: from a folder
// under Node's WASI, say. The page's input never fails.
int next_byte(void* context) {
  input& in = *static_cast<input*>(context);
  if (in.next == in.filled) {
    const ssize_t taken = read(STDIN_FILENO, in.buffer.data(), in.buffer.size());
    if (taken <= 0) {
      return taken == 0 ? reader::end : reader::failed_read;
    }
    in.next = 0;
    in.filled = static_cast<std::size_t>(taken);
  }
  return static_cast<unsigned char>(in.buffer[in.next++]);
}

// Standard output or error, sent on at each flush, or when its buffer is full. Once a write has
// failed, the rest is dropped: the next flush reports it.
struct output {
  int fd;
  std::array<char, buffer_size> buffer;
  std::size_t used;
  bool failed;
};

void send(output& out) {
  std::size_t sent = 0;
  while (sent < out.used && !out.failed) {
    const std::span<const char> unsent = std::span(out.buffer).subspan(sent, out.used - sent);
    const ssize_t written = write(out.fd, unsent.data(), unsent.size());
    out.failed = written <= 0;
    sent += out.failed ? 0 : static_cast<std::size_t>(written);
  }
  out.used = 0;
}

void write_text(void* context, std::string_view text) {
  output& out = *static_cast<output*>(context);
  for (const char c : text) {
    if (out.used == out.buffer.size()) {
      send(out);
    }
    out.buffer[out.used++] = c;
  }
}

bool flush_text(void* context) {
  output& out = *static_cast<output*>(context);
  send(out);
  return !out.failed;
}

}  // namespace

// The streams' state starts as zeros, so that it takes no room in the module's data.
standard_io open_standard_io() {
  static input in;
  static output out;
  static output err;
  out.fd = STDOUT_FILENO;
  err.fd = STDERR_FILENO;
  return {reader(next_byte, &in), writer(write_text, flush_text, &out),
          writer(write_text, flush_text, &err)};
}

}  // namespace riduci

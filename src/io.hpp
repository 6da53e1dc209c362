#pragma once

#include <string_view>

namespace riduci {

// The reader and the writer that the dialogue and the pause use: standard input, output and error,
// or a test's text. Each is a context and plain functions of it, not virtual functions. A
// position-independent program has to relocate virtual tables, in a section of their own, and the
// page's module would carry their type information and the C++ library's code for it.

// The input, a byte at a time.
class reader {
 public:
  // What peek returns once the input has ended, or failed.
  static constexpr int end = -1;
  // What a reader's next_byte returns where a read has failed, which is not the end of the input.
  static constexpr int failed_read = -2;

  // Takes the next byte of the input CONTEXT and returns it as an unsigned char; or end, or
  // failed_read. Once it has returned either, it is not called again.
  using next_byte = int (*)(void* context);

  reader(next_byte next, void* context) : next_(next), context_(context) {}

  // The next byte, as an unsigned char, left unread; or end.
  int peek() {
    if (peeked_ == none) {
      peeked_ = next_(context_);
      failed_ = peeked_ == failed_read;
      ended_ = peeked_ == end;
      if (failed_) {
        peeked_ = end;
      }
    }
    return peeked_;
  }

  // Takes the byte peek returns. Call it only after peek has returned a byte.
  void skip() { peeked_ = none; }

  // True once a read has failed: an input that cannot be read, as opposed to one that has ended.
  [[nodiscard]] bool failed() const { return failed_; }

  // True once the input has ended.
  [[nodiscard]] bool ended() const { return ended_; }

 private:
  static constexpr int none = -3;  // nothing peeked yet

  next_byte next_ = nullptr;
  void* context_ = nullptr;
  int peeked_ = none;
  bool failed_ = false;
  bool ended_ = false;
};

// The output. What is written may wait until the next flush.
class writer {
 public:
  // Adds TEXT to the output CONTEXT.
  using write_text = void (*)(void* context, std::string_view text);
  // Sends on what is written. Returns true when all that was written since the output was opened
  // has gone.
  using flush_text = bool (*)(void* context);

  writer(write_text add, flush_text send, void* context)
      : write_(add), flush_(send), context_(context) {}

  void write(std::string_view text) { write_(context_, text); }

  bool flush() { return flush_(context_); }

 private:
  write_text write_ = nullptr;
  flush_text flush_ = nullptr;
  void* context_ = nullptr;
};

// The program's standard input, output and error.
struct standard_io {
  reader in;
  writer out;
  writer err;
};

// Opens them once, before the program reads or writes anything: the C++ library's streams in a
// console (src/streams.cpp), and in the page WASI's own, which need no streams
// (src/standard_io_web.cpp).
standard_io open_standard_io();

}  // namespace riduci

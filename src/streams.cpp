// The console programs read and write through the C++ library's standard streams.

#include "streams.hpp"

#include <iostream>
#include <string_view>

namespace riduci {

namespace {

int next_byte(void* context) {
  std::istream& in = *static_cast<std::istream*>(context);
  const auto c = in.get();
  if (!std::istream::traits_type::eq_int_type(c, std::istream::traits_type::eof())) {
    return c;
  }
  return in.bad() ? reader::failed_read : reader::end;
}

void write_text(void* context, std::string_view text) {
  static_cast<std::ostream*>(context)->write(text.data(),
                                             static_cast<std::streamsize>(text.size()));
}

bool flush_text(void* context) {
  return static_cast<bool>(static_cast<std::ostream*>(context)->flush());
}

}  // namespace

reader reader_of(std::istream& in) { return {next_byte, &in}; }

writer writer_of(std::ostream& out) { return {write_text, flush_text, &out}; }

standard_io open_standard_io() {
  // Without stdio sync, a read error sets badbit instead of looking like the end of the input, so
  // that it is reported as such rather than as a missing term.
  std::ios::sync_with_stdio(false);
  return {reader_of(std::cin), writer_of(std::cout), writer_of(std::cerr)};
}

}  // namespace riduci

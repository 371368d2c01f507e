#include "state/frame_writer.hpp"

#include <algorithm>

namespace skirmosim::state::frames {

void Writer::str(std::string_view s) {
  const bool plain = std::all_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && c != '"' && c != '\\';
  });
  if (plain) {
    ch('"');
    raw(s);
    ch('"');
    return;
  }
  json::Out escaped;
  escaped.str(s);
  raw(escaped.buf);
}

void Writer::grow(std::size_t k) { buf_.resize(std::max(2 * buf_.size(), n_ + k)); }

}  // namespace skirmosim::state::frames

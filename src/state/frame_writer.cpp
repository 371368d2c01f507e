/*
 * Holds the writers' less frequent work: quoting a string, escaped only if it needs it, and
 * enlarging the buffer.
 */
#include "state/frame_writer.hpp"

#include <algorithm>

namespace skirmosim::state::frames {

void Text::str(std::string_view s) {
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

// Doubling alone may not fit a large k. The resize may move the storage, so both pointers are
// rebuilt from the offset n.
void Writer::grow(std::size_t k) {
  const auto n = static_cast<std::size_t>(p_ - buf_.data());
  buf_.resize(std::max(2 * buf_.size(), n + k));
  p_ = buf_.data() + n;
  end_ = buf_.data() + buf_.size();
}

}  // namespace skirmosim::state::frames

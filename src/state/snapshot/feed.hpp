#pragma once
// The byte encodings of the state hash. Every value goes into one running FNV-1a 64 state as
// fixed-width little-endian bytes; nothing of the stream is kept.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/debug.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"

namespace skirmosim::state::snapshot {

// A section tag: the number whose big-endian bytes spell the four letters.
constexpr std::uint32_t tag_of(std::string_view letters) {
  std::uint32_t v = 0;
  for (char c : letters) v = (v << 8) | static_cast<unsigned char>(c);
  return v;
}

class Feed {
 public:
  std::uint64_t digest() const { return state_; }
  std::uint64_t bytes() const { return bytes_; }

  void raw(std::string_view b) {
    state_ = debug::fnv1a64(b, state_);
    bytes_ += b.size();
  }
  void byte(std::uint8_t v) { raw(std::string_view(reinterpret_cast<const char*>(&v), 1)); }
  void flag(bool v) { byte(v ? 1 : 0); }
  void u32(std::uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    raw(std::string_view(b, 4));
  }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void u64(std::uint64_t v) {
    u32(static_cast<std::uint32_t>(v));
    u32(static_cast<std::uint32_t>(v >> 32));
  }
  // An 8- or 16-bit value, a bool or an enumeration code, zero-extended.
  template <class T>
  void wide(T v) {
    if constexpr (std::is_enum_v<T>)
      u32(static_cast<std::uint32_t>(static_cast<std::underlying_type_t<T>>(v)));
    else
      u32(static_cast<std::uint32_t>(v));
  }
  void count(std::size_t n) { u32(static_cast<std::uint32_t>(n)); }
  void id(EntityId e) {
    u32(e.index);
    u32(e.generation);
  }
  void point(Vec2 p) {
    i32(p.x);
    i32(p.y);
  }
  void tag(std::uint32_t t) { u32(t); }
  void zeros(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) byte(0);
  }

  // ---- optional values ----
  void flagged_id(const std::optional<EntityId>& v) {
    flag(v.has_value());
    if (v) id(*v);
  }
  void flagged_point(const std::optional<Vec2>& v) {
    flag(v.has_value());
    if (v) point(*v);
  }
  void zero_filled_id(const std::optional<EntityId>& v) {
    flag(v.has_value());
    if (v)
      id(*v);
    else
      zeros(8);
  }
  void bare_id(const std::optional<EntityId>& v) {
    if (v) id(*v);
  }
  template <class T>
  void minus_one(const std::optional<T>& v) {
    u32(v ? static_cast<std::uint32_t>(*v) : 0xFFFFFFFFu);
  }
  // The top value wraps onto an absent one's zero: the hash is taken before a load checks its
  // members. Only a time held at the counter's top (a strike's crown share, a fall's landing)
  // stands there, and no tick reaches it.
  void plus_one(const std::optional<std::uint32_t>& v) {
    u32(v ? static_cast<std::uint32_t>(*v + 1u) : 0u);
  }

 private:
  std::uint64_t state_ = debug::fnv1a64({});
  std::uint64_t bytes_ = 0;
};

}  // namespace skirmosim::state::snapshot

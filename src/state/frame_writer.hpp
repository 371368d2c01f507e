#pragma once
// What the parts of the frame share: the compact writer, the tick rounding of a duration, and a
// row's column table, whose names are the host's field list and whose writers fill the row.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "json/writer.hpp"

namespace skirmosim::state::frames {

// The frame's own buffer: a frame is a few thousand integers and punctuation, each written in
// place with one room check, where a string's append costs a call a piece.
class Writer {
 public:
  Writer() { buf_.resize(8192); }

  void ch(char c) {
    room(1);
    buf_[n_++] = c;
  }
  void raw(std::string_view s) {
    if (s.empty()) return;  // an empty view may hold no pointer, which memcpy must not see
    room(s.size());
    std::memcpy(buf_.data() + n_, s.data(), s.size());
    n_ += s.size();
  }
  void null() { raw("null"); }
  // A JSON string, escaped as the document writer escapes it.
  void str(std::string_view s);
  // A ',' before every item but the first.
  void sep(bool& first) {
    if (!first) ch(',');
    first = false;
  }
  void key(std::string_view k) {
    room(k.size() + 3);
    buf_[n_++] = '"';
    if (!k.empty()) std::memcpy(buf_.data() + n_, k.data(), k.size());
    n_ += k.size();
    buf_[n_++] = '"';
    buf_[n_++] = ':';
  }
  void num(std::int64_t v) {
    room(20);
    n_ += json::int_text(buf_.data() + n_, v);
  }
  void flag(bool b) {
    if (b)
      raw("true");
    else
      raw("false");
  }
  // An array of what `item` writes for each element.
  template <class List, class Item>
  void array(const List& list, Item item) {
    ch('[');
    bool first = true;
    for (const auto& v : list) {
      sep(first);
      item(v);
    }
    ch(']');
  }
  template <class List>
  void nums(const List& values) {
    array(values, [this](std::int64_t v) { num(v); });
  }
  // The text written so far; the writer is spent.
  std::string take() {
    buf_.resize(n_);
    return std::move(buf_);
  }

 private:
  void room(std::size_t k) {
    if (buf_.size() - n_ < k) grow(k);
  }
  void grow(std::size_t k);
  std::string buf_;
  std::size_t n_ = 0;
};

// Whole ticks a duration needs, rounded up.
inline std::int64_t ceil_ticks(std::int64_t ms, std::int32_t tick_ms) {
  return (ms + tick_ms - 1) / tick_ms;
}

// One column of a row record R: its host name and the writer of its value.
template <class R>
struct Column {
  std::string_view name;
  void (*write)(Writer&, const R&);
};

// A column of a plain integer member.
template <class R, std::int64_t R::*M>
void member(Writer& w, const R& r) {
  w.num(r.*M);
}

template <class R, std::size_t N>
constexpr std::array<std::string_view, N> names_of(const std::array<Column<R>, N>& columns) {
  std::array<std::string_view, N> out{};
  for (std::size_t k = 0; k < N; ++k) out[k] = columns[k].name;
  return out;
}

template <class R, std::size_t N>
void write_row(Writer& w, const std::array<Column<R>, N>& columns, const R& row) {
  w.ch('[');
  for (std::size_t k = 0; k < N; ++k) {
    if (k) w.ch(',');
    columns[k].write(w, row);
  }
  w.ch(']');
}

}  // namespace skirmosim::state::frames

#pragma once
// What the parts of the frame share: the compact writer, the tick rounding of a duration, and a
// row's column table, whose names are the host's field list and whose writers fill the row.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "json/writer.hpp"

namespace skirmosim::state::frames {

struct Writer {
  json::Out o;
  // A ',' before every item but the first.
  void sep(bool& first) {
    if (!first) o.ch(',');
    first = false;
  }
  void key(std::string_view k) {
    o.ch('"');
    o.raw(k);
    o.raw("\":");
  }
  void num(std::int64_t v) { o.i64(v); }
  void flag(bool b) { o.boolean(b); }
  // An array of what `item` writes for each element.
  template <class List, class Item>
  void array(const List& list, Item item) {
    o.ch('[');
    bool first = true;
    for (const auto& v : list) {
      sep(first);
      item(v);
    }
    o.ch(']');
  }
  template <class List>
  void nums(const List& values) {
    array(values, [this](std::int64_t v) { num(v); });
  }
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
  w.o.ch('[');
  for (std::size_t k = 0; k < N; ++k) {
    if (k) w.o.ch(',');
    columns[k].write(w, row);
  }
  w.o.ch(']');
}

}  // namespace skirmosim::state::frames

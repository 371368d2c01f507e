#pragma once
// What the parts of the frame share: the compact writer and the text of a run it made room for,
// the tick rounding of a duration, and a row's column table, whose names are the host's field
// list and whose writers fill the row.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "json/writer.hpp"

namespace skirmosim::state::frames {

// Room reserved for a run of writes, such as a row: each write is a store, with no check of its
// own. The widest integer takes 20 bytes, and a string escaped 6 a byte and its 2 quotes.
class Text {
 public:
  explicit Text(char* p) : p_(p) {}
  void ch(char c) { *p_++ = c; }
  void raw(std::string_view s) {
    if (s.empty()) return;  // an empty view may hold no pointer, which memcpy must not see
    std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }
  void null() { raw("null"); }
  void num(std::int64_t v) { p_ += json::int_text(p_, v); }
  void flag(bool b) {
    if (b)
      raw("true");
    else
      raw("false");
  }
  template <std::size_t N>
  void nums(const std::array<std::int64_t, N>& values) {
    ch('[');
    for (std::size_t k = 0; k < N; ++k) {
      if (k) ch(',');
      num(values[k]);
    }
    ch(']');
  }
  // A JSON string, escaped as the document writer escapes it.
  void str(std::string_view s);
  char* end() const { return p_; }

 private:
  char* p_;
};
inline constexpr std::size_t INT_ROOM = 21;  // an integer and the comma before it
inline std::size_t str_room(std::string_view s) { return 6 * s.size() + 2; }

// The frame's own buffer: a frame is a few thousand integers and punctuation, each written in
// place with one room check, where a string's append costs a call a piece.
class Writer {
 public:
  Writer() {
    buf_.resize(8192);
    p_ = buf_.data();
    end_ = p_ + buf_.size();
  }
  // It points into its own buffer: a copy would write into the original's.
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void ch(char c) {
    room(1);
    *p_++ = c;
  }
  void raw(std::string_view s) {
    if (s.empty()) return;  // an empty view may hold no pointer, which memcpy must not see
    room(s.size());
    std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
  }
  // Fixed text, whose length is known where it is written: the copy is a move or two.
  template <std::size_t N>
  void lit(const char (&s)[N]) {
    room(N - 1);
    std::memcpy(p_, s, N - 1);
    p_ += N - 1;
  }
  void null() { lit("null"); }
  void str(std::string_view s) {
    reserved(str_room(s), [&](Text& t) { t.str(s); });
  }
  // Writes with `write`, into `k` bytes of room made first.
  template <class Write>
  void reserved(std::size_t k, Write write) {
    room(k);
    Text t(p_);
    write(t);
    p_ = t.end();
  }
  // A ',' before every item but the first.
  void sep(bool& first) {
    if (!first) ch(',');
    first = false;
  }
  void num(std::int64_t v) {
    room(20);
    p_ += json::int_text(p_, v);
  }
  void flag(bool b) {
    if (b)
      lit("true");
    else
      lit("false");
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
    buf_.resize(static_cast<std::size_t>(p_ - buf_.data()));
    return std::move(buf_);
  }

 private:
  void room(std::size_t k) {
    if (static_cast<std::size_t>(end_ - p_) < k) grow(k);
  }
  void grow(std::size_t k);
  std::string buf_;
  char* p_ = nullptr;  // the end of the text, within buf_
  char* end_ = nullptr;
};

// Whole ticks a duration needs, rounded up.
inline std::int64_t ceil_ticks(std::int64_t ms, std::int32_t tick_ms) {
  return (ms + tick_ms - 1) / tick_ms;
}

// One column of a row record R: its host name, the writer of its value, and the room its text
// and the comma before it can take.
template <class R>
struct Column {
  std::string_view name;
  void (*write)(Text&, const R&);
  std::size_t room = INT_ROOM;
};

// A column of a plain integer member.
template <class R, std::int64_t R::*M>
void member(Text& t, const R& r) {
  t.num(r.*M);
}

template <class R, std::size_t N>
constexpr std::array<std::string_view, N> names_of(const std::array<Column<R>, N>& columns) {
  std::array<std::string_view, N> out{};
  for (std::size_t k = 0; k < N; ++k) out[k] = columns[k].name;
  return out;
}

// The row's columns in order, into room made once for the row (and `extra` bytes, for a column
// whose text has no fixed bound), each writer called directly: the table is known when the code
// is made, so each column's code is laid in line.
template <const auto& COLUMNS, class R>
void write_row(Writer& w, const R& row, std::size_t extra = 0) {
  constexpr std::size_t ROOM = [] {
    std::size_t k = 2;
    for (const auto& c : COLUMNS) k += c.room;
    return k;
  }();
  w.reserved(ROOM + extra, [&](Text& t) {
    t.ch('[');
    const auto column = [&]<std::size_t K>() {
      constexpr auto write = COLUMNS[K].write;
      if constexpr (K > 0) t.ch(',');
      write(t, row);
    };
    [&]<std::size_t... K>(std::index_sequence<K...>) {
      (column.template operator()<K>(), ...);
    }(std::make_index_sequence<COLUMNS.size()>{});
    t.ch(']');
  });
}

}  // namespace skirmosim::state::frames

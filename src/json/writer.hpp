#pragma once
// The compact writer: no whitespace, integers exact in decimal, floats in their shortest
// round-trip form, object members of a tree in key order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace skirmosim::json {

// The shortest text that reads back as `f`, always marked as a float: "1.5", "2.0", "690.0",
// "1000000000000000.0", "1e16", "1.8446744073709552e19", "0.00001", "1e-7", "-0.0". Decimal
// notation for 1e-5 <= |f| < 1e16, else a mantissa and an exponent without '+' or padding.
// Not a number and the infinities, which JSON cannot hold, are written "null".
std::string format_float(double f);

// "00" to "99", two bytes each: the decimal digits of an integer are written two at a time.
inline constexpr std::array<char, 200> DIGIT_PAIRS = [] {
  std::array<char, 200> t{};
  for (int k = 0; k < 100; ++k) {
    t[2 * k] = static_cast<char>('0' + k / 10);
    t[2 * k + 1] = static_cast<char>('0' + k % 10);
  }
  return t;
}();

// How many decimal digits `v` has: most integers of a document are short.
inline std::size_t digit_count(std::uint64_t v) {
  std::size_t n = 1;
  for (;;) {
    if (v < 10) return n;
    if (v < 100) return n + 1;
    if (v < 1000) return n + 2;
    if (v < 10000) return n + 3;
    v /= 10000;
    n += 4;
  }
}

// Writes the decimal digits of `v` at `out` (room for 20 bytes) and returns their count.
inline std::size_t uint_text(char* out, std::uint64_t v) {
  const std::size_t n = digit_count(v);
  char* p = out + n;
  while (v >= 100) {
    p -= 2;
    std::memcpy(p, &DIGIT_PAIRS[2 * (v % 100)], 2);
    v /= 100;
  }
  if (v >= 10) {
    std::memcpy(p - 2, &DIGIT_PAIRS[2 * v], 2);
  } else {
    p[-1] = static_cast<char>('0' + v);
  }
  return n;
}

// The same for a signed integer, its '-' included (room for 20 bytes).
inline std::size_t int_text(char* out, std::int64_t v) {
  if (v >= 0) return uint_text(out, static_cast<std::uint64_t>(v));
  *out = '-';
  return 1 + uint_text(out + 1, std::uint64_t{0} - static_cast<std::uint64_t>(v));
}

// A byte buffer that JSON is written into.
class Out {
 public:
  std::string buf;

  void raw(std::string_view s) { buf.append(s); }
  void ch(char c) { buf.push_back(c); }
  void null() { raw("null"); }
  void boolean(bool b) { raw(b ? "true" : "false"); }
  // Inline: the documents are mostly integers.
  void u64(std::uint64_t v) {
    char b[20];
    buf.append(b, uint_text(b, v));
  }
  void i64(std::int64_t v) {
    char b[20];
    buf.append(b, int_text(b, v));
  }
  void f64(double f);
  // A JSON string: `"` and `\` escaped, \b \f \n \r \t for those controls, \u00xx for the
  // other bytes below 0x20; every other byte as it is.
  void str(std::string_view s);
  void value(const Value& v);
};

// The compact text of a tree.
std::string write(const Value& v);

}  // namespace skirmosim::json

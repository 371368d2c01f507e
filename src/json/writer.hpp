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

namespace detail {

[[gnu::always_inline]] inline char* put_pair(char* p, std::uint32_t pair) {
  std::memcpy(p, &DIGIT_PAIRS[2 * pair], 2);
  return p + 2;
}

// `y` is a value below 100^(PAIRS + 1) over 100^PAIRS, in 32.32 fixed point: its whole part is
// the leading pair, and each * 100 of the fraction brings the next pair above the point. The
// constants that make y were checked for every value of the range each one serves.
template <int PAIRS>
[[gnu::always_inline]] inline char* put_fraction(char* p, std::uint64_t y) {
  for (int k = 0; k < PAIRS; ++k) {
    y = std::uint64_t{static_cast<std::uint32_t>(y)} * 100;
    p = put_pair(p, static_cast<std::uint32_t>(y >> 32));
  }
  return p;
}

// The leading pair without its leading zero, then the rest.
template <int PAIRS>
[[gnu::always_inline]] inline char* put_digits(char* p, std::uint64_t y) {
  const auto lead = static_cast<std::uint32_t>(y >> 32);
  if (lead >= 10) {
    p = put_pair(p, lead);
  } else {
    *p++ = static_cast<char>('0' + lead);
  }
  return put_fraction<PAIRS>(p, y);
}

// A value below 10^8 over 10^6, and one below 2^32 over 10^8.
[[gnu::always_inline]] inline std::uint64_t over_1e6(std::uint64_t v) {
  return ((v * ((std::uint64_t{1} << 51) / 1000000 + 2)) >> 19) + 4;
}
[[gnu::always_inline]] inline std::uint64_t over_1e8(std::uint64_t v) {
  return ((v * ((std::uint64_t{1} << 58) / 100000000 + 1)) >> 26) + 4;
}

// `uint_text` of a value above 2^32 - 1.
std::size_t wide_uint_text(char* out, std::uint64_t v);

}  // namespace detail

// Writes the decimal digits of `v` at `out` (room for 20 bytes) and returns their count: a few
// multiplications by fixed-point reciprocals, one a pair of digits, and no division. Laid in
// line wherever it is called: a call would cost a quarter of it.
[[gnu::always_inline]] inline std::size_t uint_text(char* out, std::uint64_t v) {
  using namespace detail;
  char* p = out;
  if (v < 10) {
    *p++ = static_cast<char>('0' + v);
  } else if (v < 100) {
    p = put_pair(p, static_cast<std::uint32_t>(v));
  } else if (v < 10000) {
    p = put_digits<1>(p, v * 42949673);  // 2^32 / 100, rounded up
  } else if (v < 1000000) {
    p = put_digits<2>(p, v * 429497);  // 2^32 / 10^4, rounded up
  } else if (v < 100000000) {
    p = put_digits<3>(p, over_1e6(v));
  } else if (v <= 0xFFFFFFFF) {
    p = put_digits<4>(p, over_1e8(v));
  } else {
    return wide_uint_text(p, v);
  }
  return static_cast<std::size_t>(p - out);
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

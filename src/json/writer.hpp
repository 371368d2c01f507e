#pragma once
// The compact writer: no whitespace, integers exact in decimal, floats in their shortest
// round-trip form, object members of a tree in key order.

#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace skirmosim::json {

// The shortest text that reads back as `f`, always marked as a float: "1.5", "2.0", "690.0",
// "1000000000000000.0", "1e16", "1.8446744073709552e19", "0.00001", "1e-7", "-0.0". Decimal
// notation for 1e-5 <= |f| < 1e16, else a mantissa and an exponent without '+' or padding.
// Not a number and the infinities, which JSON cannot hold, are written "null".
std::string format_float(double f);

// A byte buffer that JSON is written into.
class Out {
 public:
  std::string buf;

  void raw(std::string_view s) { buf.append(s); }
  void ch(char c) { buf.push_back(c); }
  void null() { raw("null"); }
  void boolean(bool b) { raw(b ? "true" : "false"); }
  void u64(std::uint64_t v);
  void i64(std::int64_t v);
  void f64(double f);
  // A JSON string: `"` and `\` escaped, \b \f \n \r \t for those controls, \u00xx for the
  // other bytes below 0x20; every other byte as it is.
  void str(std::string_view s);
  void value(const Value& v);
};

// The compact text of a tree.
std::string write(const Value& v);

}  // namespace skirmosim::json

/*
 * Turns a Value tree into compact JSON text by appending to a single string. write makes an Out,
 * Out::value walks the tree depth first and sends each scalar to the method for its kind, and the
 * finished buffer is moved out. Floats pass through format_float, which takes its digits from
 * std::to_chars and places the decimal point itself. Integers too wide for 32 bits reach
 * wide_uint_text, which hands the upper digits back to uint_text.
 */
#include "json/writer.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace skirmosim::json {

std::string format_float(double f) {
  if (!std::isfinite(f)) return "null";
  // Both zeros compare equal to 0, so signbit is what keeps the minus of -0.0.
  if (f == 0) return std::signbit(f) ? "-0.0" : "0.0";
  // The shortest round-trip digits, then laid out in our own notation.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
  std::string_view sci(buf, std::size_t(r.ptr - buf));  // "-d.ddde+XX"
  std::string out;
  if (sci[0] == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  // The copy gives atoi a terminating null, which to_chars does not write; atoi accepts the sign
  // and the padding, so "+02" gives 2.
  int exp = std::atoi(std::string(sci.substr(e + 1)).c_str());
  const int n = int(digits.size());
  if (exp >= -5 && exp < 16) {
    if (exp < 0) {
      out += "0.";
      // 1e-05 has exp -5, so four zeros go before its digit: 0.00001.
      out.append(std::size_t(-exp - 1), '0');
      out += digits;
    } else if (n <= exp + 1) {
      out += digits;
      // 690 arrives as 6.9e+02: digits "69" and exp 2, so one zero is added before ".0".
      out.append(std::size_t(exp + 1 - n), '0');
      out += ".0";
    } else {
      // 1234.5 has digits "12345" and exp 3: four digits, the point, then "5".
      out.append(digits, 0, std::size_t(exp + 1));
      out += '.';
      out.append(digits, std::size_t(exp + 1), std::string::npos);
    }
  } else {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits, 1, std::string::npos);
    }
    out += 'e';
    out += std::to_string(exp);
  }
  return out;
}

// The upper part may itself exceed 32 bits, and uint_text then calls back here once more: the
// largest value splits into 1844, 67440737 and 09551615. The lower part starts with put_pair
// because put_digits would drop the zero of "09".
std::size_t detail::wide_uint_text(char* out, std::uint64_t v) {
  // The digits above the last eight, then those eight with their zeros.
  char* p = out + uint_text(out, v / 100000000);
  const std::uint64_t y = over_1e6(v % 100000000);
  p = put_fraction<3>(put_pair(p, static_cast<std::uint32_t>(y >> 32)), y);
  return static_cast<std::size_t>(p - out);
}

void Out::f64(double f) { buf += format_float(f); }

void Out::str(std::string_view s) {
  static constexpr char HEX[] = "0123456789abcdef";
  buf.push_back('"');
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up do not turn negative and pass for controls.
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // Flushes the plain bytes before the escaped one in a single append; run then skips that byte,
    // as its escape replaces it.
    buf.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        buf += "\\\"";
        break;
      case '\\':
        buf += "\\\\";
        break;
      case '\b':
        buf += "\\b";
        break;
      case '\f':
        buf += "\\f";
        break;
      case '\n':
        buf += "\\n";
        break;
      case '\r':
        buf += "\\r";
        break;
      case '\t':
        buf += "\\t";
        break;
      default:
        buf += "\\u00";
        buf.push_back(HEX[c >> 4]);
        buf.push_back(HEX[c & 15]);
    }
  }
  buf.append(s.data() + run, s.size() - run);
  buf.push_back('"');
}

void Out::value(const Value& v) {
  using K = Value::Kind;
  switch (v.kind()) {
    case K::Null:
      null();
      return;
    case K::Bool:
      boolean(*v.as_bool());
      return;
    case K::PosInt:
      u64(*v.as_u64());
      return;
    case K::NegInt:
      i64(*v.as_i64());
      return;
    case K::Float:
      f64(*v.as_f64());
      return;
    case K::String:
      str(*v.as_string());
      return;
    case K::Array: {
      ch('[');
      bool first = true;
      for (const Value& e : v.items()) {
        if (!first) ch(',');
        first = false;
        value(e);
      }
      ch(']');
      return;
    }
    case K::Object: {
      ch('{');
      bool first = true;
      for (const Member& m : v.members()) {
        if (!first) ch(',');
        first = false;
        str(m.key);
        ch(':');
        value(m.value);
      }
      ch('}');
      return;
    }
  }
}

std::string write(const Value& v) {
  Out o;
  o.value(v);
  // A member of a local is not moved implicitly on return; without std::move the whole text would
  // be copied.
  return std::move(o.buf);
}

}  // namespace skirmosim::json

/*
 * Builds the wording of read errors as plain strings. The found_ helpers and describe turn a value
 * that was met into a short phrase, and invalid_type and invalid_value put such a phrase before
 * the text of what was expected. The functions share no state and each returns a fresh string, so
 * the views passed in need to live only for the call.
 */
#include "json/texts.hpp"

#include <cstdio>

#include "json/writer.hpp"

namespace skirmosim::json {

std::string quote(std::string_view s) {
  std::string out = "\"";
  // Going through unsigned char keeps bytes from 0x80 up positive, so they miss the control test
  // below and UTF-8 sequences are copied unchanged.
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char b[12];
          std::snprintf(b, sizeof b, "\\u{%x}", unsigned(c));
          out += b;
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string found_bool(bool b) { return b ? "boolean `true`" : "boolean `false`"; }
std::string found_u64(std::uint64_t u) { return "integer `" + std::to_string(u) + "`"; }
std::string found_i64(std::int64_t i) { return "integer `" + std::to_string(i) + "`"; }
std::string found_float(double f) { return "floating point `" + format_float(f) + "`"; }
std::string found_string(std::string_view s) { return "string " + quote(s); }

// Each accessor is dereferenced unchecked because the case has already fixed the kind. Containers
// are named without their contents, so the text stays short for a large tree.
std::string describe(const Value& v) {
  using K = Value::Kind;
  switch (v.kind()) {
    case K::Null:
      return "null";
    case K::Bool:
      return found_bool(*v.as_bool());
    case K::PosInt:
      return found_u64(*v.as_u64());
    case K::NegInt:
      return found_i64(*v.as_i64());
    case K::Float:
      return found_float(*v.as_f64());
    case K::String:
      return found_string(*v.as_string());
    case K::Array:
      return "sequence";
    case K::Object:
      return "map";
  }
  return "null";
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  std::string s = "invalid type: ";
  s += found;
  s += ", expected ";
  s += expected;
  return s;
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  std::string s = "invalid value: ";
  s += found;
  s += ", expected ";
  s += expected;
  return s;
}

// With n = 1 and the expectation "struct X with 2 elements" this gives "invalid length 1, expected
// struct X with 2 elements".
std::string invalid_length(std::size_t n, std::string_view expected) {
  std::string s = "invalid length " + std::to_string(n) + ", expected ";
  s += expected;
  return s;
}

std::string missing_field(std::string_view key) {
  std::string s = "missing field `";
  s += key;
  s += '`';
  return s;
}

std::string duplicate_field(std::string_view key) {
  std::string s = "duplicate field `";
  s += key;
  s += '`';
  return s;
}

// The list keeps the order of names. An empty list still makes a full sentence, ending in
// "expected no variant".
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  std::string s = "unknown variant `";
  s += name;
  s += "`, expected ";
  auto tick = [&](std::string_view n) {
    s += '`';
    s += n;
    s += '`';
  };
  if (names.empty()) {
    s += "no variant";
  } else if (names.size() == 1) {
    tick(names[0]);
  } else if (names.size() == 2) {
    tick(names[0]);
    s += " or ";
    tick(names[1]);
  } else {
    s += "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i) s += ", ";
      tick(names[i]);
    }
  }
  return s;
}

// Zero takes the plural as well: "struct X with 0 elements".
std::string with_elements(std::string_view expected, std::size_t n) {
  std::string s(expected);
  s += " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
  return s;
}

}  // namespace skirmosim::json

/*
 * Appends strings and integers in a readable debug form to the text behind str(), and returns the
 * writer so that calls chain. Strings are walked from the front: ASCII is copied or escaped
 * directly, and other bytes go through decode, then are copied when printable and escaped when
 * not.
 */
#include "core/debug.hpp"

#include <charconv>

#include "core/debug_printable.hpp"

namespace skirmosim::debug {

namespace {

void escaped_code_point(std::string& out, char32_t c) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(c), 16);
  out.append("\\u{");
  out.append(buf, end);
  out.push_back('}');
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 for an ill-formed one.
std::size_t decode(std::string_view s, std::size_t i, char32_t& c) {
  unsigned char b0 = static_cast<unsigned char>(s[i]);
  std::size_t n;
  char32_t min;
  // C0 and C1 could start only overlong forms and bytes above F4 only values past 10FFFF, so they
  // fall through to 0, as do stray continuation bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, c = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, c = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  // Refuses overlong forms, such as E0 80 80 for 0, and surrogates, which UTF-8 does not allow.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

DebugText& DebugText::text(std::string_view s) {
  std::string& out = str();
  out.push_back('"');
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      switch (b) {
        case '"':
          out.append("\\\"");
          break;
        case '\\':
          out.append("\\\\");
          break;
        case '\t':
          out.append("\\t");
          break;
        case '\n':
          out.append("\\n");
          break;
        case '\r':
          out.append("\\r");
          break;
        case '\0':
          out.append("\\0");
          break;
        default:
          if (b >= 0x20 && b <= 0x7E)
            out.push_back(static_cast<char>(b));
          else
            escaped_code_point(out, b);
      }
      ++i;
      continue;
    }
    char32_t c;
    std::size_t n = decode(s, i, c);
    if (n == 0) {
      // Not UTF-8: the byte stands for the replacement character, escaped so it is visible.
      escaped_code_point(out, 0xFFFD);
      // Skips one byte, so a valid character right after a bad byte is still decoded.
      ++i;
    } else if (printable(c)) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      escaped_code_point(out, c);
      i += n;
    }
  }
  out.push_back('"');
  return *this;
}

DebugText& DebugText::signed_integer(std::int64_t v) {
  // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
  // of room.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  str().append(buf, end);
  return *this;
}

DebugText& DebugText::unsigned_integer(std::uint64_t v) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  str().append(buf, end);
  return *this;
}

}  // namespace skirmosim::debug

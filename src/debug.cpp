/*
 * Appends strings and integers to a debug text buffer: strings in double quotes with escapes,
 * integers in decimal. A string is walked from front to back; ASCII is settled by a switch, while
 * a byte of 0x80 or above goes through decode and then printable, which chooses between copying
 * the original bytes and writing an escape. The methods return the object, so calls can be
 * chained.
 */
#include "debug.hpp"

#include <charconv>

namespace skirmosim::debug {

namespace {

// Both bounds are inclusive, so a single code point has lo equal to hi.
struct Range {
  char32_t lo, hi;
};

// Code points outside ASCII that print escaped: controls, whitespace, format and
// default-ignorable characters, combining marks, surrogates, private use and noncharacters.
// The shipped data is ASCII; this covers the common blocks rather than the whole database.
constexpr Range ESCAPED[] = {
    {0x0080, 0x00A0},   {0x00AD, 0x00AD},   {0x0300, 0x036F},    {0x0483, 0x0489},
    {0x0591, 0x05BD},   {0x05BF, 0x05BF},   {0x05C1, 0x05C2},    {0x05C4, 0x05C5},
    {0x05C7, 0x05C7},   {0x0600, 0x0605},   {0x0610, 0x061A},    {0x061C, 0x061C},
    {0x064B, 0x065F},   {0x0670, 0x0670},   {0x06D6, 0x06DD},    {0x06DF, 0x06E4},
    {0x06E7, 0x06E8},   {0x06EA, 0x06ED},   {0x070F, 0x070F},    {0x0900, 0x0903},
    {0x093A, 0x093C},   {0x093E, 0x094F},   {0x0951, 0x0957},    {0x0962, 0x0963},
    {0x115F, 0x1160},   {0x1680, 0x1680},   {0x17B4, 0x17B5},    {0x180B, 0x180F},
    {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},   {0x2000, 0x200F},    {0x2028, 0x202F},
    {0x205F, 0x206F},   {0x20D0, 0x20FF},   {0x3000, 0x3000},    {0x302A, 0x302F},
    {0x3099, 0x309A},   {0x3164, 0x3164},   {0xD800, 0xF8FF},    {0xFDD0, 0xFDEF},
    {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},   {0xFEFF, 0xFEFF},    {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFFB},   {0xFFFE, 0xFFFF},   {0x1D165, 0x1D169},  {0x1D16D, 0x1D182},
    {0x1BCA0, 0x1BCA3}, {0xE0000, 0xE0FFF}, {0xF0000, 0x10FFFF},
};

// Meant for code points of 0x80 and above: the table lists no ASCII controls, so 0x07 would pass
// as printable here.
bool printable(char32_t c) {
  if ((c & 0xFFFE) == 0xFFFE) return false;  // the noncharacters of every plane
  for (const Range& r : ESCAPED)
    if (c >= r.lo && c <= r.hi) return false;
  return c <= 0x10FFFF;
}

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
  // Lead bytes 0xC0 and 0xC1 could only begin overlong forms, and those above 0xF4 only values
  // past 0x10FFFF, so they fall to the last branch with stray continuation bytes.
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
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
    c = (c << 6) | (b & 0x3F);
  }
  // min refuses overlong forms: E0 80 AF decodes to 0x2F, below 0x800.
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
      // Stepping a single byte lets decoding resume at the next one: E2 82 41 yields two
      // replacement escapes, then A.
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

// The longest value, the i64 minimum, takes 20 characters, so to_chars has room.
DebugText& DebugText::signed_integer(std::int64_t v) {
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

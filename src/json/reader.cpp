/*
 * Turns JSON text into tokens, checked skips or a Value tree, moving one position forward through
 * a borrowed view of the text. Containers are walked in a fixed order: enter, step past the
 * bracket, loop over next_element or next_key, then close and leave. parse() runs value() and then
 * finish(), and value() recurses through array_value and object_value. Nested containers share
 * items_ and members_ as stacks, each owning the part above the size it found. A step that fails
 * stores its error and returns false, and its callers unwind on that.
 */
#include "json/reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

namespace skirmosim::json {

namespace {

// Bytes that stand for themselves inside a string.
constexpr std::array<bool, 256> PLAIN = [] {
  // Bytes from 0x80 up stay false, which sends them through utf8_length before they are accepted.
  // The table and special8 must agree on what is plain, because string() uses both in one scan.
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x80; ++c) t[c] = c != '"' && c != '\\';
  return t;
}();

// Length of the well-formed UTF-8 sequence starting at p[0] (a byte >= 0x80), 0 when it is not
// well-formed, or -1 when the text ends inside it.
int utf8_length(const unsigned char* p, std::size_t avail) {
  unsigned char c = p[0];
  int n;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    // A second byte under 0xA0 would spell a value below 0x800, which fits two bytes, so E0 80 80
    // is refused. The 0xF0 case below keeps the same rule for values under 0x10000.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (int k = 1; k < n; ++k) {
    if (std::size_t(k) >= avail) return -1;
    unsigned char b = p[k];
    if (b < lo || b > hi) return 0;
    lo = 0x80;
    hi = 0xBF;
  }
  return n;
}

// Does not check for surrogates or values past U+10FFFF; the escape decoding in string_slow rules
// them out first. U+20AC takes the third branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
void append_utf8(std::string& s, std::uint32_t cp) {
  if (cp < 0x80) {
    s += char(cp);
  } else if (cp < 0x800) {
    s += char(0xC0 | (cp >> 6));
    s += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += char(0xE0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  } else {
    s += char(0xF0 | (cp >> 18));
    s += char(0x80 | ((cp >> 12) & 0x3F));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  }
}

int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

std::uint64_t load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// The bytes of w (read little-endian) that end a plain run inside a string: a quote, a
// backslash, a control byte or a byte of a multi-byte character, as their high bits. Exact,
// with no carries between bytes.
std::uint64_t special8(std::uint64_t w) {
  constexpr std::uint64_t ONES = 0x0101010101010101ull, HIGH = 0x8080808080808080ull,
                          LOW7 = 0x7F7F7F7F7F7F7F7Full;
  // Marks the zero bytes of x. Adding 0x7F to the low seven bits reaches the high bit unless they
  // are all zero, and the largest sum, 0xFE, stays within its byte. The XOR in the calls below
  // turns matching characters into zeros.
  auto zero = [](std::uint64_t x) { return ~(((x & LOW7) + LOW7) | x) & HIGH; };
  // Adding 0x60 lifts 0x20 and above to the high bit: 0x1F gives 0x7F and is marked, 0x20 gives
  // 0x80 and is not. Bytes from 0x80 up join through the last term below.
  const std::uint64_t control = ~(((w & LOW7) + ONES * 0x60) | w) & HIGH;
  return control | zero(w ^ (ONES * '"')) | zero(w ^ (ONES * '\\')) | (w & HIGH);
}

// Of a well-formed number token: the power of ten of its first significant digit, roughly,
// clamped; positive means at least 10. Only used to tell overflow from underflow.
long long decimal_magnitude(std::string_view t) {
  // For 0.001e5 nothing counts into lead and two zeros follow the point, so m is -3 and the result
  // 2; for 123.4 lead is 3 and the result is 2 as well.
  std::size_t i = 0;
  if (i < t.size() && t[i] == '-') ++i;
  long long lead = 0;  // digits before the point, from the first non-zero one
  bool seen = false;
  long long zeros_after_point = 0;
  for (; i < t.size() && is_digit(t[i]); ++i) {
    if (t[i] != '0') seen = true;
    if (seen) ++lead;
  }
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && is_digit(t[i]); ++i) {
      if (t[i] != '0') seen = true;
      if (!seen) ++zeros_after_point;
    }
  }
  long long exp = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool eneg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) eneg = t[i++] == '-';
    for (; i < t.size() && is_digit(t[i]); ++i) exp = std::min(exp * 10 + (t[i] - '0'), 1LL << 40);
    if (eneg) exp = -exp;
  }
  long long m = lead > 0 ? lead - 1 : -(zeros_after_point + 1);
  return std::clamp(m + exp, -(1LL << 50), 1LL << 50);
}

}  // namespace

std::string render(const ReadError& e, std::string_view text) {
  if (e.at == NO_POS) return e.msg;
  std::size_t at = std::min(e.at, text.size());
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return e.msg + " at line " + std::to_string(line) + " column " + std::to_string(at - line_start);
}

Value Number::to_value() const {
  switch (kind) {
    case Kind::PosInt:
      return Value(u);
    case Kind::NegInt:
      return Value(i);
    case Kind::Float:
      break;
  }
  return Value(f);
}

// ---- blanks ----

int Reader::peek_blanks() noexcept {
  const std::size_t n = text_.size();
  while (pos_ < n) {
    unsigned char c = static_cast<unsigned char>(text_[pos_]);
    if (c == ' ') {
      // Indentation comes in runs of spaces: measure the run eight bytes at a time.
      if constexpr (std::endian::native == std::endian::little) {
        if (pos_ + 8 <= n) {
          // Space bytes become zero, so the lowest set bit lies in the first byte that is not a
          // space: after three spaces it is one of bits 24 to 31, and the division gives 3. The
          // current byte is a space, so each pass moves on by at least one.
          std::uint64_t x = load8(text_.data() + pos_) ^ 0x2020202020202020ull;
          pos_ += x ? std::size_t(std::countr_zero(x)) / 8 : 8;
          continue;
        }
      }
      ++pos_;
    } else if (c == '\n' || c == '\t' || c == '\r') {
      ++pos_;
    } else {
      return c;
    }
  }
  return -1;
}

// ---- errors ----

bool Reader::fail(ReadError e) {
  if (!failed_) {
    failed_ = true;
    err_ = std::move(e);
  }
  return false;
}

// The point counts bytes up to and including the one looked at, hence the + 1: in [1 2] the 2 sits
// at index 3 and is reported as column 4. At the end there is no such byte, and the count stays at
// the text's size.
bool Reader::fail_peek(std::string msg) {
  return fail(ReadError{std::move(msg), std::min(pos_ + 1, text_.size())});
}

bool Reader::fail_here(std::string msg) { return fail(ReadError{std::move(msg), pos_}); }

bool Reader::fail_unplaced(std::string msg) { return fail(ReadError{std::move(msg), NO_POS}); }

// An error that already has a point keeps it, so callers can run this after any failure. The
// closing steps have to come first, since the position at the time of the call is used.
void Reader::place() noexcept {
  if (failed_ && err_.at == NO_POS) err_.at = pos_;
}

bool Reader::enter() {
  // Starting from 128, the 127th open leaves 1 and passes; the 128th reaches 0 and fails. The
  // level taken is not given back on failure.
  if (--allowance_ <= 0) return fail_peek("recursion limit exceeded");
  return true;
}

// ---- tokens ----

bool Reader::literal(std::string_view word) {
  ++pos_;  // the first byte was peeked
  for (std::size_t k = 1; k < word.size(); ++k) {
    if (pos_ >= text_.size()) return fail_here("EOF while parsing a value");
    // The byte is consumed before the comparison, so the error points just past it: nulx fails at
    // column 4.
    if (text_[pos_++] != word[k]) return fail_here("expected ident");
  }
  return true;
}

// Looks for the closing quote without copying, and if it gets there the result is a view into the
// text. An escape, a control byte, malformed UTF-8 or the end of the text hands over to
// string_slow, which decodes into scratch_ and raises the errors.
bool Reader::string(std::string_view& out) {
  const std::size_t start = ++pos_;  // past the opening quote
  const auto* p = reinterpret_cast<const unsigned char*>(text_.data());
  const std::size_t n = text_.size();
  std::size_t i = start;
  for (;;) {
    if constexpr (std::endian::native == std::endian::little) {
      for (; i + 8 <= n; i += 8) {
        if (std::uint64_t m = special8(load8(text_.data() + i))) {
          // special8 sets the top bit of each byte it marks, so a quote at byte 3 gives 31
          // trailing zeros and 31 / 8 = 3.
          i += std::size_t(std::countr_zero(m)) / 8;
          break;
        }
      }
    }
    while (i < n && PLAIN[p[i]]) ++i;
    if (i >= n) break;
    if (p[i] == '"') {
      out = text_.substr(start, i - start);
      pos_ = i + 1;
      return true;
    }
    if (p[i] < 0x80) break;
    int len = utf8_length(p + i, n - i);
    if (len <= 0) break;
    i += std::size_t(len);
  }
  // The bytes before i are already checked, so they are copied as they stand and string_slow
  // carries on from i.
  pos_ = i;
  scratch_.assign(text_.data() + start, i - start);
  return string_slow(out);
}

bool Reader::string_slow(std::string_view& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text_.data());
  const std::size_t n = text_.size();
  for (;;) {
    if (pos_ >= n) return fail_here("EOF while parsing a string");
    unsigned char c = p[pos_];
    if (PLAIN[c]) {
      scratch_ += char(c);
      ++pos_;
    } else if (c == '"') {
      ++pos_;
      if (scratch_.size() > std::numeric_limits<std::uint32_t>::max())
        return fail_here("string too long");
      out = scratch_;
      return true;
    } else if (c == '\\') {
      ++pos_;
      if (pos_ >= n) return fail_here("EOF while parsing a string");
      unsigned char e = p[pos_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          scratch_ += char(e);
          break;
        case 'b':
          scratch_ += '\b';
          break;
        case 'f':
          scratch_ += '\f';
          break;
        case 'n':
          scratch_ += '\n';
          break;
        case 'r':
          scratch_ += '\r';
          break;
        case 't':
          scratch_ += '\t';
          break;
        case 'u': {
          auto hex4 = [&](std::uint32_t& v) {
            v = 0;
            for (int k = 0; k < 4; ++k) {
              if (pos_ >= n) return fail_here("EOF while parsing a string");
              int d = hex_digit(p[pos_++]);
              if (d < 0) return fail_here("invalid escape");
              v = v * 16 + std::uint32_t(d);
            }
            return true;
          };
          std::uint32_t cp;
          if (!hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_here("invalid unicode code point");
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A leading surrogate must be followed by an escaped trailing one.
            if (pos_ >= n) return fail_here("EOF while parsing a string");
            if (p[pos_] != '\\') return fail_here("invalid unicode code point");
            ++pos_;
            if (pos_ >= n) return fail_here("EOF while parsing a string");
            if (p[pos_++] != 'u') return fail_here("invalid unicode code point");
            std::uint32_t lo;
            if (!hex4(lo)) return false;
            if (lo < 0xDC00 || lo > 0xDFFF) return fail_here("invalid unicode code point");
            // Each half carries ten bits: for D83D DE00, 0x3D << 10 is 0xF400 and the low part is
            // 0x200, so cp becomes 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
          }
          append_utf8(scratch_, cp);
          break;
        }
        default:
          return fail_here("invalid escape");
      }
    } else if (c < 0x20) {
      ++pos_;
      return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    } else {
      int len = utf8_length(p + pos_, n - pos_);
      if (len < 0) {
        pos_ = n;
        return fail_here("EOF while parsing a string");
      }
      if (len == 0) {
        ++pos_;
        return fail_here("invalid unicode code point");
      }
      scratch_.append(text_.data() + pos_, std::size_t(len));
      pos_ += std::size_t(len);
    }
  }
}

bool Reader::number(Number& out) {
  // The caller must have peeked a minus or a digit; after a minus a digit is demanded here, but
  // the first byte itself is not checked.
  const std::size_t start = pos_;
  const std::size_t n = text_.size();
  auto at = [&](std::size_t i) -> int { return i < n ? static_cast<unsigned char>(text_[i]) : -1; };
  bool neg = false;
  if (at(pos_) == '-') {
    neg = true;
    ++pos_;
    if (pos_ >= n) return fail_here("EOF while parsing a value");
    if (!is_digit(at(pos_))) return fail_peek("invalid number");
  }
  // Integer part, accumulated exactly while it fits.
  std::uint64_t mag = 0;
  bool overflow = false;
  if (at(pos_) == '0') {
    ++pos_;
    if (is_digit(at(pos_))) return fail_peek("invalid number");
  } else {
    while (is_digit(at(pos_))) {
      unsigned d = unsigned(at(pos_) - '0');
      // Asks whether mag * 10 + d would pass the maximum before doing it. With mag at
      // 1844674407370955161 a last digit 5 gives exactly 2^64 - 1 and fits, while a 6 overflows.
      // The remaining digits are still consumed after an overflow.
      if (mag > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
      if (!overflow) mag = mag * 10 + d;
      ++pos_;
    }
  }
  bool is_float = false;
  if (at(pos_) == '.') {
    is_float = true;
    ++pos_;
    if (pos_ >= n) return fail_here("EOF while parsing a value");
    if (!is_digit(at(pos_))) return fail_peek("invalid number");
    while (is_digit(at(pos_))) ++pos_;
  }
  if (at(pos_) == 'e' || at(pos_) == 'E') {
    is_float = true;
    ++pos_;
    if (at(pos_) == '+' || at(pos_) == '-') ++pos_;
    if (pos_ >= n) return fail_here("EOF while parsing a value");
    if (!is_digit(at(pos_))) return fail_peek("invalid number");
    while (is_digit(at(pos_))) ++pos_;
  }
  if (!is_float && !overflow) {
    if (!neg) {
      out.kind = Number::Kind::PosInt;
      out.u = mag;
      return true;
    }
    if (mag == 0) {  // -0 is the integer 0
      out.kind = Number::Kind::PosInt;
      out.u = 0;
      return true;
    }
    // The bound lets in -2^63, whose magnitude does not fit a positive int64. The unsigned
    // subtraction wraps, so a magnitude of 5 becomes 2^64 - 5, which converts to -5. Anything
    // lower goes on to the float path.
    if (mag <= std::uint64_t(1) << 63) {
      out.kind = Number::Kind::NegInt;
      out.i = static_cast<std::int64_t>(0 - mag);
      return true;
    }
  }
  // A fraction, an exponent or more than 64 bits: a float, rounded to nearest.
  double f = 0;
  auto r = std::from_chars(text_.data() + start, text_.data() + pos_, f);
  // from_chars gives the same code for too large and too small, so the size has to be worked out
  // from the digits: 1e400 gives 400 and fails, 1e-400 gives -400 and becomes zero.
  if (r.ec == std::errc::result_out_of_range) {
    // Underflow reads as zero; overflow has no float to give.
    if (decimal_magnitude(text_.substr(start, pos_ - start)) > 0)
      return fail_here("number out of range");
    f = neg ? -0.0 : 0.0;
  } else if (r.ec != std::errc() || r.ptr != text_.data() + pos_) {
    return fail_here("invalid number");
  }
  out.kind = Number::Kind::Float;
  out.f = f;
  return true;
}

// ---- containers ----

bool Reader::next_element(bool& first, bool& more) {
  int c = peek();
  if (c == ']') {
    more = false;
    return true;
  }
  if (c < 0) return fail_peek("EOF while parsing a list");
  if (!first) {
    if (c != ',') return fail_peek("expected `,` or `]`");
    ++pos_;
    c = peek();
    if (c == ']') return fail_peek("trailing comma");
    if (c < 0) return fail_peek("EOF while parsing a value");
  }
  first = false;
  more = true;
  return true;
}

bool Reader::next_key(bool& first, bool& more, std::string_view& key) {
  int c = peek();
  if (c == '}') {
    more = false;
    return true;
  }
  if (c < 0) return fail_peek("EOF while parsing an object");
  if (!first) {
    if (c != ',') return fail_peek("expected `,` or `}`");
    ++pos_;
    c = peek();
    if (c == '}') return fail_peek("trailing comma");
    if (c < 0) return fail_peek("EOF while parsing a value");
  }
  if (c != '"') return fail_peek("key must be a string");
  first = false;
  more = true;
  // The view may lie in scratch_, so a caller has to look the key up or copy it before reading a
  // value that may contain strings.
  return string(key);
}

bool Reader::colon() {
  int c = peek();
  if (c == ':') {
    ++pos_;
    return true;
  }
  if (c < 0) return fail_peek("EOF while parsing an object");
  return fail_peek("expected `:`");
}

bool Reader::finish() {
  if (peek() >= 0) return fail_peek("trailing characters");
  return true;
}

// ---- values ----

bool Reader::skip(Skip mode) {
  if (mode == Skip::Uncounted) return skip_uncounted();
  int c = peek();
  switch (c) {
    case -1:
      return fail_peek("EOF while parsing a value");
    case 'n':
      return literal("null");
    case 't':
      return literal("true");
    case 'f':
      return literal("false");
    case '"': {
      std::string_view s;
      return string(s);
    }
    case '[': {
      if (!enter()) return false;
      ++pos_;
      bool first = true, more = true;
      // The loop stops both at the closing bracket and on an error, and failed_ below tells the
      // two apart. The recursion is bounded because enter() takes a level at each depth.
      while (next_element(first, more) && more) {
        if (!skip(mode)) return false;
      }
      if (failed_) return false;
      close();
      leave();
      return true;
    }
    case '{': {
      if (!enter()) return false;
      ++pos_;
      bool first = true, more = true;
      std::string_view key;
      while (next_key(first, more, key) && more) {
        if (!colon() || !skip(mode)) return false;
      }
      if (failed_) return false;
      close();
      leave();
      return true;
    }
    default:
      if (c == '-' || is_digit(c)) {
        Number num;
        return number(num);
      }
      return fail_peek("expected value");
  }
}

// Iterative, since the value may nest without limit.
bool Reader::skip_uncounted() {
  std::vector<char> open;  // the brackets of the containers entered
  std::vector<bool> firsts;
  for (;;) {
    // One value.
    int c = peek();
    if (c == '[' || c == '{') {
      ++pos_;
      open.push_back(char(c));
      firsts.push_back(true);
    } else if (c == -1) {
      return fail_peek("EOF while parsing a value");
    } else {
      if (!skip(Skip::Counted)) return false;  // a scalar: no level is taken
    }
    // Step to the next value, closing containers on the way.
    for (;;) {
      // After the 1 in [{"a":1}] this loop closes the object, then the array, finds open empty and
      // returns. A container just opened comes here too with its first flag set, so an empty one
      // closes at once.
      if (open.empty()) return true;
      // next_element and next_key take a bool&, which an element of vector<bool> cannot bind to,
      // so the flag is copied out and written back.
      bool first = firsts.back(), more = true;
      if (open.back() == '[') {
        if (!next_element(first, more)) return false;
      } else {
        std::string_view key;
        if (!next_key(first, more, key)) return false;
        if (more && !colon()) return false;
      }
      firsts.back() = first;
      if (more) break;
      close();
      open.pop_back();
      firsts.pop_back();
    }
  }
}

bool Reader::value(Value& out) {
  int c = peek();
  switch (c) {
    case -1:
      return fail_peek("EOF while parsing a value");
    case 'n':
      if (!literal("null")) return false;
      out = Value();
      return true;
    case 't':
      if (!literal("true")) return false;
      out = Value(true);
      return true;
    case 'f':
      if (!literal("false")) return false;
      out = Value(false);
      return true;
    case '"': {
      std::string_view s;
      if (!string(s)) return false;
      out = Value(s);
      return true;
    }
    case '[':
      return array_value(out);
    case '{':
      return object_value(out);
    default:
      if (c == '-' || is_digit(c)) {
        Number num;
        if (!number(num)) return false;
        out = num.to_value();
        return true;
      }
      return fail_peek("expected value");
  }
}

bool Reader::array_value(Value& out) {
  if (!enter()) return false;
  ++pos_;
  // items_ is shared by the arrays being read, and this one owns the entries from base up. For
  // [1,[2,3],4] the inner array has base 1, pushes 2 and 3, is built and cuts items_ back to 1;
  // then it is pushed at index 1 itself, and 4 at index 2.
  const std::size_t base = items_.size();
  bool first = true, more = true;
  while (next_element(first, more) && more) {
    Value v;  // not read in place: the nested reads may grow items_
    if (!value(v)) break;
    items_.push_back(std::move(v));
  }
  if (failed_) {
    items_.resize(base);
    return false;
  }
  close();
  leave();
  out = Value::array_from(items_.data() + base, items_.size() - base);
  items_.resize(base);
  return true;
}

bool Reader::object_value(Value& out) {
  if (!enter()) return false;
  ++pos_;
  const std::size_t base = members_.size();
  bool first = true, more = true;
  std::string_view key;
  while (next_key(first, more, key) && more) {
    // The member is placed before its value is read, and filled by index: the nested reads
    // may grow members_.
    const std::size_t at = members_.size();
    // The key is copied because its view may lie in scratch_, which reading the value can
    // overwrite.
    members_.emplace_back().key.assign(key);
    Value v;
    if (!colon() || !value(v)) break;
    members_[at].value = std::move(v);
  }
  if (failed_) {
    members_.resize(base);
    return false;
  }
  close();
  leave();
  // Taken after the nested reads, since growth of members_ would leave an earlier pointer
  // dangling.
  Member* m = members_.data() + base;
  const std::size_t n = members_.size() - base;
  bool strictly_sorted = true;
  for (std::size_t i = 1; i < n; ++i) {
    // Equal neighbours count as unsorted too, so that duplicates take the path that drops them.
    if (!(m[i - 1].key < m[i].key)) {
      strictly_sorted = false;
      break;
    }
  }
  if (strictly_sorted) {
    out = Value::object_from_sorted(m, n);
  } else {
    // Sort positions rather than members, ties broken by position, so that of equal keys the
    // later one ends its run and is the one kept.
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = std::uint32_t(i);
    std::sort(order_.begin(), order_.end(), [m](std::uint32_t x, std::uint32_t y) {
      int c = m[x].key.compare(m[y].key);
      return c < 0 || (c == 0 && x < y);
    });
    std::size_t w = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // For the keys b, a, b the sorted positions are 1, 0, 2. Position 0 is passed over because
      // the next key equals it, leaving 1 and 2, so the later b wins.
      if (i + 1 < n && m[order_[i]].key == m[order_[i + 1]].key) continue;
      order_[w++] = order_[i];
    }
    out = Value::object_from_order(m, order_.data(), w);
  }
  members_.resize(base);
  return true;
}

Result<Value> parse(std::string_view text) {
  Reader r(text);
  Value v;
  // finish() runs only after a successful read. Text that is empty or all blanks fails in value()
  // with the EOF message.
  if (!r.value(v) || !r.finish()) return r.rendered_error();
  return v;
}

}  // namespace skirmosim::json

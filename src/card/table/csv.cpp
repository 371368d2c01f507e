/*
 * Turns table text into a header and rows of string cells, and supplies the trimming and integer
 * parsing for such cells. The text is cut at line feeds first, and each line that is not blank is
 * then split into cells on its own, so a quoted cell cannot run over a line break. White space is
 * judged on decoded characters, while splitting works on bytes.
 */
#include "card/table/csv.hpp"

namespace skirmosim::card {

namespace {

// Decodes one UTF-8 character at `i`; a malformed byte counts as itself so that nothing is lost.
char32_t next_char(std::string_view s, std::size_t& i) {
  // Needs `i` inside `s`. The bytes C3 A9 give length 2 and start bits 3, then 3 * 64 + 0x29 =
  // 0xE9.
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len = b0 < 0x80           ? 1
                    : (b0 >> 5) == 0x6  ? 2
                    : (b0 >> 4) == 0xE  ? 3
                    : (b0 >> 3) == 0x1E ? 4
                                        : 1;
  // A sequence cut off by the end of the text falls back to one byte, which keeps `s[i + k]` in
  // range.
  if (i + len > s.size()) len = 1;
  char32_t c = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b >> 6) != 0x2) {
      len = 1;
      c = b0;
      break;
    }
    c = (c << 6) | (b & 0x3F);
  }
  i += len;
  return c;
}

bool is_white(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

constexpr std::string_view BOM = "\xEF\xBB\xBF";

}  // namespace

std::string_view trim_white(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    // `i` is a trial position: `begin` moves only once the whole character proves white.
    std::size_t i = begin;
    if (!is_white(next_char(text, i))) break;
    begin = i;
  }
  // Scan forward remembering where the last non-white character ended.
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    const bool white = is_white(next_char(text, i));
    if (!white) end = i;
  }
  return text.substr(begin, end - begin);
}

bool is_all_white(std::string_view text) { return trim_white(text).empty(); }

Result<std::int32_t> parse_decimal_i32(std::string_view text) {
  if (text.empty()) return err("cannot parse integer from empty string");
  bool negative = false;
  std::size_t i = 0;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
    if (text.size() == 1) return err("invalid digit found in string");
  }
  // Digits are taken left to right, so an overflow is reported before a later bad digit.
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return err("invalid digit found in string");
    // Negative numbers are built downwards, so -2147483648 is reached without passing through a
    // positive value that does not fit. The range checks after each digit keep the 64-bit product
    // from overflowing.
    value = value * 10 + (negative ? -(c - '0') : (c - '0'));
    if (value > INT32_MAX) return err("number too large to fit in target type");
    if (value < INT32_MIN) return err("number too small to fit in target type");
  }
  return static_cast<std::int32_t>(value);
}

std::vector<std::string> split_csv_line(std::string_view line) {
  // Quotes and commas are ASCII, so working on bytes leaves multi-byte characters intact.
  std::vector<std::string> cells(1);
  // Quotes only switch this state and are not kept: a"b,c"d gives the single cell ab,cd. A quote
  // left open takes in the rest of the line, commas included.
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          cells.back().push_back('"');
          ++i;
        } else {
          quoted = false;
        }
      } else {
        cells.back().push_back(c);
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back().push_back(c);
    }
  }
  return cells;
}

CsvTable parse_orvane_csv(std::string_view text) {
  CsvTable table;
  int kept = 0;
  std::size_t start = 0;
  // `start` may equal the size, so text ending in a line feed yields one last empty line, which is
  // dropped as blank.
  while (start <= text.size()) {
    std::size_t lf = text.find('\n', start);
    const bool last = lf == std::string_view::npos;
    std::string_view line = text.substr(start, (last ? text.size() : lf) - start);
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (line.substr(0, BOM.size()) == BOM) line.remove_prefix(BOM.size());
    // Blank lines do not advance `kept`, so they may stand before the header or the type line
    // without shifting either.
    if (!is_all_white(line)) {
      if (kept == 0)
        table.header = split_csv_line(line);
      else if (kept > 1)
        table.rows.push_back(split_csv_line(line));
      ++kept;
    }
    if (last) break;
    start = lf + 1;
  }
  return table;
}

}  // namespace skirmosim::card

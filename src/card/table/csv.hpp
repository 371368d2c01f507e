#pragma once
// The dialect of the game's CSV tables (rarities, globals): a header line, a type line that is
// skipped, then data lines. Quotes may open anywhere in a cell; nothing else is unescaped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace skirmosim::card {

struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

// Never fails: a malformed line still gives cells.
CsvTable parse_orvane_csv(std::string_view text);
std::vector<std::string> split_csv_line(std::string_view line);

// Unicode white space, as the tables' trimming and blank-line tests understand it.
std::string_view trim_white(std::string_view text);
bool is_all_white(std::string_view text);

// A decimal i32: an optional sign, then digits only. The error texts are the tables' own
// ("cannot parse integer from empty string", "invalid digit found in string", ...).
Result<std::int32_t> parse_decimal_i32(std::string_view text);

// The cell at `index` of a row, or nullptr when the row is too short to have it.
inline const std::string* cell_at(const std::vector<std::string>& row, std::size_t index) {
  return index < row.size() ? &row[index] : nullptr;
}

}  // namespace skirmosim::card

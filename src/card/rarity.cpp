/*
 * Builds rarity rows from two sources: CSV text, where one rarity can span several lines, and the
 * already decoded members of a card table entry. Both report bad input through Result, with the
 * offending column or rarity named in the message. The compiled-in CSV goes through the same
 * parser, but its result is cached and a failure there is a fault.
 */
#include "card/rarity.hpp"

#include "card/table/csv.hpp"
#include "core/embedded.hpp"

namespace skirmosim::card {

namespace {

// The match is exact, with no trimming or case folding, and the first of two equal headers wins.
std::optional<std::size_t> column(const std::vector<std::string>& header, std::string_view name) {
  for (std::size_t i = 0; i < header.size(); ++i)
    if (header[i] == name) return i;
  return std::nullopt;
}

// A null from cell_at becomes an empty view, so a missing cell and a blank one look the same to
// the parser.
std::string_view trimmed_cell(const std::vector<std::string>& row, std::size_t index) {
  const std::string* cell = cell_at(row, index);
  return cell ? trim_white(*cell) : std::string_view{};
}

std::string list_text(const std::vector<std::int32_t>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(values[i]);
  }
  return out + "]";
}

}  // namespace

// A line with a name starts a new rarity, and a line without one continues the rarity above it.
// For example, a line with name A and multiplier 110, then a nameless line with 121, gives A the
// ladder {110, 121}. Line order therefore matters.
Result<std::vector<RarityRow>> parse_rarities(std::string_view csv_text) {
  const CsvTable table = parse_orvane_csv(csv_text);
  std::size_t col[4];
  static constexpr std::string_view NAMES[4] = {"Name", "LevelCount", "RelativeLevel",
                                                "PowerLevelMultiplier"};
  for (int k = 0; k < 4; ++k) {
    auto c = column(table.header, NAMES[k]);
    if (!c) return err("rarities.csv: no column " + std::string(NAMES[k]));
    col[k] = *c;
  }
  std::vector<RarityRow> out;
  for (const auto& row : table.rows) {
    const std::string_view name = trimmed_cell(row, col[0]);
    if (!name.empty()) {
      RarityRow r;
      r.name = std::string(name);
      for (int k : {1, 2}) {
        auto v = parse_decimal_i32(trimmed_cell(row, col[k]));
        if (!v) return err("rarities.csv " + r.name + ": " + v.error());
        (k == 1 ? r.level_count : r.relative_level) = *v;
      }
      out.push_back(std::move(r));
    }
    // The naming line may carry a multiplier too, so this runs for both kinds of line. Multipliers
    // are stored as read; unlike rarity_row_of, nothing drops a leading 100.
    const std::string_view mult = trimmed_cell(row, col[3]);
    if (mult.empty()) continue;
    auto v = parse_decimal_i32(mult);
    if (!v) return err("rarities.csv multiplier: " + v.error());
    // back() on an empty vector is undefined, so a multiplier needs a named line before it.
    if (out.empty()) return err("rarities.csv: multiplier before any rarity");
    out.back().ladder.push_back(*v);
  }
  return out;
}

const std::vector<RarityRow>& shipped_rarities() {
  // A function-local static is built once, and racing first callers wait for it.
  static const std::vector<RarityRow> rows = [] {
    auto parsed = parse_rarities(embedded::rarities_csv());
    // Callers get a plain reference and have no Result to check, so a parse failure has to stop
    // here.
    if (!parsed) fault("shipped rarities.csv must parse: " + parsed.error());
    return std::move(parsed).value();
  }();
  return rows;
}

Result<RarityRow> rarity_row_of(std::string_view key, std::optional<std::int32_t> level_count,
                                std::optional<std::int32_t> relative_level,
                                const std::optional<std::vector<std::int32_t>>& multipliers) {
  const std::string k(key);
  if (!multipliers) return err("rarities." + k + ": no multiplier_percent_by_level");
  if (!level_count || *level_count <= 0) return err("rarities." + k + ": no level_count");
  const auto& list = *multipliers;
  // level_count is known to be positive by now, so the cast cannot wrap, and the size tests must
  // come before list[0] is read. A list longer than level_count is accepted.
  if (list.size() < static_cast<std::size_t>(*level_count) || list.empty() || list[0] != 100)
    return err("rarities." + k + ": ladder " + list_text(list) +
               " does not start at 100 and cover " + std::to_string(*level_count) + " levels");
  if (!relative_level || *relative_level < 0) return err("rarities." + k + ": no relative_level");
  RarityRow r;
  r.name = k;
  // The base level's 100 is left out: with level_count 3, {100, 110, 121} becomes {110, 121}.
  // Surplus entries are kept.
  r.ladder.assign(list.begin() + 1, list.end());
  r.level_count = *level_count;
  r.relative_level = *relative_level;
  return r;
}

}  // namespace skirmosim::card

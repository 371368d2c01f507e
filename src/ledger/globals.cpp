/*
 * Looks up a number or a flag by row name in a globals table held as CSV. Each lookup resolves the
 * name column, then the value column, then the row, and the first of these that is absent ends it
 * with an error. The public functions differ only in the table they hand to the shared helpers:
 * text parsed for that one call, or the table the whole process shares.
 */
#include "ledger/globals.hpp"

#include <optional>
#include <string>
#include <vector>

#include "card/table/csv.hpp"
#include "core/debug.hpp"
#include "core/embedded.hpp"

namespace skirmosim::state {

namespace {

constexpr std::string_view LANE_FLAG = "LOGIC_LANE_ID_BASED_DEPLOY_SEQUENCE";

std::optional<std::size_t> column(const card::CsvTable& t, std::string_view name) {
  for (std::size_t i = 0; i < t.header.size(); ++i)
    if (t.header[i] == name) return i;
  return std::nullopt;
}

// Only the first row with the name counts, even when a later one would serve.
const std::vector<std::string>* first_row(const card::CsvTable& t, std::size_t name_col,
                                          std::string_view name) {
  for (const auto& row : t.rows) {
    const std::string* cell = card::cell_at(row, name_col);
    if (cell != nullptr && *cell == name) return &row;
  }
  return nullptr;
}

Error missing(std::string_view name) {
  return err("globals.csv: " + std::string(name) + " missing");
}

Result<std::int32_t> number_in(const card::CsvTable& t, std::string_view name) {
  const auto name_col = column(t, "Name");
  if (!name_col) return err("globals.csv: no Name");
  const auto value_col = column(t, "NumberValue");
  if (!value_col) return err("globals.csv: no NumberValue");
  const auto* row = first_row(t, *name_col, name);
  if (row == nullptr) return missing(name);
  // A cell that is not found and text that does not parse both end as the same missing error; the
  // parser's own message is dropped.
  const std::string* cell = card::cell_at(*row, *value_col);
  if (cell == nullptr) return missing(name);
  auto n = card::parse_decimal_i32(card::trim_white(*cell));
  if (!n.ok()) return missing(name);
  return *n;
}

Result<bool> bool_in(const card::CsvTable& t, std::string_view name) {
  const auto name_col = column(t, "Name");
  if (!name_col) return err("globals.csv: no Name");
  const auto value_col = column(t, "BooleanValue");
  if (!value_col) return err("globals.csv: no BooleanValue");
  const auto* row = first_row(t, *name_col, name);
  if (row == nullptr) return missing(name);
  const std::string* cell = card::cell_at(*row, *value_col);
  // An absent cell is a valid false here, whereas number_in refuses it; an absent row is an error
  // in both.
  if (cell == nullptr) return false;
  const std::string_view v = card::trim_white(*cell);
  // Matching is case-sensitive after the trim, so "True" reaches the error below.
  if (v.empty() || v == "FALSE" || v == "false") return false;
  if (v == "TRUE" || v == "true") return true;
  debug::DebugText quoted;
  quoted.text(v);
  return err("globals.csv: " + std::string(name) + " BooleanValue " + quoted.take() +
             " is not a boolean");
}

// The compiled-in table never changes, so one parse serves every lookup of the process.
const card::CsvTable& compiled_in_globals() {
  // A function-local static is initialised on first use, and concurrent first callers wait for
  // that single parse.
  static const card::CsvTable table = card::parse_orvane_csv(embedded::globals_csv());
  return table;
}

}  // namespace

Result<std::int32_t> globals_number_in(std::string_view csv, std::string_view name) {
  // The parsed table is a temporary that dies with this statement, so the result must not refer
  // into it; a plain number does not.
  return number_in(card::parse_orvane_csv(csv), name);
}

Result<bool> globals_bool_in(std::string_view csv, std::string_view name) {
  return bool_in(card::parse_orvane_csv(csv), name);
}

Result<std::int32_t> globals_number(std::string_view name) {
  return number_in(compiled_in_globals(), name);
}

Result<bool> globals_bool() { return bool_in(compiled_in_globals(), LANE_FLAG); }

}  // namespace skirmosim::state

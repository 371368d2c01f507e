#pragma once
// Lookups in the game's globals table (compiled in as data/globals.csv). The compiled-in table is
// parsed once per process, as every ledger load makes a dozen lookups; a table given as text is
// parsed afresh by each lookup.

#include <cstdint>
#include <string_view>

#include "core/result.hpp"

namespace skirmosim::state {

// The NumberValue of the first row named `name` (names compared byte for byte, untrimmed), a
// decimal i32 once trimmed; "globals.csv: <name> missing" when there is no such row or number.
Result<std::int32_t> globals_number(std::string_view name);

// LOGIC_LANE_ID_BASED_DEPLOY_SEQUENCE, the one flag the engine takes from the table.
Result<bool> globals_bool();

// The same lookups over a table given as text.
Result<std::int32_t> globals_number_in(std::string_view csv, std::string_view name);
// "TRUE"/"true" and "FALSE"/"false"; an empty or absent cell is false.
Result<bool> globals_bool_in(std::string_view csv, std::string_view name);

}  // namespace skirmosim::state

#pragma once
// The engine side of a `Battle` object: what its constructor builds and its catalogue methods
// read. No Python types here except the errors raised through the binding layer.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "card/card_db.hpp"
#include "json/json.hpp"
#include "result.hpp"
#include "state/ledger/calib.hpp"
#include "state/step.hpp"

namespace skirmosim::py {

// The constructor's arguments, converted.
struct BuildArgs {
  std::optional<std::vector<std::string>> card_names;
  std::array<std::array<int32_t, 3>, 2> slot_of_k{};
  std::optional<std::string> path_search;
  std::optional<std::string> ground_y_clamp;
  std::optional<std::string> ground_deploy_point;
  std::vector<std::pair<std::string, std::string>> calibration_overrides;  // ascending keys
  std::optional<std::string> death_spawn_pushback;
  std::optional<int32_t> level;
  std::optional<int32_t> tower_level;
  std::optional<std::string> tap_snap;
};

// Strategy codes: a law's variant index, or the "absent" code that keeps the ledger's choice.
inline constexpr uint8_t KEEP_LEDGER = 2;
inline constexpr uint8_t KEEP_LEDGER_Y_CLAMP = 255;

struct Battle {
  std::vector<uint16_t> catalogue_rows;  // catalogue id -> catalogue row
  std::vector<int32_t> card_ids;         // catalogue row -> catalogue id, -1 for none
  std::vector<std::string> unit_types;
  std::vector<int32_t> unit_type_of_row;
  std::optional<state::BattleState> state;  // none until the first successful reset
  std::vector<state::StepLogRow> step_log;  // the delayed commands the last step's ticks ran
  std::optional<state::Calib> calib_override;
  std::optional<int32_t> level;
  std::optional<int32_t> tower_level;
  card::SharedCardDb cards;
  std::array<std::array<int32_t, 3>, 2> slot_of_k{};
  std::map<std::string, json::Value> overrides;  // "section.KEY" -> the value it set
  std::array<uint32_t, 2> command_delay_ticks{};
  uint8_t path_search = KEEP_LEDGER;
  uint8_t ground_deploy_point = KEEP_LEDGER;
  uint8_t death_spawn_pushback = KEEP_LEDGER;
  uint8_t tap_snap = KEEP_LEDGER;
  uint8_t ground_y_clamp = KEEP_LEDGER_Y_CLAMP;

  // Runs the constructor's body; a refusal raises ValueError, a card-table failure RuntimeError.
  static Battle build(BuildArgs args);

  // The calibration this object's battles run under.
  Result<state::Calib> battle_calib() const;

  // The level of `level`, else the default level of the catalogue's rarity rows.
  int32_t card_level() const;
  int32_t tower_level_or_default() const;
};

// The default card level: the largest relative level plus 1 over the rarity rows that have
// levels, or 1 when none has.
int32_t default_level(const card::CardDb& db);

// A caller's text as a double-quoted literal with escapes, for messages that name it.
std::string quoted(std::string_view s);

}  // namespace skirmosim::py

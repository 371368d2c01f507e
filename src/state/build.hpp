#pragma once
// Constructing a battle object on the compiled-in tables: the ledger overrides, the strategy
// options, the cards it offers, their level checks, and the maps its host reads.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "card/card_db.hpp"
#include "core/result.hpp"
#include "json/json.hpp"
#include "ledger/calib.hpp"
#include "ledger/card_values.hpp"
#include "state/host_step.hpp"

namespace skirmosim::state {

// What a battle object is built from.
struct BuildArgs {
  std::optional<std::vector<std::string>> card_names;  // none: every playable base card
  std::array<std::array<std::int32_t, 3>, 2> slot_of_k{};
  std::optional<std::string> path_search;
  std::optional<std::string> ground_y_clamp;
  std::optional<std::string> ground_deploy_point;
  std::vector<std::pair<std::string, std::string>> calibration_overrides;  // ascending keys
  std::optional<std::string> death_spawn_pushback;
  std::optional<std::int32_t> level;
  std::optional<std::int32_t> tower_level;
  std::optional<std::string> tap_snap;
};

// Strategy codes: a law's variant index, or the "absent" code that keeps the ledger's choice.
inline constexpr std::uint8_t KEEP_LEDGER = 2;
inline constexpr std::uint8_t KEEP_LEDGER_Y_CLAMP = 255;

// One battle object: its fixed setup, and the battle of its last successful reset.
struct Battle {
  std::vector<std::uint16_t> catalogue_rows;  // catalogue id -> catalogue row
  std::vector<std::int32_t> card_ids;         // catalogue row -> catalogue id, -1 for none
  std::vector<std::string> unit_types;
  std::vector<std::int32_t> unit_type_of_row;
  std::optional<BattleState> state;  // none until the first successful reset
  std::vector<StepLogRow> step_log;  // the delayed commands the last step's ticks ran
  // Set when an internal fault ended a step part-way: the battle is half-changed, so no later
  // step runs it until a reset or a load replaces it. The text names the fault and the tick.
  std::optional<std::string> halted;
  std::optional<std::int32_t> level;
  std::optional<std::int32_t> tower_level;
  card::SharedCardDb cards;  // the compiled-in catalogue, shared by every object
  // The calibration this object's battles run under, and the catalogue with its card values;
  // an error is the text every reset and catalogue query refuses with.
  Result<Calib> calib = err("");
  Result<CatalogueHandle> overlaid = err("");
  std::array<std::array<std::uint8_t, 3>, 2> slot_of_k{};  // per side, a permutation of 0, 1, 2
  std::map<std::string, json::Value> overrides;            // "section.KEY" -> the value it set
  std::array<std::uint32_t, 2> command_delay_ticks{};
  std::uint8_t path_search = KEEP_LEDGER;
  std::uint8_t ground_deploy_point = KEEP_LEDGER;
  std::uint8_t death_spawn_pushback = KEEP_LEDGER;
  std::uint8_t tap_snap = KEEP_LEDGER;
  std::uint8_t ground_y_clamp = KEEP_LEDGER_Y_CLAMP;

  // The level of `level`, else the default level of the catalogue's rarity rows.
  std::int32_t card_level() const;
  std::int32_t tower_level_or_default() const;
};

// Why a construction was refused: the caller's arguments, or the compiled-in card table.
enum class BuildFailure : std::uint8_t { Refused, CardTable };

struct Built {
  Result<Battle> battle;
  BuildFailure failure = BuildFailure::Refused;  // read only on an error
};

Built build_battle(BuildArgs args);

// The compiled-in catalogue, loaded on first use and shared read-only from then on.
Result<card::SharedCardDb> compiled_in_cards();

// A caller's text as a double-quoted literal with escapes, for messages that name it.
std::string quoted(std::string_view s);

}  // namespace skirmosim::state

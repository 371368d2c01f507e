#pragma once
// The checks a battle's fixed setup passes when a reset builds it, shared with a load, which runs
// them again on the setup a snapshot brings and compares what they derive with what it saved.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "state/battle_core.hpp"

namespace skirmosim::state {

// The member of the setup a deck check refused, and the deck entry (none for the whole list).
enum class SetupMember : std::uint8_t { Decks, Forms, Levels };
struct SetupWhere {
  SetupMember member = SetupMember::Decks;
  std::optional<std::size_t> entry;
};

// The rows and levels a pass's level walks have met. A refusal ends the pass, so everything met
// has passed and is not walked again.
using LevelsMet = std::vector<std::pair<std::uint16_t, std::int32_t>>;

// One side's deck as a new battle builds it: each name a playable base card, at its level, in a
// form it has, with at most ABILITY_BUTTONS heroes and champions. Fills the player's heroes,
// evolution counters and champions and answers the rows in deck order; `met` is the pass's, and
// `where`, when given, says which member a refusal is about.
Result<std::vector<std::uint16_t>> side_deck(const BattleConfig& cfg, std::size_t side,
                                             PlayerState& p, LevelsMet& met,
                                             SetupWhere* where = nullptr);

// A crown-tower level both towers can be created at.
Status check_tower_level(const Calib& c, const card::CardDb& db, std::int32_t level);

// The compound crown-tower ladder of one level.
Result<std::int32_t> tower_multiplier(const Calib& c, const TowerPercents& p, bool king,
                                      std::int32_t level);

// The elixir unit and the 1x and 2x rates a tick that a calibration gives.
struct ElixirArithmetic {
  std::int64_t unit = 0;
  std::array<std::int64_t, 2> rate{};
};
ElixirArithmetic elixir_arithmetic(const Calib& c);

}  // namespace skirmosim::state

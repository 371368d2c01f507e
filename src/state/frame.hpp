#pragma once
// The host's frame of a battle: one compact JSON text with the clock, both players, one array
// row per live entity, spell and projectile, and the object's ledger overrides.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "result.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

// What the frame reads of the object that holds the battle.
struct FrameInputs {
  const card::CardDb* cards = nullptr;             // the object's catalogue
  std::span<const std::int32_t> card_ids;          // catalogue id per row, -1 for none
  std::span<const std::int32_t> unit_type_of_row;  // unit type per row, -1 for none
  std::array<std::array<std::uint8_t, 3>, 2> slot_of_k{{{0, 1, 2}, {0, 1, 2}}};
  // Applied ledger overrides: "section.KEY" and the value's compact JSON, by ascending name.
  std::span<const std::pair<std::string, std::string>> overrides;
};

// The frame text, or the error of a fallen tower's level.
Result<std::string> frame_json(const BattleState& s, const FrameInputs& in);

// The elixir rate of the clock: 1, 2 or 3.
std::int32_t elixir_rate(const BattleState& s);

}  // namespace skirmosim::state

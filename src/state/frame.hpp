#pragma once
// The host's frame of a battle: one compact JSON text with the clock, both players, one array
// row per live entity, spell and projectile, and the object's ledger overrides.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.hpp"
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

// How a spell row moves: its `motion` code, and the name the host exports in SPELL_MOTIONS.
enum class MotionCode : std::uint8_t {
  Flight,
  Airborne,
  Rolling,
  Area,
  Pulsing,
  Fuse,
  Strikes,
  Scheduled
};
inline constexpr std::array<std::pair<MotionCode, std::string_view>, 8> SPELL_MOTIONS = {{
    {MotionCode::Flight, "FLIGHT"},
    {MotionCode::Airborne, "AIRBORNE"},
    {MotionCode::Rolling, "ROLLING"},
    {MotionCode::Area, "AREA"},
    {MotionCode::Pulsing, "PULSING"},
    {MotionCode::Fuse, "FUSE"},
    {MotionCode::Strikes, "STRIKES"},
    {MotionCode::Scheduled, "SCHEDULED"},
}};
static_assert(
    [] {
      for (std::size_t k = 0; k < SPELL_MOTIONS.size(); ++k)
        if (static_cast<std::size_t>(SPELL_MOTIONS[k].first) != k) return false;
      return true;
    }(),
    "a motion's code is its position in SPELL_MOTIONS");

// The column names of the frame's entity, spell and projectile rows, in row order: the lists the
// host exports as ENTITY_FIELDS, SPELL_FIELDS and PROJECTILE_FIELDS.
std::span<const std::string_view> entity_fields();
std::span<const std::string_view> spell_fields();
std::span<const std::string_view> projectile_fields();

// The frame text, or the error of a fallen tower's level.
Result<std::string> frame_json(const BattleState& s, const FrameInputs& in);

// The elixir rate of the clock: 1, 2 or 3.
std::int32_t elixir_rate(const BattleState& s);

}  // namespace skirmosim::state

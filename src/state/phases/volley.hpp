#pragma once
// The straight-shot path of firing: a fan of pellets, one straight shot to the end of its range,
// an out-and-back throw, or the middle and side arrows of a power volley.

#include <cstdint>
#include <optional>

#include "core/lib.hpp"
#include "core/status.hpp"

namespace skirmosim::state {
struct BattleState;
}

namespace skirmosim::combat {

// What the attack hands to its volley: buffed damage and crown percent, enchant bonus, the
// attack buff (full time) with its pulse, and the attacker's level multiplier.
struct VolleyValues {
  std::int32_t own = 0;
  std::int32_t crown = 0;
  std::int32_t bonus = 0;
  std::int32_t bonus_crown = 0;
  std::optional<BuffApply> buff;
  std::int32_t pulse = 0;
  std::int32_t mult = 100;
};

// Appends the volley's shots; `power` makes it the middle and side arrows of a power volley.
void straight_volley(state::BattleState& s, std::uint32_t attacker, EntityId target,
                     const VolleyValues& v, bool power);

}  // namespace skirmosim::combat

#pragma once
// The ability buttons' small rules: which kinds answer as a champion's, and times as ticks.

#include <cstdint>
#include <optional>

#include "card/card_db.hpp"
#include "core/lib.hpp"
#include "state/ability_button.hpp"

namespace skirmosim::state {

// The kinds whose ability answers as a champion's.
bool champion_kind(const card::AbilityEffect& e);

// Time in ms as whole ticks, and floored to whole ticks.
std::int32_t ms_as_ticks(std::int32_t ms, std::int32_t tick_ms);
std::int32_t ms_floored(std::int32_t ms, std::int32_t tick_ms);

}  // namespace skirmosim::state

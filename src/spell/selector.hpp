#pragma once
// The units a catch or a laser may reach, and the one buff such a strike queues on a unit.

#include <cstdint>
#include <vector>

#include "card/card_db.hpp"
#include "card/spell_def.hpp"
#include "combat/effect_buffer.hpp"
#include "core/lib.hpp"
#include "ledger/calib.hpp"
#include "spell/strike_context.hpp"

namespace skirmosim::spell {

// The slots in reach of `point` that the selector admits, ascending by team_seq (stable).
// `near` is reused for the neighbour query.
std::vector<std::uint32_t> selector_candidates(const StrikeContext& ctx, Team team,
                                               const card::StrikeDef& def,
                                               const card::SelectorDef& sel, Vec2 point,
                                               std::vector<std::uint32_t>& near);

// Queues one buff of `row` on the unit; a row outside the buff table queues nothing.
void deliver(const card::CardDb& cards, const state::Calib& calib, std::uint16_t card,
             std::int32_t level, EntityId unit, std::int32_t time_ms, std::uint16_t row,
             bool reach_hidden, state::EffectBuffer& fx);

}  // namespace skirmosim::spell

#pragma once
// Every live spell object one tick on: bolts and rolls move, fuses, delays, pulses, strikes and
// lifetimes count down, hits are applied, and what the objects release goes to the outputs.

#include <cstdint>
#include <optional>
#include <vector>

#include "card/card_db.hpp"
#include "combat/effect_buffer.hpp"
#include "combat/projectile.hpp"
#include "ledger/calib.hpp"
#include "spell/outputs.hpp"
#include "spell/spell.hpp"
#include "spell/strike_context.hpp"

namespace skirmosim::spell {

// Steps each object in list order and takes out those that end; the others keep their order.
// Objects born during the step go to `out.spells` and are first stepped next tick. `near` is
// reused for neighbour queries.
void step_spells(const StrikeContext& ctx, std::vector<state::Spell>& spells,
                 state::DamageBuffer& dmg, state::EffectBuffer& fx, ReleaseOutputs& out,
                 std::vector<std::uint32_t>& near);

// Queues the units of `spawn` at `at`; nothing when their level is refused.
void release_units(const card::CardDb& cards, Team team, std::uint16_t card, std::int32_t level,
                   const card::SpawnDef& spawn, Vec2 at, ReleaseOutputs& out);

// A delay in whole ticks, by the sub-tick rounding law; negative delays count as 0.
std::int32_t delay_ticks(std::int32_t tick_ms, state::SubTickDelayRounding law, std::int32_t ms);

// Whether an area with this hit lingers one more step after its life so that its pull lands.
bool attract_lags(const card::CardDb& cards, state::AttractOnset law, const card::SpellHit& hit);

// The push a death bomb's landing gives instead of its hit's own knockback, if any.
std::optional<std::int32_t> death_bomb_push(const state::Calib& calib, const card::CardDef& row);

}  // namespace skirmosim::spell

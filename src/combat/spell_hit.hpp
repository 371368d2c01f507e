#pragma once
// What a spell, an area or a bursting object does to the units around a point: who it reaches,
// the damage, buffs and pushes it queues, and where a displaced unit may stand. Nothing here
// changes a unit: hits go to the damage buffer, buffs and knocks to the effect buffer.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "card/card_db.hpp"
#include "combat/effect_buffer.hpp"
#include "combat/projectile.hpp"
#include "core/arena.hpp"
#include "core/entity.hpp"
#include "ledger/calib.hpp"

namespace skirmosim::spell {

// What the reach and push tests read of a battle.
struct HitContext {
  const Entities& ents;
  const SpatialHash& spatial;
  const card::CardDb& cards;
  const state::Calib& calib;
};

// A standing area's clock, handed to each of its applications.
struct AreaClock {
  Vec2 pos;
  std::int32_t age_ms = 0;   // counting the current tick
  std::int32_t life_ms = 0;  // left
  std::int32_t hit_speed_ms = 0;
};

// Whether the hit may strike the slot at all (before any reach test).
bool eligible(const Entities& e, std::uint32_t slot, Team team, const card::SpellHit& hit,
              const state::Calib& c);

// One application of the hit at (x, y): hits into `dmg`, buffs and knocks into `fx`. `near` is
// reused for the neighbour query.
void impact(const HitContext& ctx, Team team, std::uint16_t card, std::int32_t level,
            std::int32_t x, std::int32_t y, const card::SpellHit& hit, std::int32_t damage,
            std::int32_t pulse, state::DamageBuffer& dmg, state::EffectBuffer& fx,
            std::vector<std::uint32_t>& near, const std::optional<AreaClock>& clock);

// A troop not riding a live mount, not immune to pushes (unless `all`), and not deploying
// (unless the ledger lets knocks move deploying units).
bool pushable(const HitContext& ctx, std::uint32_t slot, bool all);

// Queues at most one knock of the slot away from (x, y) subtiles, `strength` subtiles long.
void push_from(const HitContext& ctx, Team pusher, std::uint32_t slot, std::int32_t x,
               std::int32_t y, std::int32_t strength, bool all, bool now, state::EffectBuffer& fx);

// Where a unit displaced from `old_pt` to `new_pt` may stand: the point clamped to the arena, and
// for a ground unit pushed out of the obstacles and off water in up to four attempts; the old
// point when none succeeds.
Vec2 settle(const Arena& arena, std::span<const arena::Shape> obstacles, Team team,
            std::int32_t radius, bool flying, Vec2 old_pt, Vec2 new_pt);

}  // namespace skirmosim::spell

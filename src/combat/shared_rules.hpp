#pragma once
// The hit rules that shots share with attacks and spells: the crown-tower share, damage
// reduction, the fan aim, the area hit with its bonus and buff, pushes and invisibility.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "card/card_db.hpp"
#include "entity.hpp"
#include "fixed.hpp"
#include "lib.hpp"
#include "state/effect_buffer.hpp"
#include "state/ledger/laws.hpp"
#include "state/projectile.hpp"
#include "status.hpp"

namespace skirmosim::state {
struct BattleState;
}

namespace skirmosim::combat {

using state::CrownRounding;
using state::DamageReductionLaw;
using state::EffectBuffer;
using state::Hit;
using state::IdleBuffLaw;

// A crown tower's share of an amount at a whole percent.
std::int32_t crown_share(std::int32_t amount, std::int32_t pct, CrownRounding rounding);
// The strongest reduction percent on a unit, its own idle buff included.
std::int32_t damage_reduction_of(const Entities& ents, const card::CardDb& cards, IdleBuffLaw idle,
                                 DamageReductionLaw law, std::uint32_t tick, std::uint32_t slot);
// The amount a hit lands at a reduction percent.
std::int32_t reduce_hit(std::int32_t amount, std::int32_t pct, DamageReductionLaw law);

// The point `distance` from a on the bearing a->t turned by `degrees`, on native cells.
Vec2 fan_aim(Vec2 a, Vec2 t, std::int32_t distance, std::int64_t degrees, Team team);

// One hit per enemy in the circle; `struck` ends holding the slots struck, in hit order.
void splash(const Entities& ents, const SpatialHash& spatial, Team team, Vec2 centre,
            std::int32_t radius, bool hits_air, bool hits_ground, std::int32_t damage,
            std::int32_t crown_pct, CrownRounding rounding, std::vector<Hit>& hits,
            std::vector<std::uint32_t>& struck);
void add_splash_bonus(std::span<const EntityKind> kinds, bool primary_only, std::span<Hit> hits,
                      std::int32_t bonus, std::int32_t bonus_crown, EntityId target);
void apply_attack_buff(std::span<const std::uint32_t> generation, state::TargetBuffScope scope,
                       const std::optional<BuffApply>& buff, std::int32_t pulse, std::int32_t level,
                       bool before, EntityId target, std::span<const std::uint32_t> struck,
                       EffectBuffer& effects);

}  // namespace skirmosim::combat

namespace skirmosim::spell {

bool pushable(const state::BattleState& bs, std::uint32_t slot, bool all);
// Queues at most one knock of the unit away from (x, y); the strength is in subtiles.
void push_from(const state::BattleState& bs, Team team, std::uint32_t slot, std::int32_t x,
               std::int32_t y, std::int32_t strength, bool all, bool now,
               state::EffectBuffer& effects);

}  // namespace skirmosim::spell

namespace skirmosim::target {

inline constexpr std::uint32_t INVIS_VISIBLE_AFTER_HIT_EXTRA = 5;  // ticks

bool invisible_at(std::int32_t tick_ms, state::Invisibility law, const card::CardDb& cards,
                  const Entities& ents, std::uint32_t tick, std::uint32_t slot);

}  // namespace skirmosim::target

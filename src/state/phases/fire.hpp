#pragma once
// The moment an attack lands or launches: the melee hit, the melee splash and the hits on extra
// targets go to the damage buffer with their buffs and pushes; shots go to the projectile list.
// Also the pieces the flight step shares: launch point, fan aim, the firer's buffed damage, the
// enchant bonus, the area hit and the attack buff of a splash.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "card/card_db.hpp"
#include "combat/effect_buffer.hpp"
#include "combat/projectile.hpp"
#include "core/entity.hpp"
#include "core/lib.hpp"
#include "ledger/calib.hpp"

namespace skirmosim::state {
struct BattleState;
}

namespace skirmosim::combat {

// Fires the attacker's attack at the target. Extra targets are further units an instant
// single-target attack also hits. `near` is reused for the spatial queries and ends holding the
// result of the last one (for a splash, the slots struck).
void fire(state::BattleState& s, std::uint32_t attacker, std::uint32_t target,
          std::uint32_t target_generation, std::span<const EntityId> extras,
          std::vector<std::uint32_t>& near);

// Where a shot starts and whether it waits out its first flight step.
struct Launch {
  Vec2 pos;
  bool fresh = false;
};
Launch launch_point(const Entities& e, const state::Calib& c, std::int32_t start_radius,
                    std::int32_t y_offset, bool forced, bool homing, std::uint32_t attacker,
                    std::uint32_t target);

// The point `distance` from a on the bearing a -> t turned by `degrees`, in native cells rounded
// down for Blue and up for Red; always a multiple of 18.
Vec2 fan_aim(Vec2 a, Vec2 t, std::int32_t distance, std::int64_t degrees, Team team);
// Whether fan_aim keeps the last few turns it found, per thread (on unless turned off): the check
// that ticks a battle beside one whose `Scratch::kept_off` is set turns it off for those ticks.
bool& fan_turns_kept();

// The damage after the firer's damage buffs: 0 under any negative percent.
std::int32_t own_damage(std::span<const BuffSlot> slots, std::span<const BuffDef> buffs,
                        std::int32_t damage);
// The smallest positive crown-tower percent of the firer's buffs.
std::optional<std::int32_t> own_crown_pct(std::span<const BuffSlot> slots,
                                          std::span<const BuffDef> buffs);

// The enchant bonus of `base` at `per_mille` thousandths; `level_mult` is the enchanting card's
// level multiplier when the bonus is level-scaled.
std::int32_t enchant_bonus(state::EnchantMultiplier mode, std::optional<std::int32_t> level_mult,
                           std::int32_t base, std::int32_t per_mille);

// The damage of a combo attack at the unit's combo position.
std::int32_t stage_damage(const card::CardDb& cards, const Entities& e, std::uint32_t slot);

// An area hit on the enemies of `team` around `centre`; `near` ends holding the slots struck, in
// the order of their hits.
void splash(const Entities& e, const SpatialHash& spatial, Team team, Vec2 centre,
            std::int32_t radius, bool hits_air, bool hits_ground, std::int32_t damage,
            std::int32_t crown_pct, state::CrownRounding rounding, std::vector<state::Hit>& hits,
            std::vector<std::uint32_t>& near);

// Adds the enchant bonus to the hits just appended (every victim, or the primary target only).
void add_splash_bonus(std::span<const EntityKind> kinds, bool primary_only,
                      std::span<state::Hit> hits, std::int32_t bonus, std::int32_t bonus_crown,
                      EntityId target);

// Queues the attack buff of a splash on the struck slots, or on the target only.
void apply_attack_buff(std::span<const std::uint32_t> generation, state::TargetBuffScope scope,
                       const std::optional<BuffApply>& buff, std::int32_t pulse, std::int32_t level,
                       bool before, EntityId target, std::span<const std::uint32_t> struck,
                       state::EffectBuffer& fx);

}  // namespace skirmosim::combat

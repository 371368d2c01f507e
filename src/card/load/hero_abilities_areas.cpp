// The kinds that hang areas on the hero: areas that follow it on a rhythm, and the spin whose
// blows leave an area at each stop.

#include <utility>

#include "card/load/hero_abilities.hpp"
#include "card/load/hero_abilities_checks.hpp"

namespace skirmosim::card {

using hero::fmt;
using hero::subtiles;

// Calls itself for the end area before adding the area that leads to it, so an end area has the
// lower position. With an empty list, area A ending in B puts B at 0 and A at 1 with `end` 0, and
// returns 1.
Result<std::optional<std::uint8_t>> push_hero_area(const RawHeroArea& raw,
                                                   std::vector<AttachedArea>& areas,
                                                   BuffTable& buffs) {
  const std::string label = fmt("hero area {}", {raw.name});
  std::optional<KnockbackDef> knockback;
  // A pushback of 0 or less counts as no knockback, so it does not make the area act either.
  if (raw.pushback_milli && *raw.pushback_milli > 0)
    knockback = KnockbackDef{subtiles(*raw.pushback_milli), false};

  const bool acts = knockback || (raw.damage && *raw.damage != 0) || raw.buff;
  // This comes before the life and radius checks, so an idle area is skipped even if those values
  // would be refused. An idle area that has an end area is kept, because its end still has to
  // happen.
  if (!acts && !raw.end_area) return std::optional<std::uint8_t>{};

  std::optional<std::uint8_t> end;
  if (raw.end_area) {
    auto pushed = push_hero_area(**raw.end_area, areas, buffs);
    SK_TRY(pushed);
    // Stays empty when the end area is itself idle with no end of its own; the outer area is then
    // added with no end.
    end = *pushed;
  }

  std::optional<BuffApply> buff;
  if (raw.buff) {
    auto def = raw.buff->convert_opts(label, false, false);
    SK_TRY(def);
    auto applied = buffs.apply_def(*def, *raw.buff, raw.buff_time_ms, label);
    SK_TRY(applied);
    buff = *applied;
  }

  // From here on a refusal can leave the end area already in `areas`. `read_parent_areas` passes a
  // local list and drops it with the error.
  if (!raw.life_ms || *raw.life_ms <= 0) return text::refuse("{} without LifeDuration", {label});
  const std::int32_t hit_speed_ms = raw.hit_speed_ms.value_or(0);
  if (hit_speed_ms < 0 || raw.radius_milli <= 0)
    return text::refuse("{}: HitSpeed {} or radius {} is not simulated",
                        {label, text::num(hit_speed_ms), text::num(raw.radius_milli)});

  AttachedArea area;
  area.hit.damage = raw.damage.value_or(0);
  area.hit.crown_pct = raw.crown_tower_damage_percent.value_or(100);
  area.hit.radius = subtiles(raw.radius_milli);
  area.hit.hits_air = raw.hits_air.value_or(false);
  area.hit.hits_ground = raw.hits_ground.value_or(false);
  area.hit.only_enemies = raw.only_enemies;
  area.hit.knockback = knockback;
  area.hit.buff = buff;
  area.level_scaled = true;
  area.life_ms = *raw.life_ms;
  area.hit_speed_ms = hit_speed_ms;
  // The first hit comes one hit interval after the start, less the offset, and not before 0. An
  // interval of 1000 with an offset of 300 gives 700, an offset of 1200 gives 0, and no offset
  // gives 1000.
  const std::int32_t first = fixed::sub(hit_speed_ms, raw.hit_speed_offset_ms.value_or(0));
  area.first_ms = first > 0 ? first : 0;
  area.follow = raw.follow_parent;
  area.stay = raw.stay_after_parent_dies.value_or(false);
  area.end = end;

  // Positions are stored in one byte, so 255 is the last one and a list can hold 256 areas. The
  // size is tested before the push because it is the position the new area will take.
  if (areas.size() > 255) return text::refuse("{}: too many areas", {label});
  const auto at = static_cast<std::uint8_t>(areas.size());
  areas.push_back(std::move(area));
  return std::optional<std::uint8_t>{at};
}

Result<HeroKind> read_parent_areas(const HeroKindInput& in) {
  AbilityEffect::Areas made;
  if (in.ability.effect.areas) {
    for (const RawHeroArea& raw : *in.ability.effect.areas) {
      auto at = push_hero_area(raw, made.areas, in.buffs);
      SK_TRY(at);
      // `start` takes the positions of the listed areas alone. End areas are in `made.areas` too,
      // but are reached through the `end` of the area before them.
      if (*at) made.start.push_back(**at);
    }
  }
  if (made.start.empty()) return text::refuse("{}: no area lands anything", {in.label});
  return HeroKind{AbilityEffect(std::move(made)), std::nullopt, {}};
}

// Checks the clocks, then the buffs, then the blow, and fills the effect only when all have
// passed. The pending, chain and guard buffs are stored in the buff table; the rest buff is
// checked and then left behind.
Result<HeroKind> read_spin_chain(const HeroKindInput& in) {
  const RawAbilityEffect& e = in.ability.effect;
  const std::string_view label = in.label;
  constexpr std::string_view NO = "{}: a spin with no {}";

  auto every_ms = hero::need_positive(e.every_ms, NO, label, "every_ms");
  SK_TRY(every_ms);
  auto spin_ms = hero::need_positive(e.spin_ms, NO, label, "spin_ms");
  SK_TRY(spin_ms);
  auto rest_ms = hero::need_positive(e.rest_ms, NO, label, "rest_ms");
  SK_TRY(rest_ms);
  if (!e.pending_delay_ms || *e.pending_delay_ms < 0)
    return text::refuse("{}: a spin with no pending delay", {label});
  // `every_ms` is known to be positive here, so the remainder is defined. A spin of 1500 ms with
  // blows every 500 ms passes as three blows; 1400 ms is refused.
  if (*spin_ms % *every_ms != 0)
    return text::refuse("{}: a spin of {} ms is not a whole number of {} ms blows",
                        {label, text::num(*spin_ms), text::num(*every_ms)});

  // The three buffs the spin hangs on the hero are its own.
  auto own = [&](const std::optional<RawBuff>& raw, std::string_view what,
                 std::optional<std::int32_t> time_ms) -> Result<BuffApply> {
    if (!raw) return text::refuse(NO, {label, what});
    return in.buffs.apply_own(*raw, time_ms, fmt("{} {}", {label, what}));
  };
  auto pending = own(e.pending_buff, "pending buff", e.pending_ms);
  SK_TRY(pending);
  // The chain buff gets the spin's own length, while the pending and guard buffs take their times
  // from separate members.
  auto chain = own(e.chain_buff, "chain buff", *spin_ms);
  SK_TRY(chain);
  auto guard = own(e.guard_buff, "guard buff", e.guard_ms);
  SK_TRY(guard);
  if (!e.rest_buff) return text::refuse(NO, {label, "rest buff"});
  // The rest only stops the attack; the effect keeps its length, not the buff.
  auto rest = e.rest_buff->convert_opts(fmt("{} rest buff", {label}), false, true);
  SK_TRY(rest);
  // The hit speed change must be exactly -100: a rest buff that merely slows the attack, say -50,
  // is refused. Since `rest_ms` is what reaches the effect, any of the other listed changes would
  // otherwise be lost without notice.
  if (rest->hit_speed_pct != -100 || rest->speed_pct != 0 || rest->damage_reduction != 0 ||
      rest->damage_per_second != 0 || rest->heal_per_second != 0)
    return text::refuse("{}: a rest buff that does more than stop the attack is not simulated",
                        {label});

  if (!e.area) return text::refuse("{}: a spin with no blow", {label});
  const RawSpinArea& blow = *e.area;
  if (blow.life_ms <= 0 || blow.radius_milli <= 0 || blow.damage <= 0)
    return text::refuse("{}: blow {} with no life, radius or damage", {label, blow.name});
  if (!e.radius_milli || *e.radius_milli <= 0)
    return text::refuse("{}: a spin with no radius", {label});
  if (!e.count || *e.count <= 0) return text::refuse("{}: a spin with no chain count", {label});

  AbilityEffect::SpinChain spin;
  spin.radius = subtiles(*e.radius_milli);
  spin.count = *e.count;
  spin.pending_delay_ms = *e.pending_delay_ms;
  spin.every_ms = *every_ms;
  spin.spin_ms = *spin_ms;
  spin.pending_buff = *pending;
  spin.chain_buff = *chain;
  spin.guard_buff = *guard;
  spin.rest_ms = *rest_ms;
  spin.area.hit.damage = blow.damage;
  spin.area.hit.crown_pct = blow.crown_tower_damage_percent;
  spin.area.hit.radius = subtiles(blow.radius_milli);
  spin.area.hit.hits_air = blow.hits_air;
  spin.area.hit.hits_ground = blow.hits_ground;
  spin.area.hit.only_enemies = blow.only_enemies;
  spin.area.level_scaled = true;
  spin.area.life_ms = blow.life_ms;
  // Unlike the areas from `push_hero_area`, the blow always stays after its parent dies. It is
  // given no knockback, buff or end area here.
  spin.area.stay = true;
  return HeroKind{AbilityEffect(std::move(spin)), std::nullopt, {}};
}

}  // namespace skirmosim::card

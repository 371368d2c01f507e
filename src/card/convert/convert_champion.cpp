// Champion abilities: one charge and the ledger's cooldown, except the warp back, which carries
// its own charges and cooldown.

#include "card/convert/convert_champion.hpp"

#include "card/convert/convert_text.hpp"
#include "card/convert/raw_checks.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

using detail::not_negative;
using detail::positive;
using text::dbg;
using text::refuse;

namespace {

// Shared gate for the abilities that leave their cooldown to the ledger. An absent max_charges
// fails the comparison with 1, and a cooldown that is present fails even when it is 0. Cost, cast
// time and trigger delay may be 0 but not negative. warp_back and chain don't use it and check
// these fields themselves.
bool one_charge(const RawAbility& a) {
  return a.max_charges == 1 && !a.cooldown_ms && a.mana_cost >= 0 && a.cast_ms >= 0 &&
         a.trigger_delay_ms >= 0;
}

// Only a key that is present and holds true counts as set; a missing key and an explicit false
// read the same.
bool flag_set(const RawMap<json::Value>& filter, const char* key) {
  auto it = filter.find(key);
  return it != filter.end() && it->second.as_bool() == std::optional<bool>(true);
}

// Builds the guard from a hold buff made here, not one named by the row, plus a delayed push
// around the carrier.
Result<AbilityEffect> guard(const RawAbility& a, const std::string& c, BuffTable& buffs) {
  const RawAbilityEffect& e = a.effect;
  if (!one_charge(a))
    return refuse("{}: a guard other than one charge with no cooldown is not simulated", {c});
  if (!positive(e.hold_ms)) return refuse("{}: a guard with no hold", {c});
  BuffDef hold;
  hold.speed_pct = -100;  // the carrier stands still
  // The duration is not part of the buff row: push_own gives back the row, and BuffApply below
  // pairs it with hold_ms.
  auto row = buffs.push_own(hold, a.name + " hold");
  SK_TRY(row);
  // A delay of 0 passes, but an absent one is refused, since it is dereferenced below.
  if (!not_negative(e.spawn_delay_ms)) return refuse("{}: a guard with no delay", {c});
  // Each entry pairs a field with the word its refusal uses, so one loop can name the first field
  // that is absent or not above 0. The pointers refer into the caller's ability, which outlives
  // the loop.
  const std::pair<const std::optional<std::int32_t>*, const char*> required[] = {
      {&e.push_radius_milli, "push radius"},
      {&e.push_milli, "push"},
      {&e.push_damage, "push damage"}};
  for (const auto& [v, what] : required)
    if (!positive(*v)) return refuse("{}: a guard with no {}", {c, what});
  // Past this point each optional read has been checked, so the dereferences hold. Distances go
  // through fixed::millitiles; times and damage are copied as plain integers.
  GuardDef g;
  g.hold = BuffApply{*row, *e.hold_ms};
  g.spawn_delay_ms = *e.spawn_delay_ms;
  g.push_radius = fixed::millitiles(*e.push_radius_milli);
  g.push = fixed::millitiles(*e.push_milli);
  g.push_damage = *e.push_damage;
  return AbilityEffect{AbilityEffect::Guard{g}};
}

// Needs no buff table: a tether is described by its own numbers alone.
Result<AbilityEffect> tether(const RawAbility& a, const std::string& c) {
  const RawAbilityEffect& e = a.effect;
  if (!one_charge(a))
    return refuse("{}: a tether other than one charge with no cooldown is not simulated", {c});
  const std::pair<const std::optional<std::int32_t>*, const char*> required[] = {
      {&e.duration_ms, "duration"}, {&e.width_milli, "width"}, {&e.damage, "damage"}};
  for (const auto& [v, what] : required)
    if (!positive(*v)) return refuse("{}: a tether with no {}", {c, what});
  // Crown damage is checked apart from the loop because 0 is allowed here, while plain damage must
  // be above 0.
  if (!not_negative(e.crown_damage)) return refuse("{}: a tether with no crown damage", {c});
  if (!positive(e.every_ms)) return refuse("{}: a tether with no {}", {c, "hit interval"});
  TetherDef t;
  t.duration_ms = *e.duration_ms;
  t.width = fixed::millitiles(*e.width_milli);
  t.damage = *e.damage;
  t.crown_damage = *e.crown_damage;
  t.every_ms = *e.every_ms;
  return AbilityEffect{AbilityEffect::Tether{t}};
}

// Uses two buffs: the one the row names, with its time, and one made here that stops allies and
// enemies from pushing the carrier.
Result<AbilityEffect> deflect(const RawAbility& a, const std::string& c, BuffTable& buffs) {
  const RawAbilityEffect& e = a.effect;
  if (!one_charge(a))
    return refuse("{}: a deflect other than one charge with no cooldown is not simulated", {c});
  if (!e.buff) return refuse("{}: a deflect with no buff", {c});
  auto buff = buffs.apply(*e.buff, e.time_ms, c);
  SK_TRY(buff);
  if (!positive(e.active_ms)) return refuse("{}: a deflect with no active time", {c});
  if (!positive(e.radius_milli)) return refuse("{}: a deflect with no area radius", {c});
  BuffDef stay;
  stay.no_pushed_by_ally = stay.no_pushed_by_enemy = true;
  // Unlike the guard's hold, this row goes into the Deflect bare, without a duration of its own.
  auto row = buffs.push_own(stay, a.name + " deflect stay");
  SK_TRY(row);
  return AbilityEffect{
      AbilityEffect::Deflect{*buff, *e.active_ms, fixed::millitiles(*e.radius_milli), *row}};
}

// The whole effect is the row's buff, so beyond the charge gate the only checks are that it is
// present and that the table accepts it.
Result<AbilityEffect> self_buff(const RawAbility& a, const std::string& c, BuffTable& buffs) {
  const RawAbilityEffect& e = a.effect;
  if (!one_charge(a))
    return refuse("{}: a self buff other than one charge with no cooldown is not simulated", {c});
  if (!e.buff) return refuse("{}: a self buff with no buff", {c});
  auto buff = buffs.apply(*e.buff, e.time_ms, c);
  SK_TRY(buff);
  return AbilityEffect{AbilityEffect::SelfBuff{*buff}};
}

Result<AbilityEffect> warp_back(const RawAbility& a, const std::string& c, BuffTable& buffs) {
  const RawAbilityEffect& e = a.effect;
  // The range 1 to 8 also keeps the narrowing to std::uint8_t below lossless: 8 charges convert, 0
  // or 9 are refused.
  if (!a.max_charges || *a.max_charges < 1 || *a.max_charges > 8)
    return refuse("{}: a warp back with {} charges", {c, dbg(a.max_charges)});
  if (!positive(a.cooldown_ms)) return refuse("{}: a warp back with no cooldown", {c});
  // Repeats the sign checks of one_charge, which can't be used here because it refuses any
  // cooldown.
  if (a.mana_cost < 0 || a.cast_ms < 0 || a.trigger_delay_ms < 0)
    return refuse("{}: a negative cost or time", {c});
  if (!e.buff) return refuse("{}: a warp back with no buff", {c});
  // The time comes from buff_ms, where deflect and self_buff read time_ms.
  auto buff = buffs.apply_invisible(*e.buff, e.buff_ms, c);
  SK_TRY(buff);
  // Only 0 and absent are refused; a negative distance passes and keeps its sign.
  if (!e.warp_y_milli || *e.warp_y_milli == 0) return refuse("{}: a warp of nothing", {c});
  if (!not_negative(e.warp_delay_ms)) return refuse("{}: a warp with no delay", {c});
  WarpBackDef w;
  w.buff = *buff;
  w.warp_delay_ms = *e.warp_delay_ms;
  w.warp_y = *e.warp_y_milli;  // millitiles, as the warp pass reads it
  w.charges = static_cast<std::uint8_t>(*a.max_charges);
  w.cooldown_ms = *a.cooldown_ms;
  return AbilityEffect{AbilityEffect::WarpBack{w}};
}

Result<AbilityEffect> lane_switch(const RawAbility& a, const std::string& c) {
  const RawAbilityEffect& e = a.effect;
  if (!one_charge(a))
    return refuse("{}: a lane switch other than one charge with no cooldown is not simulated", {c});
  // An absent deploy time also compares unequal to 0, so the row must state 0 outright to pass.
  if (e.unit_deploy_ms != 0)
    return refuse("{}: a lane switch's bomb put down with a deploy time ({}) is not simulated",
                  {c, dbg(e.unit_deploy_ms)});
  if (!positive(e.speed)) return refuse("{}: a lane switch with no pace under ground", {c});
  if (!e.unit) return refuse("{}: a lane switch with no bomb", {c});
  // The bomb's presence is checked above, but it is not resolved to a row here: the definition
  // leaves with NO_ROW in that place.
  return AbilityEffect{AbilityEffect::LaneSwitch{LaneSwitchDef{NO_ROW, *e.speed}}};
}

// The unit must be named, yet SoulSummonDef gets only counts, times and radii here, not the unit.
Result<AbilityEffect> soul_summon(const RawAbility& a, const std::string& c) {
  const RawAbilityEffect& e = a.effect;
  if (!one_charge(a))
    return refuse("{}: a soul summon other than one charge with no cooldown is not simulated", {c});
  auto no = [&](const char* what) { return refuse("{}: a soul summon with no {}", {c, what}); };
  if (!positive(e.count)) return no("base count");
  // Runs after the base count is known to be positive, so reading it is valid. Equal values pass:
  // base 4 with limit 4 converts, limit 3 is refused.
  if (!e.max_count || *e.max_count < *e.count)
    return refuse("{}: a soul summon whose limit is below its base", {c});
  if (!positive(e.min_radius_milli) || !positive(e.max_radius_milli)) return no("ring");
  // Equal radii pass, which gives a ring of no depth; 3000 to 2000 is refused.
  if (*e.max_radius_milli < *e.min_radius_milli)
    return refuse("{}: a soul summon's ring runs backwards", {c});
  if (!e.unit) return refuse("{}: a soul summon with no unit", {c});
  if (!not_negative(e.spawn_delay_ms)) return refuse("{}: a soul summon with no first delay", {c});
  if (!positive(e.every_ms)) return no("interval");
  if (!not_negative(e.unit_deploy_ms)) return refuse("{}: a soul summon with no deploy time", {c});
  if (!positive(e.radius_milli)) return no("area radius");
  if (!positive(e.duration_ms)) return no("life");
  SoulSummonDef s;
  s.base = *e.count;
  s.limit = *e.max_count;
  s.first_ms = *e.spawn_delay_ms;
  s.every_ms = *e.every_ms;
  s.deploy_ms = *e.unit_deploy_ms;
  s.min_radius = fixed::millitiles(*e.min_radius_milli);
  s.max_radius = fixed::millitiles(*e.max_radius_milli);
  // The area radius is a separate field from the ring's two radii and is not compared with them.
  s.area_radius = fixed::millitiles(*e.radius_milli);
  s.life_ms = *e.duration_ms;
  return AbilityEffect{AbilityEffect::SoulSummon{s}};
}

// Handles the dash chain and also receives each kind the dispatcher doesn't know. Its charge rule
// matches one_charge, but cast time and trigger delay must be exactly 0.
Result<AbilityEffect> chain(const RawAbility& a, const std::string& c) {
  const RawAbilityEffect& e = a.effect;
  if (a.max_charges != 1 || a.cooldown_ms)
    return refuse(
        "{}: {} charges and cooldown {}; one charge, the cooldown from the ledger, is "
        "simulated",
        {c, dbg(a.max_charges), dbg(a.cooldown_ms)});
  if (a.mana_cost < 0 || a.cast_ms != 0 || a.trigger_delay_ms != 0)
    return refuse("{}: a cost below 0, or a CastTime or TriggerDelay, is not simulated on a chain",
                  {c});
  // Unknown kinds are turned away here, after the charge and timing checks, so a row failing both
  // is refused for its charges or timing first.
  if (e.kind != "dash_chain")
    return refuse("{}: effect {} is not simulated on a champion", {c, e.kind});
  if (e.selection != "Closest" || e.once_per_target != true || e.wait_for_target != true)
    return refuse(
        "{}: a chain other than closest, once per target, waiting for one, is not simulated", {c});
  // A named empty map lets the reference below bind without a copy and stay valid. A row with no
  // filter then has no flag set and is refused.
  const RawMap<json::Value> no_filter;
  const RawMap<json::Value>& f = e.filter ? *e.filter : no_filter;
  if (!flag_set(f, "MatchTeamEnemy") || !flag_set(f, "MatchTypeCharacters") ||
      !flag_set(f, "FilterFlying"))
    return refuse("{}: a target filter other than enemy ground characters is not simulated", {c});
  const std::pair<const std::optional<std::int32_t>*, const char*> required[] = {
      {&e.radius_milli, "radius_milli"},
      {&e.count, "DashCount"},
      {&e.speed, "JumpSpeed"},
      {&e.damage, "DashDamage"},
      {&e.secondary_range_milli, "DashSecondaryRange"}};
  for (const auto& [v, what] : required)
    if (!positive(*v)) return refuse("{}: no positive {}", {c, what});
  AbilityEffect::DashChain d;
  d.radius = fixed::millitiles(*e.radius_milli);
  d.count = *e.count;
  d.speed = *e.speed;
  d.damage = *e.damage;
  d.second_range = fixed::millitiles(*e.secondary_range_milli);
  d.immune_ms = e.immune_ms;
  // A row without the multiplier gets 100; a row giving 70 keeps 70.
  d.pending_speed_pct = e.pending_speed_multiplier.value_or(100);
  return AbilityEffect{d};
}

}  // namespace

// A row without an ability is a success holding an empty optional, not a refusal. Otherwise the
// matching converter builds the effect, and the cost and timing shared by all kinds are added
// around it.
Result<std::optional<AbilityDef>> convert_champion_ability(const std::optional<RawAbility>& ability,
                                                           CardKind kind, BuffTable& buffs) {
  using Out = std::optional<AbilityDef>;
  if (!ability) return Out();
  const RawAbility& a = *ability;
  // Leads each refusal, so a message names the ability it concerns.
  const std::string c = "ability " + a.name;
  if (kind != CardKind::Troop)
    return refuse("{}: a champion button on a {} card is not simulated", {c, dbg(kind)});
  const std::string& k = a.effect.kind;
  // Only the chosen branch is evaluated, so no other converter touches the buff table.
  Result<AbilityEffect> effect = k == "guard"         ? guard(a, c, buffs)
                                 : k == "tether"      ? tether(a, c)
                                 : k == "deflect"     ? deflect(a, c, buffs)
                                 : k == "self_buff"   ? self_buff(a, c, buffs)
                                 : k == "warp_back"   ? warp_back(a, c, buffs)
                                 : k == "lane_switch" ? lane_switch(a, c)
                                 : k == "soul_summon" ? soul_summon(a, c)
                                                      : chain(a, c);
  SK_TRY(effect);
  // Each converter has refused a negative cost, cast time or trigger delay by now, so these are
  // copied without another check.
  return Out(AbilityDef{a.mana_cost, a.cast_ms, a.trigger_delay_ms, a.keep_current_target,
                        std::move(effect).value()});
}

}  // namespace skirmosim::card

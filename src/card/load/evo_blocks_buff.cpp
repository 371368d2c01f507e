// Blocks that change how an evolved troop fights: buffs it takes, counters it keeps, pushes it
// makes, and forms whose difference lies in columns the conversion already reads.

#include <string>
#include <utility>

#include "card/convert/convert_text.hpp"
#include "card/load/evo_blocks.hpp"
#include "card/load/form_common.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

namespace {

using text::refuse;

}  // namespace

// Only a buff that blocks damage is accepted, and it needs a positive time.
Result<BuffApply> first_hit_of(const RawFirstHit& raw, BuffTable& buffs) {
  if (!raw.buff) return err("a first-hit buff with no buff");
  if (!raw.buff->no_damage.value_or(false))
    return err("a first-hit buff that lets damage through is not simulated");
  if (!positive(raw.time_ms)) return err("a first-hit buff with no time");
  return buffs.apply(*raw.buff, raw.time_ms, "the first hit's buff");
}

// The group limit may not be smaller than what one play puts down: a card of count 3 needs a
// GroupMaxSize of 3 or more. Counts below 2 are treated as a single unit.
Result<DuplicationDef> duplication_of(const RawDuplication& raw, const CardDef& evolved) {
  const std::int32_t members = evolved.count < 2 ? 1 : evolved.count;
  if (!raw.group_max || *raw.group_max < members)
    return err("a duplication with no GroupMaxSize of at least the play's members");
  if (!positive(raw.hits)) return err("a duplication with no BuffAfterHitsCount of at least 1");
  return DuplicationDef{*raw.group_max, static_cast<std::uint32_t>(*raw.hits),
                        raw.spawner_alive_required.value_or(false)};
}

// Produces nothing: it confirms that the converted row already has the charge and a shield. The
// ranges are compared as raw column values on both sides, so no conversion may be added to just
// one of them.
Status charge_after_shield_check(const RawChargeAfterShield& raw, const CardDef& evolved) {
  if (!evolved.charge || !raw.range_raw || *raw.range_raw != evolved.charge->range_raw ||
      evolved.shield_hitpoints <= 0)
    return err(
        "a charge after the shield on a card with no such charge or no shield; not simulated");
  return {};
}

Status data_only_check(const RawDataOnly& raw, const CardDef& evolved) {
  // The idle buff is the one column of its own such a form may carry.
  for (const std::string& r : raw.reads)
    if (!evolved.idle_buff || r != "idle_buff")
      return refuse("a form of data whose {} did not load; not simulated", {r});
  return {};
}

// Counts hits up to a threshold and then applies the buff; the cast to unsigned relies on the
// positive test before it.
Result<HitRageDef> hit_rage_of(const RawSpawnRage& raw, BuffTable& buffs) {
  if (!raw.buff) return err("a hit rage with no buff");
  auto apply = buffs.apply(*raw.buff, raw.time_ms, "the form's hit rage");
  SK_TRY(apply);
  if (!positive(raw.hits)) return err("a hit rage with no BuffAfterHitsCount of at least 1");
  return HitRageDef{static_cast<std::uint32_t>(*raw.hits), *apply};
}

// Reads the charge flag and the push. The block's spawn_rage is handled apart, by ram_rage_unit.
Result<RamDef> ram_of(const RawRam& raw) {
  if (!raw.keep_charging.value_or(false))
    return err(
        "a ram that does not keep its charge; the ram block reads KeepChargingAfterAttack alone");
  if (!raw.push) return err("a ram with no push");
  const RawRamPush& p = *raw.push;
  const std::pair<const std::optional<std::int32_t>*, std::string_view> needed[] = {
      {&p.delay_ms, "ActionDelay"},
      {&p.radius_milli, "PushBackRadius"},
      {&p.offset_milli, "PushRadiusDirectionalOffset"},
      {&p.strength_milli, "PushBackStrength"},
      {&p.damage, "PushBackDamage"}};
  // The distance columns are checked in millitiles here, ahead of their conversion.
  for (const auto& [v, what] : needed)
    if (!positive(*v)) return refuse("a ram push with no {}", {what});
  // The strength stays in millitiles: the push reads it as a distance ladder of its own.
  return RamDef{RamPushDef{*p.delay_ms, fixed::millitiles(*p.radius_milli),
                           fixed::millitiles(*p.offset_milli), *p.strength_milli, *p.damage}};
}

// The caller must ensure that the ram has a spawn_rage, since it is dereferenced untested.
Status ram_rage_unit(const RawRam& raw, std::string_view name, CardDef& unit,
                     const EvoScope& scope) {
  const RawSpawnRage& rage = *raw.spawn_rage;
  if (!rage.buff) return err("a spawn rage with no buff");
  auto apply = scope.buffs.apply(*rage.buff, rage.time_ms, text::fill("death spawn {}", {name}));
  SK_TRY(apply);
  if (!positive(rage.hits)) return err("a spawn rage with no BuffAfterHitsCount of at least 1");
  unit.summon_only = true;
  EvoDef evo;
  // The unit is tied to the base card's row and takes the form's cycles, so it counts as an
  // evolution of that card although it is only ever summoned.
  evo.base = scope.base_row;
  evo.cycles = scope.cycles;
  evo.hit_rage = HitRageDef{static_cast<std::uint32_t>(*rage.hits), *apply};
  unit.evo = std::move(evo);
  return {};
}

// Four damages go with three thresholds that separate them. Sizes are checked before the fixed
// arrays are filled, as the vectors are indexed directly.
Result<StagesDef> stages_of(const RawStages& raw) {
  // Static, so that the reference below can stand for a missing list without copying or dangling.
  static const std::vector<std::int32_t> NONE;
  const std::vector<std::int32_t>& damages = raw.damages ? *raw.damages : NONE;
  if (damages.size() != 4)
    return refuse("stages of damages {}; four are read", {text::dbg(damages)});
  if (!raw.below || raw.below->empty()) return err("stage thresholds []; three are read");
  std::vector<std::uint8_t> below;
  for (std::int32_t v : *raw.below) {
    // Tested before narrowing to 8 bits, where 256 would turn into 0.
    if (v < 0 || v > 255) return err("a stage threshold past 255");
    below.push_back(static_cast<std::uint8_t>(v));
  }
  if (below.size() != 3) return refuse("stage thresholds {}; three are read", {text::dbg(below)});
  StagesDef d;
  d.damages = {damages[0], damages[1], damages[2], damages[3]};
  d.below = {below[0], below[1], below[2]};
  // Strictly rising: 5, 10, 20 is accepted, 5, 5, 10 is not, because the middle stage would be
  // empty.
  bool sound = d.below[0] < d.below[1] && d.below[1] < d.below[2];
  for (std::int32_t v : d.damages) sound = sound && v > 0;
  if (!sound)
    return refuse("stage thresholds {} not rising, or a damage of 0 or less {}",
                  {text::dbg(d.below), text::dbg(d.damages)});
  // A cap below the last threshold would keep the final stage out of reach: with thresholds 5, 10,
  // 20 a cap of 15 is refused.
  if (!within(raw.cap, d.below[2], 255)) return err("a stage cap under the last threshold");
  d.cap = static_cast<std::uint8_t>(*raw.cap);
  if (!positive(raw.decay_ms)) return err("stages with no DecayTime");
  d.decay_ms = *raw.decay_ms;
  return d;
}

Status stages_match_row(const StagesDef& stages, std::optional<std::int32_t> row_damage) {
  // An absent row damage compares unequal to any number, so it is refused too.
  if (row_damage != stages.damages[0])
    return refuse("a stage 0 of {} against the row's Damage {}",
                  {std::to_string(stages.damages[0]), text::dbg(row_damage)});
  return {};
}

// Two rising thresholds split the range into three bands, with one heal for each, in list order.
Result<KillHealDef> kill_heal_of(const RawKillHeal& raw, BuffTable& buffs) {
  constexpr std::string_view LABEL = "a kill heal";
  if (!positive(raw.level)) return err("a kill heal with no level");
  if (!raw.below || raw.below->size() != 2 || (*raw.below)[0] < 1 ||
      (*raw.below)[0] >= (*raw.below)[1])
    return err("a kill heal whose thresholds are not two rising figures");
  if (!raw.buffs || raw.buffs->size() != 3) return err("a kill heal with no three heals");
  KillHealDef d;
  d.level = *raw.level;
  d.below = {(*raw.below)[0], (*raw.below)[1]};
  for (std::size_t i = 0; i < 3; ++i) {
    const RawBuff& b = (*raw.buffs)[i];
    // Converted and applied in two steps so that the definition can be changed in between; the
    // single-step apply would take the record as it stands.
    auto def = b.convert_opts(LABEL, false, false);
    SK_TRY(def);
    // A kill's heal never takes the unit past full health, whatever the record allows.
    def->over_heal_pct = 0;
    auto apply = buffs.apply_def(*def, b, raw.time_ms, LABEL);
    SK_TRY(apply);
    // Tested on the row in the buff table, so it judges the buff as the engine will run it.
    if (!heals_over_time(buffs.row(apply->buff)))
      return err("a kill heal whose buff is not a heal over time");
    d.buffs[i] = *apply;
  }
  return d;
}

// The card must already have a spawner, though nothing is read from it; the wave timing comes
// wholly from the block.
Result<SoulDrainDef> soul_drain_of(const RawSoulDrain& raw, const CardDef& evolved,
                                   BuffTable& buffs) {
  if (!evolved.spawner) return err("a soul drain on a card that spawns nothing");
  if (!positive(raw.flight_ms)) return err("a soul drain with no flight");
  if (!raw.heal) return err("a soul drain with no heal");
  auto heal = buffs.apply(*raw.heal, raw.heal_ms, "the soul's heal");
  SK_TRY(heal);
  if (!heals_over_time(buffs.row(heal->buff)))
    return err("a soul drain whose buff is not a heal over time");
  if (!positive(raw.waves_first_ms)) return err("a soul drain's interval with no start");
  if (!positive(raw.waves_every_ms)) return err("a soul drain's interval with no period");
  if (!positive(raw.waves_count)) return err("a soul drain's interval with no count");
  return SoulDrainDef{*raw.flight_ms, *heal,
                      WitchWaves{*raw.waves_first_ms, *raw.waves_every_ms, *raw.waves_count}};
}

// The push strength stays in millitiles, as with the ram. Both root times must be present but may
// be 0, and the count is limited to 255 because it is stored in 8 bits.
Result<UppercutDef> uppercut_of(const RawUppercut& raw) {
  if (!within(raw.every, 1, 255)) return err("an uppercut with no count");
  if (!positive(raw.push_milli)) return err("an uppercut with no PushBackStrength");
  if (!not_negative(raw.root_delay_ms)) return err("an uppercut's root delay");
  if (!not_negative(raw.root_ms)) return err("an uppercut's root");
  return UppercutDef{static_cast<std::uint8_t>(*raw.every), *raw.push_milli, *raw.root_delay_ms,
                     *raw.root_ms};
}

// Compares the block with the spawner already converted and stores nothing; a share missing on
// either side is refused like a mismatch.
Status spawn_below_check(const RawSpawnBelow& raw, const CardDef& evolved) {
  // The spawner, converted from the row's graph, carries the share itself.
  if (!evolved.spawner || !evolved.spawner->below_hp_pct || !raw.health_pct ||
      *raw.health_pct != *evolved.spawner->below_hp_pct)
    return err("a health-share interval the card's spawner does not carry");
  return {};
}

}  // namespace skirmosim::card

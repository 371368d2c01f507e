/*
 * Describes a spell block as lists of keys and member pointers, which the shared codec uses for
 * both object and array forms. The summon and variant records stand above RawSpell so that their
 * specialisations are known before its codec is instantiated. All four records take their skipping
 * and short-array rules from EffectRecordFamily.
 */
#pragma once
// Reading the spell block of a spell card.

#include "card/table/raw_spell.hpp"
#include "card/table/read_area.hpp"
#include "card/table/read_family.hpp"
#include "card/table/read_projectile.hpp"

namespace skirmosim::json {

template <>
struct Record<card::RawSummon> : card::EffectRecordFamily {
  using R = card::RawSummon;
  static constexpr std::string_view name = "RawSummon";
  static constexpr std::array fields = {
      field<&R::character>("character"),
      field<&R::count>("count"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSummon)

template <>
struct Record<card::RawVariantOption> : card::EffectRecordFamily {
  using R = card::RawVariantOption;
  static constexpr std::string_view name = "RawVariantOption";
  static constexpr std::array fields = {
      field<&R::trigger_milli>("trigger_milli"),
      field<&R::precast_pending_ms>("precast_pending_ms"),
      field<&R::card>("card"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawVariantOption)

template <>
struct Record<card::RawVariant> : card::EffectRecordFamily {
  using R = card::RawVariant;
  static constexpr std::string_view name = "RawVariant";
  // Only options carries or_default, so a variant without that key still reads, with options at
  // its default value. The two fields after it have no such mark.
  static constexpr std::array fields = {
      field<&R::options>("options").or_default(),
      field<&R::use_projected_time_summon>("use_projected_time_summon"),
      field<&R::mirror_uses_root_spell>("mirror_uses_root_spell"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawVariant)

template <>
struct Record<card::RawSpell> : card::EffectRecordFamily {
  using R = card::RawSpell;
  static constexpr std::string_view name = "RawSpell";
  // Order matters for the array form: a short array of two values fills first_projectile and
  // area_effect_object and leaves the eleven members from spell_as_deploy on unset.
  static constexpr std::array fields = {
      field<&R::first_projectile>("first_projectile"),
      field<&R::area_effect_object>("area_effect_object"),
      field<&R::spell_as_deploy>("spell_as_deploy"),
      field<&R::can_place_on_buildings>("can_place_on_buildings"),
      field<&R::can_deploy_on_enemy_side>("can_deploy_on_enemy_side"),
      field<&R::projectile_waves>("projectile_waves"),
      field<&R::projectile_wave_interval_ms>("projectile_wave_interval_ms"),
      field<&R::duration_seconds>("duration_seconds"),
      field<&R::radius_milli>("radius_milli"),
      field<&R::multiple_projectiles>("multiple_projectiles"),
      field<&R::summon>("summon"),
      field<&R::mirror>("mirror"),
      field<&R::variant>("variant"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawSpell)

}  // namespace skirmosim::json

#pragma once
// The ability kinds of a hero form. Each reader checks the effect members its kind needs, in a
// fixed order, and builds the AbilityEffect the engine runs together with the rows the ability
// puts down; the first failing check refuses the whole hero form with one text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card/ability_def.hpp"
#include "card/card_db.hpp"
#include "card/card_def.hpp"
#include "card/convert/buff_table.hpp"
#include "card/convert/convert_context.hpp"
#include "card/table/raw_ability.hpp"
#include "card/table/raw_hero.hpp"
#include "core/result.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

// A buff that lasts the whole battle.
inline constexpr std::int32_t WHOLE_BATTLE_MS = 536870911;

// What a kind reader works from. The catalogue holds what has loaded so far: the hero form's own
// rows are not in it yet.
struct HeroKindInput {
  std::string_view label;     // "ability <name>", which opens every refusal
  const RawAbility& ability;  // its bare name names the buffs a reader builds itself
  const RawHeroTables& tables;
  std::string_view form_of;
  std::uint16_t base = NO_ROW;
  CardDef& hero;  // the converted hero row; the siege adjusts it
  const CardDb& db;
  BuffTable& buffs;
  const ConvertContext& ctx;  // its unit table is the hero form's own
};

// A kind reader's result. A reference to `own_unit` holds NO_ROW and a reference to a row of
// `further` holds its position in that list until the rows are stored.
struct HeroKind {
  AbilityEffect effect;
  std::optional<CardDef> own_unit;
  std::vector<CardDef> further;
};

// The reader the effect's `kind` names, or the refusal of a kind the engine does not run.
Result<HeroKind> read_hero_kind(const HeroKindInput& in);

Result<HeroKind> read_spawn_ahead(const HeroKindInput& in);
Result<HeroKind> read_parent_areas(const HeroKindInput& in);
Result<HeroKind> read_action_group(const HeroKindInput& in);
Result<HeroKind> read_throw(const HeroKindInput& in);
Result<HeroKind> read_spin_chain(const HeroKindInput& in);
Result<HeroKind> read_ground_to_air(const HeroKindInput& in);
Result<HeroKind> read_level_up(const HeroKindInput& in);
Result<HeroKind> read_tomb_monster(const HeroKindInput& in);
Result<HeroKind> read_warp(const HeroKindInput& in);
Result<HeroKind> read_slap(const HeroKindInput& in);
Result<HeroKind> read_decoy_warp(const HeroKindInput& in);
Result<HeroKind> read_siege(const HeroKindInput& in);
Result<HeroKind> read_flag_spawns(const HeroKindInput& in);
Result<HeroKind> read_reroll(const HeroKindInput& in);
Result<HeroKind> read_dismount(const HeroKindInput& in);

// Appends one hero area, its end area first, to `areas`; the position of the appended area, or
// none when the area does nothing and ends with nothing.
Result<std::optional<std::uint8_t>> push_hero_area(const RawHeroArea& raw,
                                                   std::vector<AttachedArea>& areas,
                                                   BuffTable& buffs);

// The steps of an action group; `rows` are the catalogue rows loaded so far.
Result<AbilityEffect> action_group(std::string_view label,
                                   const std::optional<std::vector<RawAbilityStep>>& steps,
                                   const CardDef& hero, BuffTable& buffs,
                                   const std::vector<CardDef>& rows);

// One arrow of a power shot, from its projectile object.
Result<PowerArrow> power_arrow(const json::Value& projectile, std::string_view label);

}  // namespace skirmosim::card

// The flag a hero plants: while its window lasts, each play of a card of its group makes it put
// a fixed set of units down.

#include <utility>

#include "card/load/hero_abilities.hpp"
#include "card/load/hero_abilities_checks.hpp"
#include "card/load/load_hero_units.hpp"

namespace skirmosim::card {

using hero::fmt;
using hero::subtiles;

// Collects the flag and the units it puts down in one list, with the flag at position 0, and has
// the spawns refer to units by position in that list.
Result<HeroKind> read_flag_spawns(const HeroKindInput& in) {
  const RawAbilityEffect& e = in.ability.effect;
  const std::string_view label = in.label;
  constexpr std::string_view NOT_NEG = "{}: a flag's {}";

  if (!e.unit) return text::refuse("{}: a flag with no flag", {label});
  TableUnitPrep flag_prep;
  flag_prep.kind = TableUnitPrep::Kind::Building;
  flag_prep.building_defaults = true;
  auto flag =
      load_table_unit(label, *e.unit, flag_prep, "on a flag", true, in.db, in.buffs, in.ctx);
  SK_TRY(flag);

  // The flag gets an invisible, no-damage buff built here and not read from the table; its name
  // comes from the ability's bare name.
  BuffDef hidden;
  hidden.invisible = true;
  hidden.no_damage = true;
  auto hide = in.buffs.push_own(hidden, fmt("{} flag", {in.ability.name}));
  SK_TRY(hide);

  FlagSpawnsDef f;
  if (e.card_group) {
    for (const std::string& card : *e.card_group) {
      const auto row = in.db.index(card);
      // A summon-only row is found by the index but still refused: the group must consist of cards
      // that are not merely summoned by others.
      if (!row || in.db.row(*row).summon_only)
        return text::refuse("{}: its card group's {} is not a loaded card", {label, card});
      f.group.push_back(*row);
    }
  }
  if (!e.spawns || e.spawns->empty() || f.group.empty())
    return text::refuse("{}: a flag that makes nothing or answers no play", {label});

  std::vector<CardDef> extra;
  extra.push_back(std::move(*flag));
  for (const RawFlagSpawn& s : *e.spawns) {
    // Each unit is loaded once, however many spawns name it. For spawns a, b, a the list becomes
    // flag, a, b and the spawns hold 1, 2, 1. The search starts at 0, so a spawn with the flag's
    // own row name refers to the flag.
    std::size_t at = 0;
    while (at < extra.size() && extra[at].name != s.unit) ++at;
    if (at == extra.size()) {
      auto unit = load_table_unit(label, s.unit, TableUnitPrep{}, "on a flag", true, in.db,
                                  in.buffs, in.ctx);
      SK_TRY(unit);
      extra.push_back(std::move(*unit));
    }
    FlagSpawn spawn;
    spawn.unit = static_cast<std::uint16_t>(at);
    spawn.dx = subtiles(s.dx_milli);
    spawn.dy = subtiles(s.dy_milli);
    auto delay = hero::need_not_negative(s.delay_ms, NOT_NEG, label, "spawn delay");
    SK_TRY(delay);
    spawn.delay_ms = *delay;
    f.spawns.push_back(spawn);
  }

  if (!e.window_ms || *e.window_ms <= 0) return text::refuse("{}: a flag with no window", {label});
  auto fade = hero::need_not_negative(e.fade_ms, NOT_NEG, label, "fade");
  SK_TRY(fade);
  auto kill = hero::need_not_negative(e.kill_ms, NOT_NEG, label, "kill");
  SK_TRY(kill);

  // Matches the push of the flag as the first element of `extra`; loading a unit before it would
  // break this position and the spawns' lookups.
  f.flag = 0;
  f.hide = BuffApply{*hide, WHOLE_BATTLE_MS};
  f.window_ms = *e.window_ms;
  f.fade_ms = *fade;
  f.kill_ms = *kill;
  HeroKind out{AbilityEffect(AbilityEffect::FlagSpawns{std::move(f)}), std::nullopt, {}};
  out.further = std::move(extra);
  return out;
}

}  // namespace skirmosim::card

// Level scaling: a row's multiplier at a card level, and the levels of the units it puts down.

#include <algorithm>

#include "card/card_db.hpp"

namespace skirmosim::card {

namespace {
std::string num(std::int32_t v) { return std::to_string(v); }
}  // namespace

// Two different offsets are at work. The local level, counted from the rarity's relative_level,
// decides whether the level exists; the steps above the row's base pick the multiplier. With a
// relative_level of 2 and a level_count of 12, levels 3 to 14 are valid, and without a level_base
// the base is 3, so level 5 is two steps up.
Result<std::int32_t> CardDb::level_multiplier(std::uint16_t r, std::int32_t level) const {
  const CardDef& d = row(r);
  const RarityRow* rarity = rarity_of(d);
  if (!rarity) return err(d.name + ": unknown rarity");
  // Widened: a level near the bottom of the 32-bit range is refused, not an overflow.
  const std::int64_t local = fixed::sub<std::int64_t>(level, rarity->relative_level);
  if (local <= 0 || local > rarity->level_count)
    return err(d.name + " (" + rarity->name + ") has no level " + num(level) + " (local " +
               std::to_string(local) + ", valid 1..=" + num(rarity->level_count) + ")");
  const std::int32_t base = d.level_base ? *d.level_base : fixed::add(rarity->relative_level, 1);
  const std::int32_t k = fixed::sub(level, base);
  // Reached only when the row sets its own level_base above the level: the default base is local
  // level 1, which the range test has already ensured. It must come before the cast to an unsigned
  // index.
  if (k < 0) return err(d.name + ": level " + num(level) + " is below its base level " + num(base));
  const auto too_short = [&] {
    return err(d.name + ": multiplier table too short for level " + num(level) + " (base " +
               num(base) + ")");
  };
  const auto uk = static_cast<std::size_t>(k);
  if (d.level_table) {
    // The row's own table starts at the base level itself.
    if (d.level_table->size() <= uk) return too_short();
    return (*d.level_table)[uk];
  }
  // The base level has no ladder entry, and returning here keeps uk - 1 below from wrapping
  // around.
  if (k == 0) return 100;
  // The rarity ladder starts one level above the base.
  if (rarity->ladder.size() < uk) return too_short();
  return rarity->ladder[uk - 1];
}

// Returns the unit's level, not its multiplier. Without a level index the card's level passes
// through unchanged. With one, a card at level 9 on a rarity of relative_level 5, index 0 and a
// unit rarity of relative_level 0 gives 9 - 5 + 0 + 0 = 4.
Result<std::int32_t> CardDb::unit_level(std::uint16_t source, std::uint16_t unit,
                                        std::optional<std::int32_t> level_index,
                                        std::int32_t level) const {
  const CardDef& src = row(source);
  if (unit == NO_ROW)
    return err(src.name + ": spawned unit unresolved (the card was rejected after its push)");
  std::int32_t unit_lvl = level;
  if (level_index) {
    const RarityRow* from = rarity_of(src);
    if (!from) return err(src.name + ": unknown rarity");
    const CardDef& u = row(unit);
    const RarityRow* to = rarity_of(u);
    if (!to) return err(u.name + ": unknown rarity");
    // The card's local level, carried onto the unit's rarity from its level index.
    unit_lvl = fixed::add(fixed::add(fixed::sub(level, from->relative_level), *level_index),
                          to->relative_level);
  }
  // The multiplier is worked out only to refuse a level the unit does not have; its value is
  // dropped.
  auto m = level_multiplier(unit, unit_lvl);
  SK_TRY(m);
  return unit_lvl;
}

// The card's spell is taken before its death projectile, so the latter counts only on a row with
// no spell.
Result<std::int32_t> CardDb::spawn_level(std::uint16_t r, std::int32_t level) const {
  const CardDef& d = row(r);
  const auto fail = [&] { return err(d.name + " releases no units"); };
  const SpellDef* object = d.spell              ? &*d.spell
                           : d.death_projectile ? &*d.death_projectile
                                                : nullptr;
  if (!object) return fail();
  const SpellShape* s = &object->shape;
  // A strike sequence holds its real shot as its delivery, possibly nested, so this walks down to
  // the innermost shape before looking for a spawn.
  while (auto* k = s->get_if<SpellShape::Strikes>()) {
    if (!k->def->delivery) return fail();
    s = &**k->def->delivery;
  }
  const std::optional<SpawnDef>* spawn = nullptr;
  if (auto* p = s->get_if<SpellShape::Projectile>()) spawn = &p->spawn;
  if (auto* p = s->get_if<SpellShape::Rolling>()) spawn = &p->spawn;
  if (!spawn || !*spawn) return fail();
  return unit_level(r, (*spawn)->unit, (*spawn)->level_index, level);
}

Result<std::int32_t> CardDb::summon_level(std::uint16_t r, std::int32_t level) const {
  const CardDef& d = row(r);
  if (d.spell)
    if (auto* s = d.spell->shape.get_if<SpellShape::Summon>())
      return unit_level(r, s->unit, std::nullopt, level);
  return err(d.name + " summons no unit");
}

Status CardDb::check_levels(std::uint16_t r, std::int32_t level) const {
  std::vector<std::pair<std::uint16_t, std::int32_t>> visited;
  return check_levels_at(r, level, visited);
}

// Depth-first walk over the units a row refers to, stopping at the first level that fails.
Status CardDb::check_levels_at(std::uint16_t r, std::int32_t level,
                               std::vector<std::pair<std::uint16_t, std::int32_t>>& visited) const {
  const std::pair<std::uint16_t, std::int32_t> key{r, level};
  // Marked as visited before its references are followed, so units that refer back to each other
  // end the walk. The level is part of the key: the same unit at another level is checked again.
  if (std::find(visited.begin(), visited.end(), key) != visited.end()) return {};
  visited.push_back(key);
  SK_TRY(level_multiplier(r, level));
  for (const UnitRef& ref : unit_refs(r)) {
    std::optional<Result<std::int32_t>> unit_lvl;
    if (ref.kind.tag == UnitRefTag::SpellSpawn) {
      unit_lvl.emplace(spawn_level(r, level));
    } else if (ref.kind.tag == UnitRefTag::VariantForm) {
      if (ref.unit == NO_ROW)
        return err(row(r).name +
                   ": variant form unresolved (the card was rejected after its push)");
      // A variant form takes the card's own level and skips unit_level, which is why the
      // unresolved row is tested here.
      unit_lvl.emplace(level);
    } else {
      unit_lvl.emplace(unit_level(r, ref.unit, ref.level_index, level));
    }
    if (!unit_lvl->ok()) return std::move(*unit_lvl).take_error();
    SK_TRY(check_levels_at(ref.unit, unit_lvl->value(), visited));
  }
  return {};
}

}  // namespace skirmosim::card

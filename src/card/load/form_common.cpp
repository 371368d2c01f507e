/*
 * Finds table records by name, turns a unit record into a card row, and answers yes-or-no
 * questions about loaded rows and buffs. The record lookups return pointers into the caller's
 * table, so a result is usable only while that entry stays in place.
 */
#include "card/load/form_common.hpp"

#include <string>
#include <utility>

#include "card/table/read_card.hpp"

namespace skirmosim::card {

const json::Value* find_record(const RawMap<json::Value>& table, std::string_view name) {
  auto it = table.find(std::string(name));
  return it == table.end() ? nullptr : &it->second;
}

const RawAreaEffect* find_area(const RawAreaEffectTable& table, std::string_view name) {
  auto it = table.find(std::string(name));
  return it == table.end() ? nullptr : &it->second;
}

Result<RawCard> read_unit_record(const json::Value& record, std::string_view kind) {
  require(record.is_object(), "a unit record read as a card row must be an object");
  json::Value copy = record.clone();
  copy.insert("kind", json::Value(kind));
  if (copy.get("count") == nullptr) copy.insert("count", json::Value(1));
  return read_card(std::move(copy));
}

bool rarity_known(const CardDb& db, std::string_view rarity) {
  for (const RarityRow& r : db.rarities)
    if (r.name == rarity) return true;
  return false;
}

std::optional<std::uint16_t> loaded_troop(const CardDb& db, std::string_view name) {
  const auto r = db.index(name);
  // The index is tested first, since `row` needs a real row number. A name held by a row of
  // another kind gives none, just like an unknown name.
  if (!r || db.row(*r).kind != CardKind::Troop) return std::nullopt;
  return r;
}

bool carries_spell_object(const CardDef& row) {
  return row.spell || row.death_area_effect || row.deploy_projectile || row.death_projectile ||
         row.deploy_area_effect || row.spawn_area_effect || row.projectile_area;
}

SpellDef anywhere(SpellShape shape) {
  return SpellDef{std::move(shape), SpellPlacement::Anywhere{}};
}

bool heals_over_time(const BuffDef& b) {
  // All three parts must hold: a buff healing 5 per second with a hit frequency of 0 fails, and so
  // does one that also deals damage.
  return b.damage_per_second == 0 && b.heal_per_second >= 1 && b.hit_frequency_ms >= 1;
}

bool invisible_marker(const BuffDef& b) { return b.invisible && b.is_inert(); }

}  // namespace skirmosim::card

// The card table's own sections that the loader reads before any row: rarities, globals and the
// cards' deploy areas; and the order in which a row's references are queued.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "card/load/load_catalogue_steps.hpp"
#include "card/rarity.hpp"
#include "json/writer.hpp"

namespace skirmosim::card {

namespace {

// For a number 1.5 where an integer is wanted, the text ends in "= 1.5 is not an integer".
std::string global_text(std::string_view name, const json::Value& v, std::string_view what) {
  return "cards.json globals." + std::string(name) + " = " + json::write(v) + " is not " +
         std::string(what);
}

// An absent global is a success holding an empty optional; only a present value of the wrong type
// or size is an error. The range is tested on the 64-bit value before the cast, so 2147483648 is
// refused instead of wrapping.
Result<std::optional<std::int32_t>> global_integer(const RawMap<json::Value>& globals,
                                                   std::string_view name) {
  auto it = globals.find(std::string(name));
  if (it == globals.end()) return std::optional<std::int32_t>();
  const json::Value& v = it->second;
  const std::optional<std::int64_t> i = v.as_i64();
  if (!v.is_integer() || !i || *i < std::numeric_limits<std::int32_t>::min() ||
      *i > std::numeric_limits<std::int32_t>::max())
    return err(global_text(name, v, "an integer"));
  return std::optional<std::int32_t>(static_cast<std::int32_t>(*i));
}

Result<std::optional<bool>> global_flag(const RawMap<json::Value>& globals, std::string_view name) {
  auto it = globals.find(std::string(name));
  if (it == globals.end()) return std::optional<bool>();
  const std::optional<bool> b = it->second.as_bool();
  if (!b) return err(global_text(name, it->second, "a boolean"));
  return b;
}

// These tags must stay the same set as the labelled ones in object_label of load_units.cpp, since
// that set decides what the worklist attaches to a row and this one decides what is queued first.
bool carried_object(UnitUseTag t) {
  switch (t) {
    case UnitUseTag::DeathAreaEffect:
    case UnitUseTag::DeathProjectile:
    case UnitUseTag::DeployAreaEffect:
    case UnitUseTag::SpawnAreaEffect:
    case UnitUseTag::IdleArea:
    case UnitUseTag::ProjectileArea:
    case UnitUseTag::DeploySpawnArea:
      return true;
    default:
      return false;
  }
}

}  // namespace

Result<std::vector<RarityRow>> load_rarities(const RawMap<RawRarity>& rarities) {
  // A card table without rarities falls back to the shipped rows; a table with even one rarity
  // replaces them all.
  if (rarities.empty()) return shipped_rarities();
  std::vector<RarityRow> out;
  out.reserve(rarities.size());
  for (const auto& [name, raw] : rarities) {
    auto row =
        rarity_row_of(name, raw.level_count, raw.relative_level, raw.multiplier_percent_by_level);
    SK_TRY(row);
    out.push_back(std::move(row).value());
  }
  return out;
}

Result<CardGlobals> load_globals(const RawMap<json::Value>& globals) {
  CardGlobals g;
  // One index walks the names and the stored values together, so a value's position in
  // clone_numbers is the position of its name in NUMBER_NAMES.
  for (std::size_t i = 0; i < CardGlobals::NUMBER_NAMES.size(); ++i) {
    auto v = global_integer(globals, CardGlobals::NUMBER_NAMES[i]);
    SK_TRY(v);
    g.clone_numbers[i] = *v;
  }
  for (std::size_t i = 0; i < CardGlobals::FLAG_NAMES.size(); ++i) {
    auto v = global_flag(globals, CardGlobals::FLAG_NAMES[i]);
    SK_TRY(v);
    g.clone_flags[i] = *v;
  }
  auto mirror = global_integer(globals, "MIRROR_LEVEL_OFFSET");
  SK_TRY(mirror);
  g.mirror_level_offset = *mirror;
  return g;
}

// emplace keeps the first entry, so of two cards with the same name the earlier one decides the
// area.
std::map<std::string, std::string> deploy_area_map(const std::vector<RawCard>& cards) {
  std::map<std::string, std::string> out;
  for (const RawCard& c : cards)
    if (c.deploy_area_effect) out.emplace(c.name, *c.deploy_area_effect);
  return out;
}

// Two passes keep the given order inside each group: a death spawn, a death area and a spawner
// come out as death area, death spawn, spawner. The row's objects are thus attached before its
// units are resolved.
NamedRefs table_needs_first(NamedRefs refs) {
  NamedRefs out;
  out.reserve(refs.size());
  for (auto& r : refs)
    if (carried_object(r.first.tag)) out.push_back(std::move(r));
  for (auto& r : refs)
    if (!carried_object(r.first.tag)) out.push_back(std::move(r));
  return out;
}

}  // namespace skirmosim::card

// The catalogue loader: one pass over the card table in a fixed order of steps. Rows are numbered
// in creation order, and that numbering is what snapshots and the card-data fingerprint carry.

#include "card/load/load_catalogue.hpp"

#include <string>
#include <type_traits>
#include <utility>

#include "card/convert/convert_card.hpp"
#include "card/load/load_catalogue_state.hpp"
#include "card/load/load_evo.hpp"
#include "card/load/load_hero.hpp"
#include "card/table/read_card.hpp"
#include "core/embedded.hpp"

namespace skirmosim::card {

// Row lists grow by moving their rows; a member that could throw on move would make every
// growth copy them instead.
static_assert(std::is_nothrow_move_constructible_v<RawCard>);
static_assert(std::is_nothrow_move_constructible_v<CardDef>);

namespace {

// The number the next row pushed would take.
std::uint16_t row_mark(const CardDb& db) {
  return db.rows.size() >= CardDb::MAX_ROWS ? 0xFFFF : static_cast<std::uint16_t>(db.rows.size());
}

// The crown towers a battle needs, from the fallback table when the card table lacks either.
// The fallback rows are converted against the fallback table's own (empty) sections.
Status add_fallback_towers(LoadState& s) {
  if (s.db.index("KingTower") && s.db.index("PrincessTower")) return {};
  auto table = read_cards_file(fallback_towers_json());
  if (!table) fault("the fallback tower table does not read: " + table.error());
  const ConvertContext ctx{table->units, table->projectiles, table->area_effect_objects, {}};
  for (RawCard& raw : table->cards) {
    if (s.db.index(raw.name)) continue;
    auto converted = convert(std::move(raw), s.buffs, ctx);
    SK_TRY(converted);
    auto pushed = s.db.push(std::move(converted->def), std::move(converted->display_name));
    SK_TRY(pushed);
  }
  s.db.fallback_towers = true;
  return {};
}

// An evolution or hero form names itself in its `name` member, when that is a string.
std::string element_name(const json::Value& v, std::string_view otherwise) {
  const json::Value* name = v.is_object() ? v.get("name") : nullptr;
  const auto text = name ? name->as_string() : std::nullopt;
  return std::string(text ? *text : otherwise);
}

// Evolved forms; one that does not load is listed and the load goes on.
void load_evos(LoadState& s, std::vector<json::Value> elements) {
  for (json::Value& e : elements) {
    std::string name = element_name(e, "?");
    if (auto st = load_evo(s.db, std::move(e), s.buffs, s.ctx); !st)
      s.db.skipped_evolutions.emplace_back(std::move(name), st.error());
  }
}

// Hero forms; one that does not load is listed under its name (empty when it has none) and the
// load goes on.
void load_hero_forms(LoadState& s, std::vector<json::Value> elements) {
  for (json::Value& e : elements) {
    std::string name = element_name(e, "");
    if (auto st = load_hero_form(s.db, std::move(e), s.buffs, s.ctx); !st)
      s.db.skipped_hero_forms.emplace_back(std::move(name), st.error());
  }
}

}  // namespace

Status load_rows(LoadState& s, std::vector<RawCard> rows) {
  for (RawCard& raw : rows) {
    const std::string name = raw.name;
    std::optional<std::vector<std::string>> ignore = raw.ignore_buffs;
    auto converted = convert(std::move(raw), s.buffs, s.ctx);
    if (!converted) {
      s.db.skipped_cards.emplace_back(name, converted.error());
      continue;
    }
    if (!s.db.rarity_of(converted->def)) {
      s.db.skipped_cards.emplace_back(name,
                                      "rarity " + converted->def.rarity + " not in rarities.csv");
      continue;
    }
    auto pushed = s.db.push(std::move(converted->def), std::move(converted->display_name));
    SK_TRY(pushed);
    const std::uint16_t r = *pushed;
    CardDef& d = s.db.row_mut(r);
    // The first summon member is the card's own unit.
    if (d.summon_members && !d.summon_members->empty()) d.summon_members->front().unit = r;
    for (auto& [use, ref] : table_needs_first(std::move(converted->refs)))
      s.pending.push_back({std::move(ref), use, r});
    for (std::uint16_t b : d.hung_buffs())
      if (b < s.buffs.size() && s.buffs.second_key(b))
        s.pending.push_back({*s.buffs.second_key(b), UnitUse::BuffDeathSpawn(b), r});
    if (ignore && !ignore->empty()) s.ignore_lists.push_back({r, std::move(*ignore)});
  }
  return {};
}

Result<CardDb> load_catalogue(std::string_view text) {
  auto read = read_cards_file(text);
  if (!read) return err("cards.json: " + read.error());
  RawCardsFile& table = *read;

  auto rarities = load_rarities(table.rarities);
  SK_TRY(rarities);
  auto globals = load_globals(table.globals);
  SK_TRY(globals);

  CardDb db;
  // Room for the usual count, so that the list seldom grows.
  db.rows.reserve(table.cards.size() + table.towers.size() + table.units.size() + 2 +
                  2 * (table.evolutions.size() + table.hero_forms.size()));
  db.version = table.version;
  db.rarities = std::move(rarities).value();
  db.globals = *globals;
  LoadState s(std::move(db), table);
  s.deploy_areas = deploy_area_map(table.cards);

  SK_TRY(load_rows(s, std::move(table.cards)));
  SK_TRY(load_rows(s, std::move(table.towers)));
  s.db.first_unit_row = row_mark(s.db);
  load_referenced_units(s);
  clean_up(s);
  load_variants(s.db, s.variant_refs);
  load_evos(s, std::move(table.evolutions));
  SK_TRY(add_fallback_towers(s));
  fill_enchant_tables(s.db, table.units, table.projectiles);
  // Every row from here on is a hero form.
  s.db.hero_forms_from = row_mark(s.db);
  load_hero_forms(s, std::move(table.hero_forms));

  s.db.buffs = s.buffs.rows();
  s.db.buff_names.clear();
  for (std::size_t b = 0; b < s.buffs.size(); ++b)
    s.db.buff_names.push_back(s.buffs.joined_names(static_cast<std::uint16_t>(b)));
  return std::move(s.db);
}

Result<CardDb> CardDb::from_json_str() { return load_catalogue(embedded::cards_json()); }

}  // namespace skirmosim::card

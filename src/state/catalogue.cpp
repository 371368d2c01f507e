/*
 * Turns the card database into tables a host can index. Some functions map database rows to
 * catalogue ids and to positions in a sorted name list, one writes the catalogue as compact JSON,
 * and one lists hitpoints for the units reachable from a card. Ownership spreads breadth first
 * through unit references, while the hitpoints listing follows them depth first and carries a
 * level along. Both outputs that show hitpoints scale them through `hitpoints_at`, so they agree
 * for the same row and level. Failed level lookups travel back to the caller as errors.
 */
#include "state/catalogue.hpp"

#include <algorithm>

#include "core/fixed.hpp"
#include "json/json.hpp"

namespace skirmosim::state {

// Works in rounds: the cards and their linked forms come first, then the units they refer to, then
// the units of those units. A row keeps the id it got first, so the card with the shortest chain
// of references wins, and earlier entries win within a round. Catalogue rows must be below the row
// count, since they are used as indices directly.
std::vector<std::int32_t> ids_of_indices(const card::CardDb& db,
                                         const std::vector<std::uint16_t>& catalogue_rows) {
  const std::size_t n = db.rows.size();
  std::vector<std::int32_t> ids(n, -1);
  std::vector<bool> is_card(n, false);
  for (std::size_t k = 0; k < catalogue_rows.size(); ++k) {
    ids[catalogue_rows[k]] = static_cast<std::int32_t>(k);
    is_card[catalogue_rows[k]] = true;
  }
  // The first id whose row is `row`, or -1.
  auto first_id = [&](std::uint16_t row) -> std::int32_t {
    for (std::size_t k = 0; k < catalogue_rows.size(); ++k)
      if (catalogue_rows[k] == row) return static_cast<std::int32_t>(k);
    return -1;
  };

  std::vector<std::pair<std::int32_t, std::uint16_t>> round;
  for (std::size_t k = 0; k < catalogue_rows.size(); ++k)
    round.emplace_back(static_cast<std::int32_t>(k), catalogue_rows[k]);
  // Forms join the first round beside their base card, so units found only through a form still
  // get the base card's id. A form that is itself a catalogue card keeps its own id.
  for (const auto& [base, hero] : db.hero_form_links) {
    const std::int32_t id = first_id(base);
    if (id < 0 || hero >= n) continue;
    if (ids[hero] == -1) ids[hero] = id;
    round.emplace_back(id, hero);
  }
  for (const auto& [base, form, evolved] : db.evolution_links) {
    const std::int32_t id = first_id(base);
    if (id < 0 || evolved >= n) continue;
    if (ids[evolved] == -1) ids[evolved] = id;
    round.emplace_back(id, evolved);
  }

  // Marks rows already put into a later round. Without it, two units that refer to each other
  // would keep the loop running forever.
  std::vector<bool> queued(n, false);
  std::vector<std::uint16_t> candidates;
  while (!round.empty()) {
    std::vector<std::pair<std::int32_t, std::uint16_t>> next;
    for (const auto& [id, row] : round) {
      candidates.clear();
      for (const card::UnitRef& ref : db.unit_refs(row)) candidates.push_back(ref.unit);
      const card::CardDef& def = db.row(row);
      if (def.evo && def.evo->mirror) candidates.push_back(*def.evo->mirror);
      if (def.ability)
        if (const auto* reroll = def.ability->effect.get_if<card::ability::ReRoll>())
          candidates.push_back(reroll->def.log);
      for (std::uint16_t u : candidates) {
        if (u >= n) continue;  // unresolved
        if (ids[u] == -1) ids[u] = id;
        // Catalogue cards were all expanded in the first round, so they are not expanded again.
        if (is_card[u] || queued[u]) continue;
        queued[u] = true;
        // Passes on the owner of `u`, which may differ from `id`. If card 2 claimed the unit and
        // card 5 reaches it later in the same round, the units below it go to card 2.
        next.emplace_back(ids[u], u);
      }
    }
    round = std::move(next);
  }

  // Covers evolutions whose base is not a catalogue card but gained an owner during the rounds, so
  // it has to run after them. If the base has no owner, the evolved row stays at -1.
  for (const auto& [base, form, evolved] : db.evolution_links)
    if (evolved < n && ids[evolved] == -1 && base < n) ids[evolved] = ids[base];
  return ids;
}

std::pair<std::vector<std::string>, std::vector<std::int32_t>> unit_types_of(
    const std::vector<card::CardDef>& rows) {
  std::vector<std::string> names;
  for (const card::CardDef& r : rows)
    if (r.kind != card::CardKind::Spell) names.push_back(r.unit_name);
  // `std::unique` drops only neighbouring duplicates and the `lower_bound` below needs sorted
  // input, so both rely on this sort. Unit names B, A, B give the list A, B and the positions 1,
  // 0, 1.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<std::int32_t> of_row;
  of_row.reserve(rows.size());
  for (const card::CardDef& r : rows) {
    if (r.kind == card::CardKind::Spell) {
      of_row.push_back(-1);
      continue;
    }
    auto it = std::lower_bound(names.begin(), names.end(), r.unit_name);
    of_row.push_back(static_cast<std::int32_t>(it - names.begin()));
  }
  return {std::move(names), std::move(of_row)};
}

std::string unit_types_json(const std::vector<std::string>& unit_types) {
  json::Value list = json::Value::array();
  for (const std::string& name : unit_types) list.push_back(json::Value(name));
  return json::write(list);
}

namespace {

using card::CardDef;
using card::CardKind;

const card::shape::Variant* variant_of(const CardDef& c) {
  return c.spell ? c.spell->shape.get_if<card::shape::Variant>() : nullptr;
}

// Scales the base hitpoints by the level's percentage and drops the fraction: 1001 at 110 percent
// gives 1101. The product is formed in 128 bits so that it cannot overflow before the division.
Result<std::int32_t> hitpoints_at(const card::CardDb& db, std::uint16_t row, std::int32_t level) {
  auto pct = db.level_multiplier(row, level);
  if (!pct.ok()) return std::move(pct).take_error();
  const __int128 hp = static_cast<__int128>(db.row(row).hitpoints) * *pct / 100;
  return fixed::narrow<std::int32_t>(static_cast<std::int64_t>(hp));
}

// The order of the tests decides the code. A mirror is recognised first, and a row with
// `spawn_pathfind` that may deploy on the enemy side gets 4 or 5 before its kind is looked at, so
// such a building yields 5 and not 1.
int placement_code(const Calib& calib, const card::CardDb& db, std::uint16_t row) {
  const CardDef* r = &db.row(row);
  // Follows the first option through nested variants until a row without options is reached; a
  // chain of first options leading back to itself would never end.
  while (const auto* v = variant_of(*r)) {
    if (v->options.empty()) break;
    r = &db.row(v->options.front().card);
  }
  if (r->spell && r->spell->shape.get_if<card::shape::Mirror>()) return 6;
  if (r->spawn_pathfind && r->can_deploy_on_enemy_side) return r->kind == CardKind::Spell ? 4 : 5;
  if (r->kind == CardKind::Troop) return 0;
  if (r->kind == CardKind::Building) return 1;
  if (!r->spell) return 2;
  const card::SpellPlacement& p = r->spell->placement;
  if (const auto* t = p.get_if<card::placement::TroopTerritory>()) return t->on_buildings ? 3 : 0;
  if (p.get_if<card::placement::Anywhere>()) return 2;
  return calib.spawning_spell_water == SpawnWaterRule::RefuseTouchingWater ? 4 : 2;
}

void append_int(std::string& out, std::int64_t v) { out += std::to_string(v); }

}  // namespace

// The columns are positional and must stay in the order of `CATALOGUE_FIELDS`. Name, elixir, hero,
// champion and evolution columns describe the card itself (`c`), whereas count, radius, flying,
// hitpoints, footprint and kind describe the first option (`d`) when the card has variants.
Result<std::string> catalogue_rows_json(const Calib& calib, const card::CardDb& db,
                                        const std::vector<std::uint16_t>& catalogue_rows,
                                        std::int32_t level) {
  std::string out = "[";
  for (std::size_t k = 0; k < catalogue_rows.size(); ++k) {
    const std::uint16_t c_row = catalogue_rows[k];
    const CardDef& c = db.row(c_row);
    std::uint16_t d_row = c_row;
    const auto* variant = variant_of(c);
    if (variant && !variant->options.empty()) d_row = variant->options.front().card;
    const CardDef& d = db.row(d_row);
    const bool spell = d.kind == CardKind::Spell;

    if (k) out += ',';
    out += '[';
    out += json::write(json::Value(c.name));
    out += ',';
    append_int(out, placement_code(calib, db, c_row));
    out += ',';
    append_int(out, c.elixir);
    out += ',';
    append_int(out, spell ? 0 : d.count);
    out += ',';
    append_int(out, spell ? 0 : d.collision_radius);
    out += ',';
    out += !spell && d.flying_height > 0 ? "true" : "false";
    out += ',';
    if (spell) {
      out += '0';
    } else {
      auto hp = hitpoints_at(db, d_row, level);
      if (!hp.ok()) return std::move(hp).take_error();
      append_int(out, *hp);
    }
    out += ',';
    if (d.kind == CardKind::Building) {
      const CardDef* f = &d;
      // Under this calibration a building that morphs after its pathfinding is measured by the
      // radius of the row it morphs into.
      if (d.spawn_pathfind && d.spawn_pathfind->morph &&
          calib.spawn_pathfind_destination ==
              SpawnPathfindDestination::ClientTileCentreMorphFootprint)
        f = &db.row(*d.spawn_pathfind->morph);
      const std::int64_t across = 2 * static_cast<std::int64_t>(f->collision_radius);
      // Rounds the diameter up to whole tiles and adds one. A radius of exactly `SUBTILE` spans
      // two tiles and gives 3; a slightly larger one gives at least 4.
      append_int(out, (across + fixed::SUBTILE - 1) / fixed::SUBTILE + 1);
    } else {
      out += "null";
    }
    out += ",\"";
    const CatalogueKind kind = spell                          ? CatalogueKind::Spell
                               : d.kind == CardKind::Building ? CatalogueKind::Building
                                                              : CatalogueKind::Troop;
    out += CARD_KINDS[static_cast<std::size_t>(kind)];
    out += "\",";
    if (variant) {
      out += '[';
      for (std::size_t i = 0; i < variant->options.size(); ++i) {
        const auto& o = variant->options[i];
        // Stays -1 when the option is not in the catalogue; otherwise it is the first position
        // that holds the option's row.
        std::int64_t id = -1;
        for (std::size_t j = 0; j < catalogue_rows.size(); ++j)
          if (catalogue_rows[j] == o.card) {
            id = static_cast<std::int64_t>(j);
            break;
          }
        if (i) out += ',';
        out += '[';
        append_int(out, o.trigger_milli);
        out += ',';
        append_int(out, id);
        out += ',';
        append_int(out, db.row(o.card).elixir);
        out += ']';
      }
      out += ']';
    } else {
      out += "null";
    }
    out += ',';
    std::optional<std::int32_t> hero;
    for (const auto& [base, hero_row] : db.hero_form_links)
      if (base == c_row) {
        // The first link of the card settles the column, so a hero row without an ability leaves
        // it null.
        if (db.row(hero_row).ability) hero = db.row(hero_row).ability->cost;
        break;
      }
    if (hero)
      append_int(out, *hero);
    else
      out += "null";
    out += ',';
    out += card::is_champion(c) ? "true" : "false";
    out += ',';
    std::int32_t cycles = 0;
    for (const auto& [base, form, evolved] : db.evolution_links)
      if (base == c_row && form == 1) {
        if (db.row(evolved).evo) cycles = db.row(evolved).evo->cycles;
        break;
      }
    append_int(out, cycles);
    out += ']';
  }
  out += ']';
  return out;
}

namespace {

// State shared by one whole recursion. The two vectors belong to the caller and must outlive the
// walk, and results gather in `rows` across all starting rows.
struct Walk {
  const card::CardDb& db;
  bool victim_level;
  std::vector<std::pair<std::uint16_t, std::int32_t>>& visited;
  std::vector<UnitHitpoints>& rows;
};

bool spell_summon_only(const CardDef& d) { return d.summon_only && d.spell.has_value(); }

// No role means that the unit gets no row of its own, though `walk_below` still descends into it,
// as for `Transform`. A `Scheduled` reference takes the role the caller worked out, because the
// tag alone does not tell a release from a death spawn.
std::optional<std::string_view> role_of(card::UnitRefTag tag, std::string_view release_role) {
  using T = card::UnitRefTag;
  switch (tag) {
    case T::SpellSpawn:
    case T::SpellSummon:
      return role_text(UnitRole::Release);
    case T::Spawner:
    case T::LifeState:
    case T::Morph:
    case T::Ability:
    case T::EvoForm:
      return role_text(UnitRole::Spawn);
    case T::DeathSpawn:
    case T::DeathProjectileSpawn:
    case T::BuffDeathSpawn:
      return role_text(UnitRole::DeathSpawn);
    case T::SecondSummon:
    case T::Attach:
    case T::SummonMember:
    case T::DeploySpawn:
      return role_text(UnitRole::SecondSummon);
    case T::Scheduled:
      return release_role;
    case T::Transform:
    case T::VariantForm:
      return std::nullopt;
  }
  return std::nullopt;
}

// Depth-first walk over the references of `row`, adding a row for each new combination of role,
// unit name and hitpoints. The level is worked out afresh at each step from the parent's level.
Status walk_below(Walk& w, std::uint16_t row, std::int32_t level) {
  const CardDef& def = w.db.row(row);
  std::string_view release_role = role_text(UnitRole::Release);
  if (def.death_area_effect && !def.death_area_effect->shape.schedule().empty())
    release_role = role_text(UnitRole::DeathSpawn);
  for (const card::UnitRef& ref : w.db.unit_refs(row)) {
    using T = card::UnitRefTag;
    // Options of a variant card are starting points in `unit_hitpoints`, so they are not followed
    // as references here.
    if (ref.kind.tag == T::VariantForm) continue;
    if (ref.kind.tag == T::BuffDeathSpawn && w.victim_level) continue;
    if (ref.unit >= w.db.rows.size())
      return err("unit reference of " + def.name + " is unresolved");
    const auto role = role_of(ref.kind.tag, release_role);
    auto unit_level = ref.kind.tag == T::SpellSpawn
                          ? w.db.spawn_level(row, level)
                          : w.db.unit_level(row, ref.unit, ref.level_index, level);
    if (!unit_level.ok()) return std::move(unit_level).take_error();
    const std::pair<std::uint16_t, std::int32_t> key{ref.unit, *unit_level};
    // A row that refers to itself at the same level adds neither an entry nor a descent.
    if (key == std::pair<std::uint16_t, std::int32_t>{row, level}) continue;
    const CardDef& u = w.db.row(ref.unit);
    if (role && !spell_summon_only(u)) {
      auto hp = hitpoints_at(w.db, ref.unit, *unit_level);
      if (!hp.ok()) return std::move(hp).take_error();
      UnitHitpoints entry{*role, u.unit_name, *hp};
      if (std::find(w.rows.begin(), w.rows.end(), entry) == w.rows.end()) w.rows.push_back(entry);
    }
    // The key includes the level, so a unit reached at levels 9 and 11 is walked twice, as its
    // descendants may have different hitpoints.
    if (std::find(w.visited.begin(), w.visited.end(), key) == w.visited.end()) {
      // Recorded before descending, so that a cycle of references finds the key and stops.
      w.visited.push_back(key);
      auto below = walk_below(w, ref.unit, *unit_level);
      if (!below.ok()) return below;
    }
  }
  return {};
}

}  // namespace

// Lists the card's own units first, then whatever the walk finds below them. The early level
// lookup makes a bad level fail even for a spell, which has no hitpoints of its own to compute.
Result<std::vector<UnitHitpoints>> unit_hitpoints(const Calib& calib, const card::CardDb& db,
                                                  std::uint16_t row, std::int32_t level) {
  const std::string at_level = "level " + std::to_string(level) + ": ";
  auto pct = db.level_multiplier(row, level);
  if (!pct.ok()) return err(at_level + pct.error());
  std::vector<std::uint16_t> own;
  if (const auto* v = variant_of(db.row(row))) {
    for (const auto& o : v->options) own.push_back(o.card);
  } else {
    own.push_back(row);
  }
  std::vector<std::pair<std::uint16_t, std::int32_t>> visited;
  // All starting rows are marked as visited before any walk begins, so a reference from one option
  // to another does not walk the second one twice.
  for (std::uint16_t r : own) visited.emplace_back(r, level);
  std::vector<UnitHitpoints> rows;
  for (std::uint16_t r : own) {
    const CardDef& d = db.row(r);
    if (d.kind == CardKind::Spell || spell_summon_only(d)) continue;
    auto hp = hitpoints_at(db, r, level);
    if (!hp.ok()) return err(at_level + hp.error());
    rows.push_back({role_text(UnitRole::Own), d.unit_name, *hp});
  }
  Walk w{db, calib.buff_death_spawn_level == BuffDeathSpawnLevel::VictimLevel, visited, rows};
  for (std::uint16_t r : own) {
    auto ok = walk_below(w, r, level);
    if (!ok.ok()) return err(at_level + ok.error());
  }
  return rows;
}

}  // namespace skirmosim::state

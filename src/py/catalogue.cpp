/*
 * Assigns rows of the card table to the catalogue cards that own them, and numbers the distinct
 * unit names. Ownership starts from the catalogue rows and their linked hero and evolved forms,
 * then spreads breadth first along the units each row refers to. The name list is sorted, so a
 * row's number comes from a binary search, and the same list can be written out as JSON.
 */
#include "py/catalogue.hpp"

#include <algorithm>

#include "json/json.hpp"

namespace skirmosim::py {

std::vector<int32_t> ids_of_indices(const card::CardDb& db,
                                    const std::vector<uint16_t>& catalogue_rows) {
  const std::size_t n = db.rows.size();
  std::vector<int32_t> ids(n, -1);
  std::vector<bool> is_card(n, false);
  for (std::size_t k = 0; k < catalogue_rows.size(); ++k) {
    ids[catalogue_rows[k]] = static_cast<int32_t>(k);
    is_card[catalogue_rows[k]] = true;
  }
  // The first id whose row is `row`, or -1.
  auto first_id = [&](uint16_t row) -> int32_t {
    for (std::size_t k = 0; k < catalogue_rows.size(); ++k)
      if (catalogue_rows[k] == row) return static_cast<int32_t>(k);
    return -1;
  };

  std::vector<std::pair<int32_t, uint16_t>> round;
  for (std::size_t k = 0; k < catalogue_rows.size(); ++k)
    round.emplace_back(static_cast<int32_t>(k), catalogue_rows[k]);
  for (const auto& [base, hero] : db.hero_form_links) {
    const int32_t id = first_id(base);
    if (id < 0 || hero >= n) continue;
    // The claim fills only an empty slot, so a form that is itself a catalogue card keeps its own
    // id.
    if (ids[hero] == -1) ids[hero] = id;
    round.emplace_back(id, hero);
  }
  for (const auto& [base, form, evolved] : db.evolution_links) {
    const int32_t id = first_id(base);
    if (id < 0 || evolved >= n) continue;
    if (ids[evolved] == -1) ids[evolved] = id;
    round.emplace_back(id, evolved);
  }

  std::vector<bool> queued(n, false);
  std::vector<uint16_t> candidates;
  while (!round.empty()) {
    std::vector<std::pair<int32_t, uint16_t>> next;
    for (const auto& [id, row] : round) {
      candidates.clear();
      for (const card::UnitRef& ref : db.unit_refs(row)) candidates.push_back(ref.unit);
      const card::CardDef& def = db.row(row);
      if (def.evo && def.evo->mirror) candidates.push_back(*def.evo->mirror);
      if (def.ability)
        if (const auto* reroll = def.ability->effect.get_if<card::ability::ReRoll>())
          candidates.push_back(reroll->def.log);
      for (uint16_t u : candidates) {
        if (u >= n) continue;  // unresolved
        // The first claim wins: if cards 3 and 7 both refer to a unit directly, 3 stands earlier
        // in the first round and keeps it.
        if (ids[u] == -1) ids[u] = id;
        // Catalogue cards already went through the first round, and `queued` admits any other row
        // once, so a cycle of references still ends.
        if (is_card[u] || queued[u]) continue;
        queued[u] = true;
        next.emplace_back(ids[u], u);
      }
    }
    round = std::move(next);
  }

  // Catches evolved forms whose base is not in the catalogue but was claimed as a unit during the
  // walk; an unowned base leaves -1.
  for (const auto& [base, form, evolved] : db.evolution_links)
    if (evolved < n && ids[evolved] == -1 && base < n) ids[evolved] = ids[base];
  return ids;
}

std::pair<std::vector<std::string>, std::vector<int32_t>> unit_types_of(
    const std::vector<card::CardDef>& rows) {
  // Rows with unit names B, A, a spell, then B give the list A, B and the numbers 1, 0, -1, 1.
  std::vector<std::string> names;
  for (const card::CardDef& r : rows)
    if (r.kind != card::CardKind::Spell) names.push_back(r.unit_name);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<int32_t> of_row;
  of_row.reserve(rows.size());
  for (const card::CardDef& r : rows) {
    if (r.kind == card::CardKind::Spell) {
      of_row.push_back(-1);
      continue;
    }
    auto it = std::lower_bound(names.begin(), names.end(), r.unit_name);
    of_row.push_back(static_cast<int32_t>(it - names.begin()));
  }
  return {std::move(names), std::move(of_row)};
}

std::string unit_types_json(const std::vector<std::string>& unit_types) {
  json::Value list = json::Value::array();
  for (const std::string& name : unit_types) list.push_back(json::Value(name));
  return json::write(list);
}

}  // namespace skirmosim::py

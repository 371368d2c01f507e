/*
 * Decides which units a held id may name by following rebinds from row to row. One function lists
 * a row's direct steps, a search follows the chains they make, and the checks on caught units and
 * on forms judge a live unit's present row by that search. The tower checks look at the unit's
 * kind alone.
 */
#include "state/validity/holds.hpp"

#include <algorithm>
#include <string>

#include "state/validity/refusal.hpp"

namespace skirmosim::state::validity {

void rebinds_of(const card::CardDef& d, std::vector<std::uint16_t>& out) {
  using E = card::AbilityEffect;
  if (d.transform_at_hp) out.push_back(d.transform_at_hp->unit);
  if (d.evo && d.evo->fall) out.push_back(d.evo->fall->grounded.unit);
  if (!d.ability) return;
  const E& e = d.ability->effect;
  if (const auto* a = e.get_if<E::Siege>()) out.push_back(a->def.unit);
  if (const auto* a = e.get_if<E::GroundToAir>()) out.push_back(a->unit);
  if (const auto* a = e.get_if<E::Dismount>()) out.push_back(a->def.walker);
  if (const auto* a = e.get_if<E::TombMonster>()) out.push_back(a->def.active);
}

bool becomes(const card::CardDb& cards, std::uint16_t from, std::uint16_t to) {
  if (from == to) return true;
  // A row is marked seen when it is queued, not when it is taken, so rebinds that lead back end
  // the search. With row 1 becoming 2 and 2 becoming 1, a search from 1 for 3 takes 1, queues 2,
  // finds 1 already seen, runs out and answers false.
  std::vector<std::uint16_t> seen{from}, todo{from}, next;
  while (!todo.empty()) {
    const std::uint16_t r = todo.back();
    todo.pop_back();
    if (r == to) return true;
    // A row outside the catalogue can still match as the target above, but it has no definition to
    // read rebinds from.
    if (r >= cards.rows.size()) continue;
    next.clear();
    rebinds_of(cards.rows[r], next);
    for (const std::uint16_t t : next)
      if (std::find(seen.begin(), seen.end(), t) == seen.end()) {
        seen.push_back(t);
        todo.push_back(t);
      }
  }
  return false;
}

// A building row passes only when the chain of some row that is not a building reaches it, so the
// fallback may run one search per catalogue row.
bool troop_form(const card::CardDb& cards, std::uint16_t row) {
  if (row < cards.rows.size() && cards.rows[row].kind != card::CardKind::Building) return true;
  for (std::uint16_t r = 0; r < cards.rows.size(); ++r)
    if (r != row && cards.rows[r].kind != card::CardKind::Building && becomes(cards, r, row))
      return true;
  return false;
}

namespace {

Status tower_refused(const Name& m, EntityId id, std::string_view rule) {
  std::string why = "names the crown tower in slot " + str(id.index) + ", which no ";
  why.append(rule).append(" holds");
  return refuse(m, why);
}

}  // namespace

Status caught(const Bounds& b, const Name& m, EntityId id, std::string_view rule) {
  const Entities& e = b.battle().ents;
  if (!e.is_alive(id) || e.kind[id.index] == EntityKind::Troop) return {};
  // Asked before the form test, so a tower is refused whatever its card row could be reached from.
  if (is_crown_tower(e.kind[id.index])) return tower_refused(m, id, rule);
  // A building held is a caught troop's transformation, as a rolled cannon breaks down.
  if (troop_form(b.battle().cards(), e.card[id.index])) return {};
  std::string why = "names the building in slot " + str(id.index) + ", which no ";
  why.append(rule).append(" catches and no troop becomes");
  return refuse(m, why);
}

Status no_tower(const Bounds& b, const Name& m, EntityId id, std::string_view rule) {
  const Entities& e = b.battle().ents;
  if (e.is_alive(id) && is_crown_tower(e.kind[id.index])) return tower_refused(m, id, rule);
  return {};
}

Status run_unit(const Bounds& b, const Name& m, EntityId id, std::string_view rule) {
  SK_TRY(b.id(m, id));
  return no_tower(b, m, id, rule);
}

Status run_unit(const Bounds& b, const Name& m, const std::optional<EntityId>& id,
                std::string_view rule) {
  return id ? run_unit(b, m, *id, rule) : Status{};
}

// The search runs from the form to the unit's present row: a unit already changed passes, one that
// would yet have to change into the form does not.
Status of_form(const Bounds& b, const Name& m, EntityId id, std::uint16_t form,
               std::string_view rule) {
  SK_TRY(no_tower(b, m, id, rule));
  const Entities& e = b.battle().ents;
  if (!e.is_alive(id) || becomes(b.battle().cards(), form, e.card[id.index])) return {};
  std::string why = "names a unit of row " + str(e.card[id.index]) + ", which its ";
  why.append(rule).append("'s form (row ").append(str(form)).append(") never becomes");
  return refuse(m, why);
}

}  // namespace skirmosim::state::validity

/*
 * Vets a loaded snapshot in stages: optional columns are brought to the slot count, the table's
 * shape is checked, then the references held into slots, card rows and buff rows, and last the
 * inputs of the rebuilt search structures. The reference check indexes the liveness, generation
 * and card columns by slot without looking at their lengths, so the shape check has to pass before
 * it runs. The shape and reference checks fold their findings into one verdict with one fixed
 * text, while the slot limit and the rebuild inputs name the member at fault.
 */
#include "state/snapshot/load_checks.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "spell/definitions.hpp"
#include "state/mechanics/hero_shapes.hpp"
#include "state/validity/footprint.hpp"
#include "state/validity/refusal.hpp"

namespace skirmosim::state::snapshot {

namespace {

Status inconsistent() { return err(std::string(INCONSISTENT)); }

// Works in both directions: a column longer than n loses its tail, a shorter one is padded with
// the fill value, and one that already fits keeps its contents.
template <class C, class T>
void fit(C& column, std::size_t n, const T& fill) {
  column.resize(n, fill);
}

// Lookups bound to one snapshot and one card table. It holds references, so it must not outlive
// either of them. The row and stand_in lookups index the card table unchecked, so a caller tests
// in_range first.
struct Refs {
  const Snapshot& d;
  const card::CardDb& cards;
  std::size_t n;

  bool in_range(std::uint16_t c) const { return c < cards.rows.size(); }
  // Asks merely that the slot exists. An id whose unit has died, or whose slot has since been
  // reused, still passes.
  bool below_n(const EntityId& id) const { return id.index < n; }
  // The generation tells a unit from a later one in the same slot: an id for slot 5 at generation
  // 2 is stale once slot 5 stands at generation 3.
  bool live(const EntityId& id) const {
    return id.index < n && d.ents.alive[id.index] && d.ents.generation[id.index] == id.generation;
  }
  const card::CardDef& row(std::uint16_t c) const { return cards.rows[c]; }
  // A card whose spell stands for another card chosen at play time.
  bool stand_in(std::uint16_t c) const {
    const auto& s = row(c).spell;
    return s &&
           (s->shape.is<card::SpellShape::Mirror>() || s->shape.is<card::SpellShape::Variant>());
  }
  bool enchanter(std::uint16_t c) const { return in_range(c) && row(c).enchant.has_value(); }

  // A spell riding on a unit is looked up by its card and part, any other by its card's shape
  // followed down to the nesting depth. Either lookup coming back null means the spell has no
  // definition to run from.
  bool spell_resolves(const Spell& s) const {
    if (const auto* a = std::get_if<motion::Attached>(&s.motion))
      return below_n(a->parent) && spell::attached_def(cards, s.card, a->part) != nullptr;
    if (!in_range(s.card)) return false;
    const card::SpellShape* top = spell::shape_of(row(s.card));
    return top && spell::nested_shape(*top, s.depth) != nullptr;
  }

  // A record whose unit is gone passes, since there is no card left to compare. A live unit must
  // be on a row with an ability, or on a row that some ability's effect can turn its hero into.
  bool hero_fits(const HeroUnit& h) const {
    if (!below_n(h.id)) return false;
    if (!live(h.id)) return true;
    const std::uint16_t c = d.ents.card[h.id.index];
    if (!in_range(c)) return false;
    if (row(c).ability) return true;
    // The rows a hero is rebound to by its own ability carry none.
    return std::any_of(cards.rows.begin(), cards.rows.end(), [&](const card::CardDef& r) {
      return r.ability && hero_shape(r.ability->effect, c);
    });
  }

  // The players' hero lists name the base card, so it is matched against the left side of the
  // links, not against the hero form.
  bool hero_base(std::uint16_t c) const {
    for (const auto& [base, hero] : cards.hero_form_links)
      if (base == c) return true;
    return false;
  }

  // The first link of kind 1 for the card decides. A counter whose card has no such link fails, as
  // does one that names another form.
  bool counter_fits(const EvoCounter& e) const {
    for (const auto& [base, kind, form] : cards.evolution_links)
      if (base == e.card && kind == 1) return form == e.form;
    return false;
  }

  // Judges the action by its variant. The last line takes whatever is left to be an Ability, and
  // std::get throws on another alternative, so a new kind of action needs a branch above it.
  bool scheduled_fits(const Scheduled& s) const {
    if (const auto* t = std::get_if<action::Transform>(&s.action)) {
      if (!below_n(t->entity) || !in_range(t->into)) return false;
      // The unit died before its change came due, so there is no row to hold the new form against.
      if (!live(t->entity)) return true;
      const std::uint16_t c = d.ents.card[t->entity.index];
      // The pending form has to be the very one the unit's present row changes into, not just some
      // existing card.
      return in_range(c) && row(c).transform_at_hp && row(c).transform_at_hp->unit == t->into;
    }
    if (const auto* h = std::get_if<action::Damage>(&s.action)) return below_n(h->target);
    if (const auto* b = std::get_if<action::Buff>(&s.action))
      return below_n(b->target) && b->buff < cards.buffs.size();
    return below_n(std::get<action::Ability>(s.action).hero);
  }
};

}  // namespace

Status table_too_long(std::size_t n) {
  return validity::refuse(
      "ents", "holds " + validity::str(static_cast<std::int64_t>(n)) + " slots, more than the " +
                  validity::str(static_cast<std::int64_t>(MAX_SLOTS)) + " a table holds");
}

// The slot count is taken from the table itself, and the columns listed here are the ones a
// document may omit. The last positions are copied from pos and stop at pos's own length, so a
// short pos is not read past its end.
Status fit_optional_columns(Entities& e) {
  const std::size_t n = e.len();
  // Tested before any resize, so an oversized count cannot make all these columns allocate first.
  if (n > MAX_SLOTS) return table_too_long(n);
  for (auto* c : {&e.retarget_wait}) fit(*c, n, std::int16_t{0});
  for (auto* c :
       {&e.life_state, &e.attack_seq, &e.enchant_state, &e.load_hold, &e.combo_ix, &e.spawn_lane})
    fit(*c, n, std::uint8_t{0});
  for (auto* c : {&e.life_ms, &e.mana_ms, &e.enchant_ms, &e.parry_ms, &e.stagger_ms,
                  &e.death_slide_radius, &e.special_ms, &e.grounded_ms, &e.push_neighbours})
    fit(*c, n, std::int32_t{0});
  for (auto* c : {&e.life_n, &e.reveal_from, &e.idle_back, &e.landed_at, &e.lane_window_end,
                  &e.death_slide_until, &e.kamikaze_from, &e.acquirable_from, &e.dash_mark,
                  &e.dash_immune_until})
    fit(*c, n, std::uint32_t{0});
  for (auto* c : {&e.target_doomed, &e.launched_beyond, &e.chase_lane_walk, &e.dash_blocked,
                  &e.drag_idle, &e.cloned})
    fit(*c, n, false);
  for (auto* c : {&e.fired_at, &e.life_target, &e.attached_to, &e.chase_dropped, &e.chase_inside,
                  &e.dash_target, &e.special_on, &e.hooked_by})
    fit(*c, n, std::optional<EntityId>{});
  fit(e.enchant, n, std::optional<EnchantSlot>{});
  fit(e.tunnel_dest, n, std::optional<Vec2>{});
  for (auto* c :
       {&e.attach_offset, &e.death_slide_centre, &e.death_slide_end, &e.dash_goal, &e.push_applied})
    fit(*c, n, Vec2{});
  fit(e.enchant_picks, n, std::vector<EntityId>{});
  fit(e.dash_state, n, DashState::None);
  // NO_ROW marks a slot with no recorded source; spawn_riders then falls back to the mount's own
  // card.
  fit(e.source, n, card::NO_ROW);
  // Extended only: a missing entry starts where its slot stands.
  while (e.chase_last_pos.size() < n && e.chase_last_pos.size() < e.pos.size())
    e.chase_last_pos.push_back(e.pos[e.chase_last_pos.size()]);
  return {};
}

Status check_table_shape(const Snapshot& d) {
  const Entities& e = d.ents;
  const std::size_t n = e.len();
  bool ok = e.generation.size() == n;
  e.visit_row_columns([&](std::string_view name, const auto& column) {
    // Quotient and remainder are both needed. With four buff slots and n = 3, 12 entries pass,
    // while 13 still divide to 3 and fail on the remainder of 1.
    if (name == "buffs")
      ok = ok && column.size() / status::BUFF_SLOTS == n && column.size() % status::BUFF_SLOTS == 0;
    else if (name == "chase_last_pos")
      ok = ok && column.size() >= n;
    else
      ok = ok && column.size() == n;
  });
  std::vector<bool> freed(n, false);
  for (std::uint32_t i : e.free) {
    // The order of the tests matters: ok comes first, so an earlier mismatch stops the indexing,
    // and i < n guards both lookups after it. A free list of 3, 3 fails at the second 3, which is
    // already marked.
    ok = ok && i < n && !e.alive[i] && !freed[i];
    if (ok) freed[i] = true;
  }
  for (const PlayerState& p : d.players) ok = ok && p.hand.size() <= HAND_SIZE;
  return ok ? Status{} : inconsistent();
}

// One chain that stops at its first failure. The range tests on entity cards and queued spawns
// come before the stand_in tests on the same lists, because stand_in reads the card row unchecked.
Status check_references(const Snapshot& d, const card::CardDb& cards) {
  const Refs r{d, cards, d.ents.len()};
  // An empty list passes.
  auto all = [](const auto& list, auto pred) {
    for (const auto& e : list)
      if (!pred(e)) return false;
    return true;
  };
  // The two lifetime lists grow as units are created, so they may be shorter than the table but
  // not longer.
  const bool ok =
      d.lifetime_ms.size() <= r.n && d.lifetime_acc.size() <= r.n &&
      all(d.ents.card, [&](std::uint16_t c) { return r.in_range(c); }) &&
      all(d.players,
          [&](const PlayerState& p) {
            // A hand entry may be NO_ROW, a queue entry may not.
            return all(p.hand,
                       [&](std::uint16_t c) { return c == card::NO_ROW || r.in_range(c); }) &&
                   all(p.queue, [&](std::uint16_t c) { return r.in_range(c); });
          }) &&
      all(d.spells, [&](const Spell& s) { return r.spell_resolves(s); }) &&
      all(d.hero_units, [&](const HeroUnit& h) { return r.hero_fits(h); }) &&
      all(d.players,
          [&](const PlayerState& p) {
            return all(p.heroes, [&](std::uint16_t c) { return r.hero_base(c); });
          }) &&
      all(d.spawn_queue, [&](const PendingSpawn& s) { return r.in_range(s.card); }) &&
      all(d.ents.card, [&](std::uint16_t c) { return !r.stand_in(c); }) &&
      all(d.spells, [&](const Spell& s) { return !r.in_range(s.card) || !r.stand_in(s.card); }) &&
      all(d.spawn_queue, [&](const PendingSpawn& s) { return !r.stand_in(s.card); }) &&
      all(d.players,
          [&](const PlayerState& p) {
            return !p.last_played || (r.in_range(*p.last_played) && !r.stand_in(*p.last_played));
          }) &&
      all(d.players,
          [&](const PlayerState& p) {
            return all(p.evo, [&](const EvoCounter& e) { return r.counter_fits(e); });
          }) &&
      all(d.ents.enchant,
          [&](const std::optional<EnchantSlot>& s) { return !s || r.enchanter(s->card); }) &&
      all(d.projectiles,
          [&](const Projectile& p) { return !p.enchant || r.enchanter(p.enchant->card); }) &&
      all(d.effects.enchants, [&](const auto& e) { return r.enchanter(e.second.card); }) &&
      [&] {
        // Bounded by the shorter column. A slot that carries picks must hold a card with an
        // enchant block, while empty picks ask nothing of the card.
        const std::size_t m = std::min(d.ents.enchant_picks.size(), d.ents.card.size());
        for (std::size_t i = 0; i < m; ++i)
          if (!d.ents.enchant_picks[i].empty() && !r.enchanter(d.ents.card[i])) return false;
        return true;
      }() &&
      all(d.scheduled, [&](const Scheduled& s) { return r.scheduled_fits(s); });
  return ok ? Status{} : inconsistent();
}

using validity::refuse;
using validity::str;

Status check_rebuild_inputs(const Snapshot& d, const Arena& arena) {
  // The cell is measured against the longer side, and a cell exactly that size is accepted.
  const std::int32_t widest = std::max(arena.width, arena.height);
  if (d.bucket_subtiles > widest)
    return refuse("bucket_subtiles", str(d.bucket_subtiles) +
                                         " is a spatial-hash cell larger than the arena (" +
                                         str(widest) + ")");
  if (!d.grid16402) return {};
  for (const auto* set : {&d.grid16402->cur, &d.grid16402->prev}) {
    // Either set may be absent on its own, and an absent one has nothing to check.
    if (!*set) continue;
    for (std::size_t n = 0; n < (*set)->size(); ++n) {
      const path16402::Occluder& o = (**set)[n];
      if (!validity::occluder_fits(arena, o))
        return refuse(
            validity::at(set == &d.grid16402->cur ? "grid16402.cur" : "grid16402.prev", n),
            "(" + str(o.x) + ", " + str(o.y) + ", radius " + str(o.r) +
                ") is not an occluder on the arena");
    }
  }
  return {};
}

}  // namespace skirmosim::state::snapshot

// What follows a landing: queued heals, first-hit buffs, shield blasts, riders that die with
// their mounts, and the release of buffs whose area is gone.

#include <algorithm>

#include "combat/damage.hpp"
#include "core/fixed.hpp"
#include "spell/definitions.hpp"
#include "state/battle_state.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/phases/effects.hpp"

namespace skirmosim::state {

namespace {

void add_pairs(std::vector<std::pair<Vec2, std::uint16_t>>& out, Vec2 pos,
               const card::SpellHit& hit) {
  if (hit.buff) out.emplace_back(pos, static_cast<std::uint16_t>(hit.buff->buff + 1));
  if (hit.buff2) out.emplace_back(pos, static_cast<std::uint16_t>(hit.buff2->buff + 1));
}

}  // namespace

void BattleState::land_buff_heals() {
  for (const combat::BuffHeal& h : scratch.buff_heals) combat::heal(ents, h);
  scratch.buff_heals.clear();
}

void BattleState::first_hit(std::vector<EntityId>& units) {
  const Calib& c = calib();
  std::vector<EntityId>& given = evo.first_hits;
  for (EntityId id : units) {
    if (!ents.is_alive(id) || ents.hp[id.index] <= 0) continue;
    if (std::find(given.begin(), given.end(), id) != given.end()) continue;
    const auto& def = row(ents.card[id.index]).evo;
    if (!def || !def->first_hit) continue;
    BuffHit b;
    b.target = id;
    b.buff = def->first_hit->buff;
    b.time_ms = def->first_hit->time_ms;
    if (c.first_hit_buff_countdown == FirstHitBuffCountdown::Client15535FromNextTick &&
        c.buff_expiry == BuffExpiry::CeilFromNextTick)
      b.time_ms = fixed::add(b.time_ms, c.tick_ms);
    land_buff(ents, cards(), c, id.index, b);
    given.push_back(id);
  }
  units.clear();
  std::erase_if(given, [&](EntityId id) { return !ents.is_alive(id); });
}

void BattleState::shield_blasts(std::vector<EntityId>& units) {
  for (EntityId id : units) {
    if (!ents.is_alive(id)) continue;
    const std::uint32_t i = id.index;
    auto cast = cast_spells(ents.team[i], ents.card[i], ents.level[i], ents.pos[i]);
    require(cast.ok(), "the blast loads with its card");
    for (Spell& s : cast.value()) spells.push_back(std::move(s));
  }
  units.clear();
}

void BattleState::riders_die_with_their_mounts() {
  if (death_queue.empty()) return;
  const auto before = static_cast<std::ptrdiff_t>(death_queue.size());
  // Measured against the queue as it stood, so a rider's own rider waits for the next tick. Its
  // keys are taken at the first rider met: most ticks no unit rides.
  KeySet<std::uint64_t>& queued = scratch.queued;
  bool keyed = false;
  for (std::uint32_t i : ents.live_indices()) {
    const auto& mount = ents.attached_to[i];
    if (!mount) continue;
    if (!keyed) {
      queued.assign(death_queue, id_key);
      keyed = true;
    }
    if (!queued.contains(id_key(*mount))) continue;
    const EntityId id = ents.id_of(i);
    if (!queued.contains(id_key(id))) death_queue.push_back(id);
  }
  // The riders join in slot order: after a queue already in that order (as the Resolve phase
  // leaves it) a stable merge puts them where a stable sort of the whole would.
  const auto by_slot = [](EntityId a, EntityId b) { return a.index < b.index; };
  const auto joined = death_queue.begin() + before;
  if (std::is_sorted(death_queue.begin(), joined, by_slot) &&
      std::is_sorted(joined, death_queue.end(), by_slot))
    std::inplace_merge(death_queue.begin(), joined, death_queue.end(), by_slot);
  else
    std::stable_sort(death_queue.begin(), death_queue.end(), by_slot);
}

void BattleState::release_orphaned_buffs() {
  auto& pairs = scratch.area_pairs;
  pairs.clear();
  for (const Spell& s : spells) {
    if (const auto* p = std::get_if<motion::Pulsing>(&s.motion); p && p->life_ms >= 1) {
      const card::SpellShape* shape = spell::shape_of(row(s.card));
      const auto* area = shape ? shape->get_if<card::SpellShape::PulsingAreaEffect>() : nullptr;
      if (area) add_pairs(pairs, p->pos, area->hit);
    } else if (const auto* a = std::get_if<motion::Attached>(&s.motion); a && a->life_ms > 0) {
      if (const card::AttachedArea* def = spell::attached_def(cards(), s.card, a->part))
        add_pairs(pairs, a->pos, def->hit);
    }
  }
  for (const std::uint32_t i : live_slots(*this)) {
    for (BuffSlot& b : ents.buffs_of(i)) {
      if (!b.source) continue;
      const bool held = std::any_of(pairs.begin(), pairs.end(), [&](const auto& pr) {
        return pr.first == *b.source && pr.second == b.id;
      });
      if (!held) b.clear();
    }
  }
}

}  // namespace skirmosim::state

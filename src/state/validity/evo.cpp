#include "state/validity/evo.hpp"

#include <limits>

#include "state/validity/holds.hpp"
#include "state/validity/refusal.hpp"

namespace skirmosim::state::validity {

namespace {

Status unit_ticks(const Bounds& b, const Name& m, const std::vector<UnitTick>& list) {
  for (std::size_t k = 0; k < list.size(); ++k) SK_TRY(b.id(m[k], list[k].first));
  return {};
}

Status id_list(const Bounds& b, const Name& m, const std::vector<EntityId>& list) {
  for (std::size_t k = 0; k < list.size(); ++k) SK_TRY(b.id(m[k], list[k]));
  return {};
}

// A count that each unit of the table raises by one a tick at most.
std::int64_t most_a_tick(const Bounds& b) {
  return std::int64_t{b.battle().tick} * b.battle().ents.len();
}

Status check_groups(const Bounds& b, const EvoBoard& evo) {
  // A group is given out as a unit is made.
  SK_TRY(b.within("evo.next_group", evo.next_group, 0, b.battle().ents.creation_counter));
  std::vector<EntityId> units;
  for (std::size_t k = 0; k < evo.members.size(); ++k) {
    const auto& [unit, group] = evo.members[k];
    SK_TRY(b.id(at("evo.members", k), unit));
    // Groups are numbered as they are given out.
    if (group > evo.next_group)
      return refuse(at("evo.members", k), "names the group " + str(group) +
                                              ", past the last one given out (" +
                                              str(evo.next_group) + ")");
    units.push_back(unit);
  }
  // A duplicating unit belongs to one group.
  SK_TRY(b.distinct("evo.members", units));
  for (std::size_t k = 0; k < evo.hits.size(); ++k) {
    const auto& [group, fired] = evo.hits[k];
    // Counted for a member's group; every attack of the group adds one.
    if (group > evo.next_group)
      return refuse(at("evo.hits", k), "names the group " + str(group) +
                                           ", past the last one given out (" + str(evo.next_group) +
                                           ")");
    // A member attacks once a tick at most, and no more units stand than the table has slots.
    SK_TRY(b.within(at("evo.hits", k), fired, 0, most_a_tick(b)));
  }
  units.clear();
  for (std::size_t k = 0; k < evo.armies.size(); ++k) {
    const Name m = at("evo.armies", k);
    SK_TRY(run_unit(b, m.dot("id"), evo.armies[k].id, "army"));
    units.push_back(evo.armies[k].id);
  }
  // A soldier is listed once, when its army is put down.
  return b.distinct("evo.armies", units);
}

Status check_units(const Bounds& b, const EvoBoard& evo) {
  for (std::size_t k = 0; k < evo.snipers.size(); ++k) {
    SK_TRY(b.id(at("evo.snipers", k), std::get<0>(evo.snipers[k])));
    SK_TRY(b.id(at("evo.snipers", k), std::get<2>(evo.snipers[k])));
  }
  for (std::size_t k = 0; k < evo.spears.size(); ++k)
    SK_TRY(b.id(at("evo.spears", k), evo.spears[k].first));
  for (std::size_t k = 0; k < evo.rams.size(); ++k) {
    const RamState& r = evo.rams[k];
    const Name m = at("evo.rams", k);
    SK_TRY(run_unit(b, m.dot("id"), r.id, "ram"));
    SK_TRY(b.ahead(m.dot("armed_at"), r.armed_at));
    SK_TRY(b.ids(m.dot("struck"), r.struck));
  }
  for (std::size_t k = 0; k < evo.rages.size(); ++k) {
    SK_TRY(b.id(at("evo.rages", k), evo.rages[k].first));
    // A hit of the unit's is added to the count: no more a tick than the table has units.
    SK_TRY(b.within(at("evo.rages", k), evo.rages[k].second, 0, most_a_tick(b)));
  }
  for (const auto& [name, list] : {std::pair{"evo.stages", &evo.stages},
                                   {"evo.souls", &evo.souls},
                                   {"evo.witch_waves", &evo.witch_waves},
                                   {"evo.freed", &evo.freed},
                                   {"evo.spawn_gates", &evo.spawn_gates}})
    SK_TRY(unit_ticks(b, name, *list));
  // A stage entry is stamped with the tick its unit last swung, or was made.
  for (std::size_t k = 0; k < evo.stages.size(); ++k)
    SK_TRY(b.past(at("evo.stages", k), evo.stages[k].second));
  SK_TRY(unit_ticks(b, "evo.volleys", evo.volleys));
  // A hit of the unit's adds one to its volley count, as to a rage count.
  for (std::size_t k = 0; k < evo.volleys.size(); ++k)
    SK_TRY(b.within(at("evo.volleys", k), evo.volleys[k].second, 0, most_a_tick(b)));
  for (std::size_t k = 0; k < evo.winds.size(); ++k) {
    const WindState& w = evo.winds[k];
    const Name m = at("evo.winds", k);
    SK_TRY(run_unit(b, m.dot("id"), w.id, "wind"));
    SK_TRY(b.row(m.dot("card"), w.card));
    SK_TRY(b.point(m.dot("at"), w.at));
    SK_TRY(b.countdown(m.dot("life_ms"), w.life_ms));
    SK_TRY(b.timer(m.dot("next_ms"), w.next_ms));
    if (w.stay_ms) SK_TRY(b.countdown(m.dot("stay_ms"), *w.stay_ms));
  }
  SK_TRY(id_list(b, "evo.attack_areas", evo.attack_areas));
  for (std::size_t k = 0; k < evo.uppercut_counts.size(); ++k)
    SK_TRY(b.id(at("evo.uppercut_counts", k), evo.uppercut_counts[k].first));
  for (std::size_t k = 0; k < evo.uppercuts.size(); ++k) {
    const UppercutRun& r = evo.uppercuts[k];
    const Name m = at("evo.uppercuts", k);
    SK_TRY(b.id(m.dot("id"), r.id));
    SK_TRY(b.ahead(m.dot("mark"), r.mark));
    SK_TRY(b.timer(m.dot("push"), r.push));
    SK_TRY(b.ahead(m.dot("root_from"), r.root_from));
    SK_TRY(b.ahead(m.dot("root_until"), r.root_until));
    SK_TRY(b.point(m.dot("pin"), r.pin));
  }
  SK_TRY(id_list(b, "evo.barrel_drops", evo.barrel_drops));
  SK_TRY(id_list(b, "evo.first_hits", evo.first_hits));
  for (std::size_t k = 0; k < evo.snipe_last.size(); ++k) {
    SK_TRY(b.id(at("evo.snipe_last", k), evo.snipe_last[k].first));
    SK_TRY(b.id(at("evo.snipe_last", k), evo.snipe_last[k].second));
  }
  return {};
}

Status check_runs(const Bounds& b, const EvoBoard& evo) {
  for (std::size_t k = 0; k < evo.cages.size(); ++k) {
    const CageRun& r = evo.cages[k];
    const Name m = at("evo.cages", k);
    SK_TRY(b.id(m.dot("cage"), r.cage));
    SK_TRY(no_tower(b, m.dot("cage"), r.cage, "cage run"));
    SK_TRY(b.id(m.dot("captive"), r.captive));
    // A cage catches a troop, and holds it whatever it becomes.
    if (r.captive) SK_TRY(caught(b, m.dot("captive"), *r.captive, "cage"));
    SK_TRY(b.ahead(m.dot("grab"), r.grab));
    SK_TRY(b.point(m.dot("from"), r.from));
    SK_TRY(b.ahead(m.dot("free_at"), r.free_at));
  }
  for (std::size_t k = 0; k < evo.nets.size(); ++k) {
    const NetRun& r = evo.nets[k];
    const Name m = at("evo.nets", k);
    SK_TRY(run_unit(b, m.dot("id"), r.id, "net"));
    SK_TRY(b.ahead(m.dot("ready_at"), r.ready_at));
    SK_TRY(b.id(m.dot("target"), r.target));
    SK_TRY(b.ahead(m.dot("since"), r.since));
    SK_TRY(b.ahead(m.dot("throw_at"), r.throw_at));
  }
  for (std::size_t k = 0; k < evo.poisons.size(); ++k) {
    const PoisonRun& r = evo.poisons[k];
    const Name m = at("evo.poisons", k);
    SK_TRY(b.id(m.dot("target"), r.target));
    SK_TRY(b.level(m, r.card, r.level));
    // A landed dart adds one: no more a tick than the table has units.
    SK_TRY(b.within(m.dot("stacks"), r.stacks, 0, most_a_tick(b)));
    SK_TRY(b.ahead(m.dot("next_spawn"), r.next_spawn));
    SK_TRY(b.ahead(m.dot("until"), r.until));
    for (std::size_t h = 0; h < r.hits.size(); ++h) {
      const PoisonHit& p = r.hits[h];
      const Name n = m.at("hits", h);
      SK_TRY(b.ahead(n.dot("pick_at"), p.pick_at));
      SK_TRY(b.ahead(n.dot("due"), p.due));
      SK_TRY(b.amount(n.dot("damage"), p.damage));
      SK_TRY(b.point(n.dot("pos"), p.pos));
      SK_TRY(b.ids(n.dot("victims"), p.victims));
    }
  }
  for (std::size_t k = 0; k < evo.furnaces.size(); ++k) {
    const FurnaceRun& r = evo.furnaces[k];
    const Name m = at("evo.furnaces", k);
    SK_TRY(run_unit(b, m.dot("id"), r.id, "furnace"));
    SK_TRY(b.level(m, r.card, r.level));
    SK_TRY(b.point(m.dot("at"), r.at));
    SK_TRY(b.ahead(m.dot("next"), r.next));
    SK_TRY(b.ahead(m.dot("hold_until"), r.hold_until));
    // One more each tick its furnace moves.
    SK_TRY(b.per_tick(m.dot("moving"), r.moving));
    for (std::size_t l = 0; l < r.launches.size(); ++l)
      SK_TRY(b.ahead(m.at("launches", l), r.launches[l].first));
    for (std::size_t l = 0; l < r.landings.size(); ++l) {
      SK_TRY(b.ahead(m.at("landings", l), r.landings[l].first));
      SK_TRY(b.point(m.at("landings", l), r.landings[l].second));
    }
  }
  for (std::size_t k = 0; k < evo.drills.size(); ++k) {
    const Name m = at("evo.drills", k);
    SK_TRY(run_unit(b, m.dot("id"), evo.drills[k].id, "drill"));
    SK_TRY(b.ahead(m.dot("under_at"), evo.drills[k].under_at));
    SK_TRY(b.ahead(m.dot("wave_at"), evo.drills[k].wave_at));
    // Two waves a drill: the next one to come, and the one that came.
    SK_TRY(b.within(m.dot("next"), evo.drills[k].next, 0, 2));
    SK_TRY(b.within(m.dot("wave"), evo.drills[k].wave, 0, 1));
  }
  for (std::size_t k = 0; k < evo.rings.size(); ++k) {
    const RingRun& r = evo.rings[k];
    const Name m = at("evo.rings", k);
    SK_TRY(run_unit(b, m.dot("id"), r.id, "ring"));
    SK_TRY(b.level(m, r.card, r.level));
    SK_TRY(b.point(m.dot("at"), r.at));
    SK_TRY(b.ahead(m.dot("made"), r.made));
    SK_TRY(b.ids(m.dot("taken"), r.taken));
  }
  for (std::size_t k = 0; k < evo.rage_ghosts.size(); ++k) {
    const RageGhostRun& r = evo.rage_ghosts[k];
    const Name m = at("evo.rage_ghosts", k);
    SK_TRY(b.level(m, r.card, r.level));
    SK_TRY(b.point(m.dot("pos"), r.pos));
    SK_TRY(b.ahead(m.dot("made"), r.made));
    SK_TRY(run_unit(b, m.dot("ghost"), r.ghost, "rage ghost"));
    SK_TRY(b.ahead(m.dot("last_in"), r.last_in));
  }
  return {};
}

}  // namespace

Status check_evo(const Bounds& b, const EvoBoard& evo) {
  SK_TRY(check_groups(b, evo));
  SK_TRY(check_units(b, evo));
  return check_runs(b, evo);
}

}  // namespace skirmosim::state::validity

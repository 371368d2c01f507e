#include "state/validity/warps.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "state/mechanics/dismounts.hpp"
#include "state/mechanics/guards.hpp"
#include "state/mechanics/rolls.hpp"
#include "state/mechanics/tombs.hpp"
#include "state/validity/holds.hpp"
#include "state/validity/refusal.hpp"

namespace skirmosim::state::validity {

namespace {

// The farthest a dismounted mount's seat lies from its hero along either axis, in subtiles.
std::int64_t dismount_reach() {
  std::int64_t most = 0;
  for (const Vec2 o : DISMOUNT_MOUNT_OFFSET)
    most = std::max({most, std::abs(std::int64_t{o.x}), std::abs(std::int64_t{o.y})});
  return most * fixed::SUBTILE_PER_MILLITILE;
}

Status check_moves(const Bounds& b, const WarpBoard& w) {
  for (std::size_t k = 0; k < w.runs.size(); ++k) {
    const WarpRun& r = w.runs[k];
    const Name m = at("warps.runs", k);
    SK_TRY(run_unit(b, m.dot("id"), r.id, "warp"));
    SK_TRY(b.id(m.dot("target"), r.target));
    SK_TRY(b.ahead(m.dot("made"), r.made));
    // A step speeds up or slows down by the warp's pace each tick.
    SK_TRY(b.timer(m.dot("step"), r.step));
    SK_TRY(b.per_tick(m.dot("moves"), r.moves));
  }
  for (std::size_t k = 0; k < w.strikes.size(); ++k) {
    const StrikeRun& r = w.strikes[k];
    const Name m = at("warps.strikes", k);
    SK_TRY(run_unit(b, m.dot("id"), r.id, "warp strike"));
    SK_TRY(b.ahead(m.dot("until"), r.until));
    // A time ahead, held at the counter's top when the strike outlasts it.
    SK_TRY(b.ahead(m.dot("crown_from"), r.crown_from));
  }
  for (std::size_t k = 0; k < w.ramps.size(); ++k) {
    const RampRun& r = w.ramps[k];
    const Name m = at("warps.ramps", k);
    SK_TRY(run_unit(b, m.dot("id"), r.id, "ramp"));
    SK_TRY(b.countdown(m.dot("grace_ms"), r.grace_ms));
    SK_TRY(b.point(m.dot("at"), r.at));
  }
  // The Move phase marks the units of the runs it finds, and only the Status phase drops a run.
  for (std::size_t k = 0; k < w.ramps_walked.size(); ++k) {
    const EntityId id = w.ramps_walked[k];
    const Name m = at("warps.ramps_walked", k);
    SK_TRY(b.id(m, id));
    if (std::none_of(w.ramps.begin(), w.ramps.end(), [&](const RampRun& r) { return r.id == id; }))
      return refuse(m, "is the unit of no ramp run");
  }
  for (std::size_t k = 0; k < w.guards.size(); ++k) {
    const GuardRun& r = w.guards[k];
    const Name m = at("warps.guards", k);
    SK_TRY(b.level(m, r.card, r.level));
    SK_TRY(b.ahead(m.dot("made"), r.made));
    // The guard comes down a step ahead of where the hero called it, and charges on past the
    // hero to its aim, where it stands: the points between lie between the two. Both are
    // reckoned from `from`, which is held near the arena first.
    SK_TRY(b.point(m.dot("from"), r.from));
    SK_TRY(b.leads(m.dot("from"), r.from, guards::spawn_point(r), "puts its guard down at"));
    SK_TRY(b.leads(m.dot("from"), r.from,
                   guards::charge_aim(r, b.battle().calib().guard_charge_step),
                   "charges its guard to"));
    SK_TRY(run_unit(b, m.dot("guard"), r.guard, "guard run"));
    SK_TRY(b.ahead(m.dot("born"), r.born));
    // Stamped with the tick the guard arrives on.
    SK_TRY(b.plus_one(m.dot("arrived"), r.arrived));
    SK_TRY(b.past(m.dot("arrived"), r.arrived));
    SK_TRY(b.ids(m.dot("hit"), r.hit));
  }
  for (std::size_t k = 0; k < w.dismounts.size(); ++k) {
    const DismountRun& r = w.dismounts[k];
    const Name m = at("warps.dismounts", k);
    SK_TRY(b.id(m.dot("id"), r.id));
    SK_TRY(b.row(m.dot("card"), r.card));
    // The hero that pressed, rebound to its walker and hopped along.
    SK_TRY(of_form(b, m.dot("id"), r.id, r.card, "dismount"));
    SK_TRY(b.ahead(m.dot("made"), r.made));
    // Where its hero stood, or the mount's seat beside it.
    SK_TRY(b.beside(m.dot("at"), r.at, dismount_reach()));
    SK_TRY(run_unit(b, m.dot("mount"), r.mount, "dismount"));
  }
  return {};
}

Status check_warp_forms(const Bounds& b, const WarpBoard& w) {
  const Entities& e = b.battle().ents;
  for (std::size_t k = 0; k < w.magic.size(); ++k) {
    const MagicRun& r = w.magic[k];
    const Name m = at("warps.magic", k);
    SK_TRY(b.id(m.dot("id"), r.id));
    SK_TRY(b.row(m.dot("card"), r.card));
    SK_TRY(of_form(b, m.dot("id"), r.id, r.card, "magic run"));
    SK_TRY(b.ahead(m.dot("made"), r.made));
  }
  for (std::size_t k = 0; k < w.sieges.size(); ++k) {
    const SiegeRun& r = w.sieges[k];
    const Name m = at("warps.sieges", k);
    SK_TRY(b.id(m.dot("id"), r.id));
    SK_TRY(b.row(m.dot("form"), r.form));
    SK_TRY(b.ahead(m.dot("made"), r.made));
    // The hero held in the siege unit of its form, which it turns back into at the form's level.
    const auto& ability = b.battle().row(r.form).ability;
    const auto* siege = ability ? ability->effect.get_if<card::AbilityEffect::Siege>() : nullptr;
    if (!siege || !e.is_alive(r.id)) continue;
    const std::uint32_t i = r.id.index;
    if (e.card[i] != siege->def.unit)
      return refuse(m.dot("id"), "names a unit of row " + str(e.card[i]) +
                                     ", not its form's siege unit (row " + str(siege->def.unit) +
                                     ")");
    if (auto ok = b.battle().cards().check_levels(r.form, e.level[i]); !ok.ok())
      return refuse_as(m.dot("id"), ok.error());
  }
  for (std::size_t k = 0; k < w.rerolls.size(); ++k) {
    const RerollRun& r = w.rerolls[k];
    const Name m = at("warps.rerolls", k);
    SK_TRY(b.id(m.dot("id"), r.id));
    // A hero's press makes the run, and the run carries its hero along: a troop, never a
    // building that stands where it was put.
    if (e.is_alive(r.id) && e.kind[r.id.index] != EntityKind::Troop)
      return refuse(m.dot("id"), "names the unit in slot " + str(r.id.index) +
                                     ", which is no troop a run carries");
    SK_TRY(b.level(m, r.card, r.level));
    // The log it rolls is cast at the run's level.
    const auto& ability = b.battle().row(r.card).ability;
    const auto* roll = ability ? ability->effect.get_if<card::AbilityEffect::ReRoll>() : nullptr;
    if (roll) SK_TRY(b.level(m, roll->def.log, r.level));
    SK_TRY(b.ahead(m.dot("made"), r.made));
    // The hero rides its log's range from the start at most.
    const card::CardDef& log = b.battle().row(roll ? roll->def.log : r.card);
    const auto* rolling =
        log.spell ? log.spell->shape.get_if<card::SpellShape::Rolling>() : nullptr;
    const std::int64_t range = rolling ? rolling->range : 0;
    if (r.start) {
      SK_TRY(b.travel(m.dot("start"), *r.start, range));
      continue;
    }
    // A hero still rising has the rest of its rise ahead, then rides its log from where it
    // stops, as from a start.
    if (!roll || !e.is_alive(r.id)) continue;
    const std::uint32_t i = r.id.index;
    SK_TRY(b.travel_after(at("ents.pos", i), e.pos[i],
                          rise_left(b.battle(), r, roll->def, e.team[i]), range));
  }
  for (std::size_t k = 0; k < w.tethers.size(); ++k) {
    const TetherRun& r = w.tethers[k];
    const Name m = at("warps.tethers", k);
    SK_TRY(run_unit(b, m.dot("doctor"), r.doctor, "tether"));
    SK_TRY(run_unit(b, m.dot("monster"), r.monster, "tether"));
    SK_TRY(b.row(m.dot("card"), r.card));
    // The pulses scale by the doctor's own row at the run's level.
    if (e.is_alive(r.doctor)) SK_TRY(b.level(m, e.card[r.doctor.index], r.level));
    SK_TRY(b.ahead(m.dot("first"), r.first));
  }
  for (std::size_t k = 0; k < w.flags.size(); ++k) {
    const FlagRun& r = w.flags[k];
    const Name m = at("warps.flags", k);
    SK_TRY(run_unit(b, m.dot("id"), r.id, "flag"));
    SK_TRY(b.row(m.dot("form"), r.form));
    SK_TRY(b.ahead(m.dot("made"), r.made));
    // Stamped with the tick of the press.
    SK_TRY(b.plus_one(m.dot("trigger"), r.trigger));
    SK_TRY(b.past(m.dot("trigger"), r.trigger));
  }
  for (std::size_t k = 0; k < w.flag_plays.size(); ++k) {
    const auto& [team, form, played] = w.flag_plays[k];
    SK_TRY(b.row(at("warps.flag_plays", k), form));
    SK_TRY(b.past(at("warps.flag_plays", k), played));
  }
  for (std::size_t k = 0; k < w.tombs.size(); ++k) {
    const TombRun& r = w.tombs[k];
    const Name m = at("warps.tombs", k);
    SK_TRY(b.row(m.dot("form"), r.form));
    SK_TRY(b.id(m.dot("tomb"), r.tomb));
    SK_TRY(of_form(b, m.dot("tomb"), r.tomb, r.form, "tomb"));
    SK_TRY(run_unit(b, m.dot("monster"), r.monster, "tomb"));
    // A monster still in its tomb steps out once, past where it stands.
    if (b.battle().ents.is_alive(r.monster))
      SK_TRY(b.reach(at("ents.pos", r.monster.index), b.battle().ents.pos[r.monster.index],
                     TOMB_STEP_OUT));
    SK_TRY(b.ahead(m.dot("made"), r.made));
    // Stamped with the tick of the press, and the tick before the one the tomb is seen gone.
    SK_TRY(b.plus_one(m.dot("pressed"), r.pressed));
    SK_TRY(b.past(m.dot("pressed"), r.pressed));
    SK_TRY(b.plus_one(m.dot("tomb_gone"), r.tomb_gone));
    SK_TRY(b.past(m.dot("tomb_gone"), r.tomb_gone));
  }
  for (std::size_t k = 0; k < w.lanes.size(); ++k) {
    const Name m = at("warps.lanes", k);
    SK_TRY(run_unit(b, m.dot("id"), w.lanes[k].id, "lane run"));
    SK_TRY(b.ahead(m.dot("made"), w.lanes[k].made));
  }
  return {};
}

Status check_souls(const Bounds& b, const WarpBoard& w) {
  const Entities& e = b.battle().ents;
  for (std::size_t k = 0; k < w.souls.size(); ++k) {
    const SoulKing& r = w.souls[k];
    const Name m = at("warps.souls", k);
    SK_TRY(run_unit(b, m.dot("id"), r.id, "soul count"));
    // A soul a fallen unit, and no more fell than were created.
    SK_TRY(b.within(m.dot("souls"), r.souls, 0, e.creation_counter));
  }
  for (std::size_t k = 0; k < w.soul_runs.size(); ++k) {
    const SoulRun& r = w.soul_runs[k];
    const Name m = at("warps.soul_runs", k);
    SK_TRY(run_unit(b, m.dot("id"), r.id, "soul run"));
    SK_TRY(b.level(m, r.card, r.level));
    SK_TRY(b.ahead(m.dot("made"), r.made));
    SK_TRY(b.point(m.dot("at"), r.at));
    // The order is dealt once, one entry a point but the first, and read by the souls let out.
    SK_TRY(b.within(m.dot("count"), r.count, std::numeric_limits<std::int32_t>::min() + 1,
                    std::numeric_limits<std::uint8_t>::max() + 1));
    SK_TRY(b.within(m.dot("done"), r.done, 0, std::max(r.count, 1)));
    if (r.order.empty()) continue;
    const std::size_t dealt = static_cast<std::uint8_t>(std::max(r.count - 1, 1));
    if (r.order.size() != dealt)
      return refuse(m.dot("order"), "holds " + str(static_cast<std::int64_t>(r.order.size())) +
                                        " entries, not the " +
                                        str(static_cast<std::int64_t>(dealt)) + " its count deals");
    for (std::size_t o = 0; o < r.order.size(); ++o)
      if (r.order[o] >= dealt)
        return refuse(m.at("order", o), str(r.order[o]) + " is not one of the dealt points");
  }
  return {};
}

}  // namespace

Status check_warps(const Bounds& b, const WarpBoard& w) {
  SK_TRY(one_a_hero(b, "warps.runs", w.runs, by_id));
  SK_TRY(one_a_hero(b, "warps.magic", w.magic, by_id));
  SK_TRY(one_a_hero(b, "warps.sieges", w.sieges, by_id));
  SK_TRY(one_a_hero(b, "warps.rerolls", w.rerolls, by_id));
  SK_TRY(one_a_hero(b, "warps.tethers", w.tethers, [](const TetherRun& r) { return r.doctor; }));
  SK_TRY(one_a_hero(b, "warps.dismounts", w.dismounts, by_id));
  SK_TRY(one_a_hero(b, "warps.lanes", w.lanes, by_id));
  SK_TRY(check_moves(b, w));
  SK_TRY(check_warp_forms(b, w));
  return check_souls(b, w);
}

}  // namespace skirmosim::state::validity

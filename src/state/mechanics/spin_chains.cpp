// Spin chains: the seek step of the Path phase, which begins the chain and keeps the hero's
// target, and the strike step of the Projectile phase, which counts the enemies reached,
// releases the spin areas and ends the run.

#include "state/mechanics/spin_chains.hpp"

#include <algorithm>

#include "core/fault.hpp"
#include "core/tick_time.hpp"
#include "spell/cast.hpp"
#include "state/mechanics/runs.hpp"
#include "state/mechanics/step_runs.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

using runs::ability_of;
using SpinDef = card::AbilityEffect::SpinChain;

// The skip list is what moves the chain on: seek and strike pass the enemies already reached,
// while the first pick passes none.
std::optional<EntityId> spin_pick(const BattleCore& s, std::uint32_t hero, std::int32_t reach,
                                  const std::vector<EntityId>& skip) {
  return runs::nearest_troop(s, hero, reach, skip, true);
}

namespace {

// The run's target overrides whatever the hero had chosen, and an empty one clears it. The lock is
// taken off each time.
void write_target(BattleCore& s, const SpinRun& run) {
  s.ents.target[run.id.index] = run.target;
  s.ents.target_locked[run.id.index] = false;
}

// Ends the chase but not the spin: the guard and pending buffs stay, and the blows go on until
// strike has released the last one.
void stop_chaining(BattleCore& s, SpinRun& run, const SpinDef& def) {
  run.chaining = false;
  runs::clear_buff(s.ents, run.id.index, def.chain_buff.buff);
}

void seek(BattleCore& s, SpinRun& run, const SpinDef& def) {
  const std::uint32_t h = run.id.index;
  const std::uint32_t t = s.tick;
  Entities& e = s.ents;
  // Timed from the activation and given once, whether or not the chain has begun.
  if (!run.pending && t >= tick_at(run.fired, runs::whole_ticks(def.pending_delay_ms, s.calib()))) {
    run.pending = true;
    runs::hero_buff(s, h, def.pending_buff);
  }
  if (!run.began) {
    if (s.calib().spin_begin == SpinBegin::Client15535NextTick && t <= run.fired) return;
    const auto p = spin_pick(s, h, def.radius, {});
    // With no enemy in reach the run stays unbegun and tries again on the next seek.
    if (!p) return;
    // This tick is also the clock for the blows in strike, so they are timed from the first pick
    // and not from the activation.
    run.began = t;
    run.chaining = true;
    run.target = p;
    run.left = def.count;
    runs::hero_buff(s, h, def.guard_buff);
    runs::hero_buff(s, h, def.chain_buff);
    // Drops any ordinary attack in progress, so the hero meets its new target with a fresh one.
    e.attack_phase[h] = AttackPhase::Idle;
    e.attack_ms[h] = 0;
    write_target(s, run);
    return;
  }
  // Once the chase is over the hero's target is no longer written here, although the spin may
  // still be running.
  if (!run.chaining) return;
  if (!s.standing(run.target)) {
    // A target lost before it was reached is replaced without using up one of the counted enemies.
    run.target = run.left > 0 ? spin_pick(s, h, def.radius, run.reached) : std::nullopt;
    if (!run.target) {
      stop_chaining(s, run, def);
      e.target[h].reset();
      return;
    }
  }
  write_target(s, run);
}

// One run's strike step; true when the run ends.
bool strike(BattleCore& s, SpinRun& run) {
  const std::uint32_t h = run.id.index;
  const SpinDef* def = ability_of<SpinDef>(s, h);
  if (def == nullptr) return true;
  // No blow falls before the chain has begun.
  if (!run.began) return false;
  Entities& e = s.ents;
  const Calib& c = s.calib();
  if (run.target && run.chaining && s.standing(run.target)) {
    const std::uint32_t g = run.target->index;
    if (target::in_attack_range(c.add_character_range_to_radius,
                                c.attack_range_rule == AttackRangeRule::RangePlusTargetRadius,
                                e.pos[h].x, e.pos[h].y, s.row(e.card[h]).range, e.radius[h],
                                e.pos[g].x, e.pos[g].y, e.radius[g])) {
      // Listed before the next pick, so the same enemy can't be chosen twice. With a count of 3,
      // the third one reached brings left to 0, the target becomes empty and the chase stops.
      run.reached.push_back(*run.target);
      run.left = fixed::sub(run.left, 1);
      run.target = run.left > 0 ? spin_pick(s, h, def->radius, run.reached) : std::nullopt;
      e.target[h] = run.target;
      if (!run.target) stop_chaining(s, run, *def);
    }
  }
  // Must hold before the division below. The interval in ticks is raised to at least 1 as well,
  // since it is the divisor of the remainder test.
  require(def->every_ms != 0, "a spin's blow interval above 0");
  const std::uint32_t every = std::max(runs::whole_ticks(def->every_ms, c), 1u);
  const std::int32_t total = def->spin_ms / def->every_ms;
  // Zero on the tick the chain began, so a blow is due at once and then after each full interval.
  const std::uint32_t since = fixed::sub(s.tick, *run.began);
  // Only a blow ends the spin here, so one too short for a single blow runs until its hero dies.
  if (since % every != 0 || std::int64_t{run.blows} >= total) return false;
  auto blow = spell::attached_area(s.cards(), c.tick_ms, c.buff_pulse_amount, e.team[h], e.card[h],
                                   e.level[h], run.id, e.pos[h], 0);
  require(blow.ok(), "the spin's area loads with its card");
  s.spells.push_back(std::move(blow).value());
  // A 3000 ms spin with a blow every 400 ms makes 7 blows. At a 50 ms tick they fall 0, 8, 16 and
  // so on up to 48 ticks after the start, and the one at 48 ends the run.
  run.blows = fixed::add(run.blows, 1u);
  if (std::int64_t{run.blows} < total) return false;
  runs::clear_buff(e, h, def->pending_buff.buff);
  runs::clear_buff(e, h, def->guard_buff.buff);
  // The last blow can fall while the hero is still chasing, so the chain buff is cleared here too.
  runs::clear_buff(e, h, def->chain_buff.buff);
  e.target[h].reset();
  e.target_locked[h] = false;
  e.attack_phase[h] = AttackPhase::Idle;
  e.attack_ms[h] = 0;
  // Under a waiting rule the hero rests before it aims again: 500 ms at a 50 ms tick gives 10 + 1
  // = 11 ticks.
  if (c.post_kill_wait != PostKillWait::None)
    e.retarget_wait[h] = fixed::narrow<std::int16_t>(
        fixed::add<std::int64_t>(runs::whole_ticks(def->rest_ms, c), 1));
  return true;
}

}  // namespace

void spin_seek(BattleCore& s, std::vector<SpinRun>& spins) {
  if (spins.empty()) return;
  // Dead heroes go first, since seek writes to the hero's slot without checking it.
  std::erase_if(spins, [&](const SpinRun& r) { return !s.ents.is_alive(r.id); });
  for (SpinRun& run : spins)
    if (const SpinDef* def = ability_of<SpinDef>(s, run.id.index)) seek(s, run, *def);
}

void detail::spin_runs(BattleCore& s, std::vector<SpinRun>& spins) {
  if (spins.empty()) return;
  std::erase_if(spins, [&](const SpinRun& r) { return !s.ents.is_alive(r.id); });
  // Every run strikes before any is removed, with the results kept by position, so the list
  // doesn't change while a finished spin is matched against the hero's other runs.
  FlagColumn& over = s.scratch.chain_over;
  over.assign(spins.size(), false);
  for (std::size_t k = 0; k < spins.size(); ++k) over[k] = strike(s, spins[k]);
  // A finished spin takes every other run of its hero with it.
  for (std::size_t k = 0; k < spins.size(); ++k)
    for (std::size_t j = 0; j < spins.size() && !over[k]; ++j)
      if (over[j] && spins[j].id == spins[k].id) over[k] = true;
  // The flags are read in step with the list, which relies on step_runs visiting each run once
  // from front to back.
  std::size_t next = 0;
  step_runs(spins, [&](const SpinRun&) { return !over[next++]; });
}

}  // namespace skirmosim::state

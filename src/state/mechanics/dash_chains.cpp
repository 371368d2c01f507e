// Dash chains: the pick of the next enemy and the once-a-tick step of every chain. The dash
// itself and its landing belong to the 16402 path step.

#include "state/mechanics/dash_chains.hpp"

#include <algorithm>
#include <limits>
#include <tuple>

#include "core/tick_time.hpp"
#include "state/mechanics/runs.hpp"
#include "state/mechanics/step_runs.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

using runs::ability_of;
using DashChainDef = card::AbilityEffect::DashChain;

// A plain scan over all entities rather than a spatial query. Besides flyers it passes over troops
// that are jumping, hooked or tunnelling, and those in skip.
std::optional<EntityId> runs::nearest_troop(const BattleCore& s, std::uint32_t hero,
                                            std::int32_t reach, const std::vector<EntityId>& skip,
                                            bool visible_only) {
  const Entities& e = s.ents;
  const Calib& c = s.calib();
  const Vec2 at = e.pos.at(hero);
  // Measured from centre to centre, without the troop's radius, and a troop exactly at reach still
  // counts.
  const std::int64_t r2 = fixed::mul<std::int64_t>(reach, reach);
  std::optional<std::tuple<std::int64_t, std::uint32_t, std::uint32_t>> best;
  for (std::uint32_t i = 0; i < e.len(); ++i) {
    if (!e.alive[i] || e.hp[i] <= 0 || e.team[i] == e.team[hero]) continue;
    if (e.kind[i] != EntityKind::Troop || e.in_air(i) || e.jumping[i]) continue;
    if (e.hooked_by[i] || e.tunnel_dest[i] || runs::listed(skip, e.id_of(i))) continue;
    const std::int64_t d2 = at.dist2(e.pos[i]);
    if (d2 > r2) continue;
    if (visible_only && target::invisible_at(c.tick_ms, c.invisibility, s.cards(), e, s.tick, i))
      continue;
    // At equal distance the older troop wins, then the lower index, which keeps the pick
    // deterministic.
    const auto key = std::make_tuple(d2, e.creation_seq[i], i);
    if (!best || key < *best) best = key;
  }
  if (!best) return std::nullopt;
  return e.id_of(std::get<2>(*best));
}

std::optional<EntityId> chain_pick(const BattleCore& s, std::uint32_t hero, std::int32_t reach,
                                   const std::vector<EntityId>& skip) {
  // Visibility is not asked for, so a chain can pick an invisible troop.
  return runs::nearest_troop(s, hero, reach, skip, false);
}

namespace {

// The Landed rule: a pause of two ticks, then the next pick or the end of the chain.
bool landed_step(BattleCore& s, ChainRun& run, const DashChainDef& def, std::uint32_t hero) {
  // A landing marked at tick 10 waits through 10 and 11 and decides at 12. The chain then ends if
  // no dash is left or if no unstruck troop is within second_range.
  if (s.tick < tick_at(run.mark, 2u)) return false;
  if (run.left > 0)
    if (const auto p = chain_pick(s, hero, def.second_range, run.hit)) {
      run.phase = ChainPhase::Poise;
      run.mark = s.tick;
      run.target = p;
      return false;
    }
  return true;
}

// One run's step; true when the chain ends.
bool chain_step(BattleCore& s, ChainRun& run) {
  const std::uint32_t h = run.id.index;
  const DashChainDef* def = ability_of<DashChainDef>(s, h);
  // The card is looked up anew each tick, so a hero whose card no longer carries the ability ends
  // its chain here.
  if (def == nullptr) return true;
  const Entities& e = s.ents;
  const std::uint32_t t = s.tick;
  switch (run.phase) {
    case ChainPhase::Seek:
      // In this mode the hero's own target decides: the chain waits until that enemy comes within
      // radius, measured to its edge, and then dashes without an Aim tick. The other mode picks
      // for itself and goes through Aim. Neither gives up while nothing is in range.
      if (s.calib().dash_chain_pending == DashChainPending::ClientRunToCurrentTarget) {
        const std::optional<EntityId>& aim = e.target[h];
        if (!s.standing(aim) || e.team[aim->index] == e.team[h]) return false;
        const std::int64_t reach = fixed::add<std::int64_t>(def->radius, e.radius[aim->index]);
        if (e.pos[h].dist2(e.pos[aim->index]) > fixed::mul(reach, reach)) return false;
        run.phase = ChainPhase::Dash;
        run.mark = t;
        run.target = aim;
      } else if (const auto p = chain_pick(s, h, def->radius, run.hit)) {
        run.phase = ChainPhase::Aim;
        run.mark = t;
        run.target = p;
      }
      return false;
    case ChainPhase::Aim:
    case ChainPhase::Poise:
      // Aim and Poise last one tick: marked at tick 10, the dash starts at 11.
      if (t > run.mark) {
        run.phase = ChainPhase::Dash;
        run.mark = t;
      }
      return false;
    case ChainPhase::Dash:
      if (s.standing(run.target)) return false;
      // The target was lost mid-dash: the run lands a tick back, without a hit.
      run.phase = ChainPhase::Landed;
      // Lost at tick 10, the run is marked 9, so the call below still waits and the decision comes
      // at 11, one tick sooner than after a landing marked at 10. The test for 0 guards the
      // unsigned subtraction.
      run.mark = t == 0 ? 0 : t - 1;
      return landed_step(s, run, *def, h);
    case ChainPhase::Landed:
      return landed_step(s, run, *def, h);
  }
  return false;
}

}  // namespace

void chain_pass(BattleCore& s, std::vector<ChainRun>& chains, std::vector<HeroUnit>& heroes) {
  std::vector<EntityId>& ended = s.scratch.chain_ended;
  // Cleared before the early return, so the last tick's ids do not linger when no chain is left.
  ended.clear();
  if (chains.empty()) return;
  const Calib& c = s.calib();
  // Chains of dead heroes go without entering the ended list, so they set off neither the target
  // reset nor the cooldown below.
  std::erase_if(chains, [&](const ChainRun& r) { return !s.ents.is_alive(r.id); });
  FlagColumn& over = s.scratch.chain_over;
  over.assign(chains.size(), false);
  // All chains step before any is removed, because the flags are matched to the runs by position
  // until step_runs.
  for (std::size_t k = 0; k < chains.size(); ++k) over[k] = chain_step(s, chains[k]);
  // A running chain's target replaces the hero's own on each tick, and becomes none once it no
  // longer stands.
  for (std::size_t k = 0; k < chains.size(); ++k)
    if (!over[k] && chains[k].target)
      s.ents.target[chains[k].id.index] =
          s.standing(chains[k].target) ? chains[k].target : std::nullopt;
  // From the first aim or dash the immunity has no end in sight; when the chain ends it is cut to
  // the card's immune_ms, counted from now. A chain that ends while still seeking clears it.
  if (c.dash_chain_immunity == DashChainImmunity::Client15535WholeChain)
    for (std::size_t k = 0; k < chains.size(); ++k) {
      const ChainRun& r = chains[k];
      std::uint32_t& until = s.ents.dash_immune_until[r.id.index];
      if (r.phase == ChainPhase::Seek) {
        if (over[k]) until = 0;
      } else if (!over[k]) {
        until = std::numeric_limits<std::uint32_t>::max();
      } else {
        const DashChainDef* def = ability_of<DashChainDef>(s, r.id.index);
        const std::int32_t ms = def && def->immune_ms ? *def->immune_ms : 0;
        until = tick_at(s.tick, runs::whole_ticks(ms, c));
      }
    }
  for (std::size_t k = 0; k < chains.size(); ++k)
    if (over[k]) ended.push_back(chains[k].id);
  std::size_t next = 0;
  // The counter pairs each run with its flag, so the predicate must be called exactly once per
  // run, in list order.
  step_runs(chains, [&](const ChainRun&) { return !over[next++]; });
  for (const EntityId& id : ended) {
    if (!s.ents.is_alive(id)) continue;
    const std::uint32_t h = id.index;
    if (c.dash_chain_end == DashChainEnd::ClientNoTargetTwoTicks) {
      s.ents.target[h].reset();
      s.ents.target_locked[h] = false;
      if (c.post_kill_wait != PostKillWait::None) s.ents.retarget_wait[h] = 2;
    }
    if (c.dash_chain_attack_cycle == DashChainAttackCycle::ClientRestartFromLoad) {
      s.ents.attack_phase[h] = AttackPhase::Idle;
      s.ents.attack_ms[h] = 0;
      s.ents.attack_load_ms[h] = std::max(s.row(s.ents.card[h]).load_time_ms, 0);
    }
  }
  if (c.dash_chain_cooldown_ms && !ended.empty()) {
    // The cooldown is at least one tick: 800 ms at 50 ms ticks gives 16, so a chain ended at tick
    // 100 recharges at 116.
    const std::uint32_t every = std::max(*c.dash_chain_cooldown_ms / c.tick_ms, std::int32_t{1});
    const std::uint32_t due = tick_at(s.tick, every);
    for (const EntityId& id : ended) {
      const auto h =
          std::find_if(heroes.begin(), heroes.end(), [&](const HeroUnit& u) { return u.id == id; });
      if (h != heroes.end()) h->recharge_at = due;
    }
  }
}

}  // namespace skirmosim::state

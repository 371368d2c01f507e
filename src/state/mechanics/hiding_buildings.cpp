// Hiding buildings: under ground while no enemy is near, up while one is, and down again once the
// hide delay has run out.

#include "state/mechanics/hiding_buildings.hpp"

#include "core/fixed.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/target_context.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

namespace {

// The value the Up countdown is set back to.
std::int32_t hide_delay(const Calib& c, const card::HideDef& h) {
  // Both of these laws take the row's own hide time; otherwise the wait is a count of ticks, at
  // least one, turned into milliseconds.
  if (c.hide_rise_law == RiseLaw::EngineRisingPhase ||
      c.hide_delay_meaning == HideDelayMeaning::TimeSinceLastShot)
    return h.hide_time_ms;
  return fixed::mul(std::max(c.post_kill_wait_ticks, 1), c.tick_ms);
}

}  // namespace

void hide_pass(BattleCore& s, std::vector<RingRun>& rings, std::vector<std::uint32_t>& candidates) {
  if (!any_live(s, trait::HIDE)) return;
  const Calib& c = s.config.calib;
  const bool client = c.hide_rise_law == RiseLaw::Client16402SurfaceAttacking;
  const target::TargetCtx ctx = target::context_of(s);
  auto& changes = s.scratch.hide_changes;
  changes.clear();
  // Every decision is taken against the state at the start of the pass.
  for (std::uint32_t b = 0; b < s.ents.len(); ++b) {
    if (!s.ents.alive[b] || s.ents.deploy_ms[b] > 0 || s.ents.kind[b] != EntityKind::Building)
      continue;
    const card::CardDef& def = s.row(s.ents.card[b]);
    if (!def.hide) continue;
    const std::int32_t delay = hide_delay(c, *def.hide);
    // What is left of the state's countdown after this tick, for Rising and Up alike.
    const std::int32_t t = fixed::sub(s.ents.hide_ms[b], c.tick_ms);
    switch (s.ents.hide[b]) {
      case HideState::Hidden:
        if (target::enemy_in_wake_range(ctx, b, candidates))
          changes.emplace_back(b, HideState::Rising, client ? 0 : def.hide->up_time_ms);
        break;
      case HideState::Rising:
        // An up time of 100 ms with 50 ms ticks is stepped as 100, 50, then Up; the client law
        // goes Up on the pass after the wake.
        if (t <= 0 || client)
          changes.emplace_back(b, HideState::Up, delay);
        else
          changes.emplace_back(b, HideState::Rising, t);
        break;
      case HideState::Up: {
        if (c.hide_delay_meaning == HideDelayMeaning::TimeSinceLastShot) {
          // Only a negative value hides, so a countdown that lands exactly on 0 leaves the
          // building up for one more pass. The target is not asked here.
          changes.emplace_back(b, t < 0 ? HideState::Hidden : HideState::Up, t < 0 ? 0 : t);
          break;
        }
        const auto& tg = s.ents.target[b];
        // The client law counts a target that still holds its slot as live even at zero hitpoints.
        const bool live = tg && s.ents.is_alive(*tg) && (client || s.ents.hp[tg->index] > 0);
        if (live) {
          // A live target refills the whole countdown on every pass.
          changes.emplace_back(b, HideState::Up, delay);
        } else if (t > 0) {
          changes.emplace_back(b, HideState::Up, t);
        } else if (client && target::enemy_in_wake_range(ctx, b, candidates)) {
          // The countdown stays spent, so the wake test decides again on each following pass
          // without a target.
          changes.emplace_back(b, HideState::Up, 0);
        } else {
          changes.emplace_back(b, HideState::Hidden, 0);
        }
        break;
      }
    }
  }
  for (const auto& [b, state, ms] : changes) {
    const card::CardDef& def = s.row(s.ents.card[b]);
    // Compared with the state before the write below: a ring is armed on the step into Hidden, and
    // not again while the building stays hidden.
    if (state == HideState::Hidden && s.ents.hide[b] != HideState::Hidden && def.evo &&
        def.evo->ring)
      rings.push_back(RingRun{s.ents.id_of(b),
                              s.ents.team[b],
                              s.ents.card[b],
                              s.ents.level[b],
                              s.ents.pos[b],
                              s.tick,
                              {}});
    s.ents.hide[b] = state;
    s.ents.hide_ms[b] = ms;
  }
  changes.clear();
}

}  // namespace skirmosim::state

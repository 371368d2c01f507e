// Warps back and decoy warps: the hero jumps back along its lane after a delay; a decoy warp also
// times the hero's buff and power window and the decoy it leaves behind.

#include "state/mechanics/warps_back.hpp"

#include <algorithm>
#include <limits>

#include "state/mechanics/run_time.hpp"
#include "state/phases/effects.hpp"

namespace skirmosim::state {

using card::AbilityEffect;

namespace {

// The jump of a magic run's ability: (delay, distance), or none for another kind.
std::optional<std::pair<std::int32_t, std::int32_t>> warp_of(const card::CardDef& d) {
  if (!d.ability) return std::nullopt;
  if (const auto* w = d.ability->effect.get_if<AbilityEffect::WarpBack>())
    return std::make_pair(w->def.warp_delay_ms, w->def.warp_y);
  if (const auto* w = d.ability->effect.get_if<AbilityEffect::DecoyWarp>())
    return std::make_pair(w->def.warp_delay_ms, w->def.warp_y);
  return std::nullopt;
}

}  // namespace

// Called by magic_runs every tick of a decoy warp's run. Each event is matched by equality with
// its due tick, so a skipped call would lose it. The buff and the power window need the hero
// alive; the decoy's part below goes on after the hero's death.
void decoy_warp_step(BattleCore& s, const MagicRun& r, const card::DecoyWarpDef& d) {
  const Calib& c = s.calib();
  if (s.ents.is_alive(r.id)) {
    const std::uint32_t h = r.id.index;
    if (s.tick == runs::at(r.made, runs::ticks(c, d.buff_delay_ms))) {
      BuffHit b;
      b.target = r.id;
      b.buff = d.buff.buff;
      b.time_ms = d.buff.time_ms;
      land_buff(s.ents, s.cards(), c, h, b);
    }
    // Closes the power window: a strong attack still selected is put back to 0. If the hero
    // already released it, release_hit has done the same and nothing changes here.
    if (s.tick == runs::at(r.made, runs::ticks(c, d.power_ms)) && s.ents.attack_seq[h] == 1)
      s.ents.attack_seq[h] = 0;
  }
  const bool stay = s.tick == runs::at(r.made, 1);
  const bool dies = s.tick == runs::at(r.made, runs::ticks(c, d.decoy_life_ms));
  if (!stay && !dies) return;
  // The run holds no id for its decoy, so it is found by card, team and a spawn tick equal to the
  // run's own. Creating the decoy in another tick than the run would leave it unmatched.
  for (std::uint32_t i = 0; i < s.ents.len(); ++i) {
    if (!s.ents.alive[i] || s.ents.card[i] != d.decoy || s.ents.team[i] != r.team ||
        s.ents.spawn_tick[i] != r.made)
      continue;
    if (stay) {
      BuffHit b;
      b.target = s.ents.id_of(i);
      b.buff = d.stay;
      b.time_ms = d.decoy_life_ms;
      land_buff(s.ents, s.cards(), c, i, b);
    }
    if (dies) {
      // Enough to take hitpoints and shield, and never a hit of nothing.
      const std::int64_t all =
          std::int64_t{std::max(s.ents.hp[i], 0)} + std::max(s.ents.shield[i], 0);
      // Summed in 64 bits, as two large 32-bit values could overflow: 300 hitpoints and a shield
      // of 50 give 350, and neither gives 1.
      const auto amount = static_cast<std::int32_t>(
          std::clamp<std::int64_t>(all, 1, std::numeric_limits<std::int32_t>::max()));
      s.dmg.hits.push_back(Hit{s.ents.id_of(i), amount, false, true});
    }
  }
}

void magic_runs(BattleCore& s, WarpBoard& warps) {
  const Calib& c = s.calib();
  std::erase_if(warps.magic, [&](const MagicRun& r) {
    const card::CardDef& d = s.row(r.card);
    if (!d.ability) return true;
    // A plain warp back has no step here. Its run must survive the due tick itself, because
    // magic_pass jumps only when the tick equals it; hence the strict comparison.
    if (const auto* w = d.ability->effect.get_if<AbilityEffect::WarpBack>())
      return s.tick > runs::at(r.made, runs::ticks(c, w->def.warp_delay_ms));
    const auto* dw = d.ability->effect.get_if<AbilityEffect::DecoyWarp>();
    if (!dw) return true;
    decoy_warp_step(s, r, dw->def);
    const std::uint32_t last =
        std::max({runs::ticks(c, dw->def.power_ms), runs::ticks(c, dw->def.decoy_life_ms),
                  runs::ticks(c, dw->def.warp_delay_ms)});
    return s.tick > runs::at(r.made, last);
  });
}

// Jumps each living hero whose delay ends in exactly this tick. The runs stay listed, as
// magic_runs is what removes them.
void magic_pass(BattleCore& s, WarpBoard& warps) {
  const Calib& c = s.calib();
  bool moved = false;
  for (const MagicRun& r : warps.magic) {
    const auto w = warp_of(s.row(r.card));
    if (!w || !s.ents.is_alive(r.id) || s.tick != runs::at(r.made, runs::ticks(c, w->first)))
      continue;
    const std::uint32_t i = r.id.index;
    const std::int32_t dy = fixed::mul(fixed::mul(runs::forward(r.team), w->second), 18);
    s.ents.pos[i] =
        s.scheduled_point(r.team, s.ents.pos[i].x, fixed::add(s.ents.pos[i].y, dy),
                          card::SpawnOffset{card::offset::Relative{0, 0}}, s.ents.flying[i]);
    // The target, lock and route were found from the old place; kept, they would steer the hero by
    // a path it is no longer on.
    s.ents.target[i].reset();
    s.ents.target_locked[i] = false;
    s.ents.route[i].clear();
    s.ents.route_goal[i].reset();
    s.ents.seg_dir[i] = Vec2{};
    moved = true;
  }
  // One rebuild serves all jumps, and the guard and dismount passes that follow query the hash.
  if (moved) s.spatial.rebuild(s.ents);
}

}  // namespace skirmosim::state

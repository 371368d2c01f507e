// Warp strikes and tethers: the choice of the warp's target, the warp's step of each tick, and the
// pulses a tether sends along the line between the hero and its monster. The warp's flight and
// arrival belong to the 16402 path step.

#include "state/mechanics/warp_strikes.hpp"

#include <algorithm>
#include <tuple>

#include "core/fault.hpp"
#include "core/tick_time.hpp"
#include "state/mechanics/runs.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

using runs::ability_of;
using WarpAbility = card::AbilityEffect::Warp;
using TetherAbility = card::AbilityEffect::Tether;

// The first step of every warp, in millitiles.
inline constexpr std::int32_t WARP_FIRST_STEP = 343;

std::optional<EntityId> warp_pick(const BattleCore& s, std::uint32_t hero) {
  const Entities& e = s.ents;
  const Calib& c = s.calib();
  const Vec2 at = e.pos.at(hero);
  // Weakness is judged by max_hp, not by the hit points left. Distance is negated so that the
  // farthest has the smallest key, and creation order and slot settle the rest. Unlike throw_pick,
  // this sets no radius and takes flyers too.
  std::optional<std::tuple<std::int32_t, std::int64_t, std::uint32_t, std::uint32_t>> best;
  for (std::uint32_t i = 0; i < e.len(); ++i) {
    if (!e.alive[i] || e.hp[i] <= 0 || e.team[i] == e.team[hero]) continue;
    if (e.kind[i] != EntityKind::Troop || e.jumping[i] || e.tunnel_dest[i] || e.attached(i))
      continue;
    if (target::invisible_at(c.tick_ms, c.invisibility, s.cards(), e, s.tick, i)) continue;
    // The weakest first; among equals the farthest.
    const auto key = std::make_tuple(e.max_hp[i], -at.dist2(e.pos[i]), e.creation_seq[i], i);
    if (!best || key < *best) best = key;
  }
  if (!best) return std::nullopt;
  return e.id_of(std::get<3>(*best));
}

void warp_pass(BattleCore& s, WarpBoard& warps) {
  auto& list = warps.runs;
  if (list.empty()) return;
  // Arrival is tested before the target's life, so only a warp cut short by its target's death
  // clears the hero's target.
  std::erase_if(list, [&](const WarpRun& w) {
    if (!s.ents.is_alive(w.id) || w.arrived) return true;
    if (s.ents.is_alive(w.target)) return false;
    s.ents.target[w.id.index].reset();
    return true;
  });
  for (WarpRun& w : list) {
    const std::uint32_t h = w.id.index;
    const WarpAbility* warp = ability_of<WarpAbility>(s, h);
    if (warp == nullptr) continue;
    // The tick that made the warp stands still; the first step comes on the next one.
    if (s.tick <= w.made) {
      w.step = 0;
    } else if (w.moves == 0) {
      w.step = WARP_FIRST_STEP;
      // A count above zero is what sends later ticks to the speed change below instead of
      // repeating the first step.
      w.moves = 1;
      if (s.calib().warp_hiding == WarpHiding::Client15535FirstStep)
        runs::hero_buff(s, h, warp->def.strike);
    } else {
      // The step climbs to the speed and then swings around it instead of settling. With speed 500
      // and accel 100 the steps are 343, 443, 543, 443, 543.
      w.step = w.step < warp->def.speed ? fixed::add(w.step, warp->def.accel)
                                        : fixed::sub(w.step, warp->def.accel);
      w.moves = fixed::add(w.moves, 1u);
    }
  }
}

namespace {

// The squared distance from point v to the segment from p to q.
std::int64_t to_segment2(Vec2 p, Vec2 q, Vec2 v) {
  // The point is projected onto the segment and Pythagoras gives the rest. For p (0,0), q (10,0)
  // and v (4,3), dot is 40 and len2 is 100, so shade is 16 and the result 25 - 16 = 9.
  const Vec2 d = q.sub(p);
  const Vec2 w = v.sub(p);
  const std::int64_t len2 = d.len2();
  const std::int64_t dot =
      fixed::add(fixed::mul<std::int64_t>(w.x, d.x), fixed::mul<std::int64_t>(w.y, d.y));
  // A point behind p is measured to p, and one past q to q. The test for zero length also keeps
  // the division below from dividing by zero when both ends coincide.
  if (len2 == 0 || dot <= 0) return w.len2();
  if (dot >= len2) return v.dist2(q);
  // The square of dot can outgrow 64 bits, hence the wider type. The truncated quotient rounds the
  // distance up to a whole number, which does not change a comparison with a whole squared reach.
  const __int128 shade = static_cast<__int128>(dot) * dot / len2;
  return fixed::sub(w.len2(), static_cast<std::int64_t>(shade));
}

// The row is checked against the table before it is read. tether_pulses erases every run that gets
// null here, so its loop may dereference the result.
const TetherAbility* tether_of(const BattleCore& s, std::uint16_t card) {
  if (card >= s.cards().rows.size()) return nullptr;
  const auto& ability = s.row(card).ability;
  return ability ? ability->effect.get_if<TetherAbility>() : nullptr;
}

}  // namespace

void tether_pulses(BattleCore& s, WarpBoard& warps) {
  auto& list = warps.tethers;
  if (list.empty()) return;
  const Calib& c = s.calib();
  std::erase_if(list, [&](const TetherRun& r) {
    const TetherAbility* tether = tether_of(s, r.card);
    if (!s.ents.is_alive(r.doctor) || !s.ents.is_alive(r.monster) || tether == nullptr) return true;
    // The end is exclusive: a tether first due at 100 that lasts 30 ticks is gone at 130, before a
    // pulse could fall on that tick.
    return s.tick >= tick_at(r.first, runs::whole_ticks(tether->def.duration_ms, c));
  });
  for (const TetherRun& r : list) {
    const card::TetherDef& def = tether_of(s, r.card)->def;
    // An interval shorter than a tick becomes one tick, since the remainder below cannot be taken
    // by zero.
    const std::uint32_t every = std::max(runs::whole_ticks(def.every_ms, c), 1u);
    // The early test comes first because the unsigned difference would wrap before the first
    // pulse. With first at 100 and every at 10, pulses fall on 100, 110 and 120.
    if (s.tick < r.first || (s.tick - r.first) % every != 0) continue;
    const std::uint32_t doc = r.doctor.index;
    const Vec2 p = s.ents.pos[doc];
    const Vec2 q = s.ents.pos[r.monster.index];
    const auto mult = s.cards().level_multiplier(s.ents.card[doc], r.level);
    require(mult.ok(), "the Doctor's level is validated at try_new");
    for (std::uint32_t i = 0; i < s.ents.len(); ++i) {
      if (!s.ents.alive[i] || s.ents.team[i] == s.ents.team[doc] || s.ents.hp[i] <= 0) continue;
      // The width counts to each side of the line, and the unit's radius is added, so touching the
      // body is enough.
      const std::int64_t reach = fixed::add<std::int64_t>(s.ents.radius[i], def.width);
      if (to_segment2(p, q, s.ents.pos[i]) > fixed::mul(reach, reach)) continue;
      const std::int32_t base = is_crown_tower(s.ents.kind[i]) ? def.crown_damage : def.damage;
      const std::int64_t amount = fixed::mul<std::int64_t>(base, mult.value()) / 100;
      // Hits are only queued and hit points stay as they are, so two tethers that cross a unit on
      // one tick both strike it.
      s.dmg.hits.push_back({s.ents.id_of(i), fixed::narrow<std::int32_t>(amount), false, false});
    }
  }
}

}  // namespace skirmosim::state

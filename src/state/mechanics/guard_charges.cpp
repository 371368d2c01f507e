// A bound guard waits, then charges in a straight line past its hero, hitting and pushing the
// enemy ground troops it passes, and is let go to fight once it has arrived.

#include "state/mechanics/guard_charges.hpp"

#include <algorithm>
#include <cstdlib>

#include "core/fault.hpp"
#include "core/fixed.hpp"
#include "core/tick_time.hpp"
#include "movement/move16402.hpp"
#include "state/mechanics/guards.hpp"
#include "state/mechanics/runs.hpp"
#include "state/mechanics/step_runs.hpp"

namespace skirmosim::state {

namespace {

using fixed::SUBTILE_PER_MILLITILE;

// One step of 7164 toward the aim, onto it when nearer; true on arrival.
bool rescaled_step(Vec2& p, Vec2 aim) {
  const Vec2 d = aim.sub(p);
  const std::int64_t n = d.len2();
  const std::int64_t len = n < 4 ? 0 : fixed::isqrt(n);
  // Also keeps the division below from a zero length. A step toward (30000, 40000) has length
  // 50000 and moves (4298, 5731), each part cut toward zero.
  if (len < 7165) {
    p = aim;
  } else {
    p = p.add(Vec2{fixed::narrow<std::int32_t>(std::int64_t{d.x} * 7164 / len),
                   fixed::narrow<std::int32_t>(std::int64_t{d.y} * 7164 / len)});
  }
  return p == aim;
}

// Grid distance in 32 bits; a difference or a sum too large for them counts as 46340.
std::int32_t grid_distance(Vec2 g, Vec2 a) {
  // The largest number whose square fits a signed 32-bit integer: 46340 squared is 2147395600, and
  // the next square is past the limit. Each difference is tested before squaring, then the sum.
  constexpr std::int32_t CAP = 46340;
  const std::int64_t dx = std::int64_t{a.x} - g.x, dy = std::int64_t{a.y} - g.y;
  if (std::llabs(dx) > CAP || std::llabs(dy) > CAP) return CAP;
  const std::int64_t n = dx * dx + dy * dy;
  if (n > std::numeric_limits<std::int32_t>::max()) return CAP;
  return static_cast<std::int32_t>(fixed::isqrt(n));
}

// Two substeps of 250 and 150 on the 1/18 grid; the guard always lands on the grid.
bool substep(Vec2& p, Vec2 aim) {
  // Dividing drops what lies below the grid, and the multiplication at the end writes the rounded
  // place back even on arrival. At 18 subtiles a step, 100 becomes 5 and then 90.
  Vec2 g{p.x / SUBTILE_PER_MILLITILE, p.y / SUBTILE_PER_MILLITILE};
  const Vec2 a{aim.x / SUBTILE_PER_MILLITILE, aim.y / SUBTILE_PER_MILLITILE};
  // Arrival means within 250 of the aim, not on it, and the guard stays where it is. The test
  // comes before each substep, so closeness reached by the 150 step is noticed on the next call.
  bool arrived = grid_distance(g, a) <= 250;
  if (!arrived) {
    g = move16402::tunnel_step(g, a, 250).pos;
    arrived = grid_distance(g, a) <= 250;
    if (!arrived) g = move16402::tunnel_step(g, a, 150).pos;
  }
  p = Vec2{fixed::mul(g.x, SUBTILE_PER_MILLITILE), fixed::mul(g.y, SUBTILE_PER_MILLITILE)};
  return arrived;
}

}  // namespace

// Takes a bound guard through three stages: held until 7 ticks after born, charging with a strike
// after each move, then held briefly after arrival and let go. A run ends on release, or when its
// guard dies or its row has no guard definition.
void guard_moves(BattleCore& s, WarpBoard& warps) {
  const Calib& c = s.calib();
  const std::int32_t t = c.tick_ms;
  bool charged = false;
  // True drops the run and false keeps it; step_runs below takes the opposite sense. A run with no
  // guard bound yet is kept.
  const auto drop = [&](GuardRun& r) {
    if (!r.guard) return false;
    if (!s.ents.is_alive(*r.guard)) return true;
    const card::GuardDef* g = guards::guard_of(s.row(r.card));
    if (!g) return true;
    const std::uint32_t u = r.guard->index;
    if (r.arrived) {
      // Arriving at tick 50, the guard is still stunned at 51 and released at 52.
      if (s.tick < tick_at(*r.arrived, 2u)) {
        s.ents.stun_ms[u] = std::max(s.ents.stun_ms[u], t);
        return false;
      }
      // Release gives it a full load time and clears the attack timer, so it starts its first
      // attack fresh.
      s.ents.attack_load_ms[u] = std::max(s.row(s.ents.card[u]).load_time_ms, 0);
      s.ents.attack_ms[u] = 0;
      return true;
    }
    // Two ticks long and renewed on each pass, so the stun does not run out between passes while
    // the guard waits or charges.
    s.ents.stun_ms[u] = std::max(s.ents.stun_ms[u], fixed::mul(t, 2));
    if (s.tick < tick_at(r.born, 7u)) return false;
    const Vec2 aim = guards::charge_aim(r, c.guard_charge_step);
    const bool arrived = c.guard_charge_step == GuardChargeStep::Rescaled
                             ? rescaled_step(s.ents.pos[u], aim)
                             : substep(s.ents.pos[u], aim);
    if (arrived) r.arrived = s.tick;
    charged = true;
    // Strikes from the place just reached, on the tick of arrival too. The strike walks the live
    // units rather than the spatial index, so one rebuild after all guards have moved is enough.
    guard_strike(s, r, *g, s.ents.pos[u]);
    return false;
  };
  step_runs(warps.guards, [&](GuardRun& r) { return !drop(r); });
  if (charged) s.spatial.rebuild(s.ents);
}

// Damages a unit once per run but may push it again on each step. Flying units, buildings and the
// guard's own side are passed over.
void guard_strike(BattleCore& s, GuardRun& r, const card::GuardDef& g, Vec2 at) {
  const auto mult = s.cards().level_multiplier(r.card, r.level);
  require(mult.ok(), "a guard's level is checked when the battle is built");
  const auto amount = fixed::narrow<std::int32_t>(
      fixed::mul(std::int64_t{g.push_damage}, std::int64_t{mult.value()}) / 100);
  auto& pushes = s.scratch.guard_pushes;
  pushes.clear();
  for (const std::uint32_t j : s.ents.live_indices()) {
    if (s.ents.team[j] == r.team || s.ents.flying[j] || s.ents.kind[j] != EntityKind::Troop)
      continue;
    const std::int64_t n = s.ents.pos[j].dist2(at);
    // The hit reaches the target's edge, while the push below goes by centre distance alone. With
    // a push radius of 1000 and a target radius of 300, a unit 1200 away is hit but not pushed.
    const std::int64_t reach = std::int64_t{g.push_radius} + s.ents.radius[j];
    const EntityId id = s.ents.id_of(j);
    // r.hit lasts as long as the run, which is what keeps a unit the guard stays near from being
    // hit on every step.
    if (n <= reach * reach && std::find(r.hit.begin(), r.hit.end(), id) == r.hit.end()) {
      r.hit.push_back(id);
      s.dmg.hits.push_back(Hit{id, amount, false, false});
    }
    const std::int64_t len = fixed::isqrt(n);
    // The push weakens with distance: a push of 1800 at a distance of 900 gives 900 / 18 = 50.
    // Less than one whole millitile is skipped below.
    if (len < g.push_radius)
      pushes.emplace_back(
          j, static_cast<std::int32_t>((std::int64_t{g.push} - len) / SUBTILE_PER_MILLITILE));
  }
  const Vec2 source{at.x / SUBTILE_PER_MILLITILE, at.y / SUBTILE_PER_MILLITILE};
  for (const auto& [j, strength] : pushes) {
    if (strength < 1) continue;
    const Vec2 p = s.ents.pos[j];
    const auto push = move16402::start_pushback(
        Vec2{p.x / SUBTILE_PER_MILLITILE, p.y / SUBTILE_PER_MILLITILE}, source, strength,
        s.calib().max_pushback_length, s.knock_fallback(j, r.team));
    // A push already under way stays if it is faster; one of equal or lower speed is replaced.
    if (!push || (s.ents.push_active[j] && s.ents.push_speed[j] > push->speed)) continue;
    s.ents.push_target[j] = push->target;
    s.ents.push_speed[j] = push->speed;
    s.ents.push_active[j] = true;
  }
}

}  // namespace skirmosim::state

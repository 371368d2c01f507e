/*
 * Advances a gathering roll by one step per call, with the count of earlier steps in age deciding
 * what the step does. It moves first, catches troops from its impact on the second step, pulls
 * them along through drag_point on later ones, and sets them down once the rolling steps are used
 * up. The captives list carries each unit's starting distance and joined mark between calls, so
 * the caller must hand back the same pos, travelled, age and captives. Placements and buffs are
 * queued in moves and fx; the units themselves are not touched.
 */
#include "spell/capture_roll.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>

namespace skirmosim::spell {

namespace {

using i64 = std::int64_t;

using fixed::SUBTILE_PER_MILLITILE;
// How far a caught unit has closed on the roll, per 10,000 of its distance when caught, one to
// five steps after the catch; from the sixth it rides at the roll.
constexpr std::array<i64, 5> PULL = {367, 735, 1070, 1300, 1460};
// How far ahead of and behind the end point the first two captives are set down (subtiles).
constexpr std::int32_t RELEASE_SPREAD = 2700;

using fixed::native;

BuffHit buff_of(EntityId unit, std::uint16_t row, std::int32_t time_ms) {
  BuffHit b;
  b.target = unit;
  b.buff = row;
  b.time_ms = time_ms;
  return b;
}

// Where a captive stands `w` steps after the catch, and whether it has reached the roll.
Vec2 drag_point(Vec2 u, Vec2 pos, state::Captive& cap, std::uint32_t w, std::int32_t hide) {
  // Joining is sticky: once set, the unit sits on the roll whatever the distance. The size check
  // also keeps PULL[w - 1] in range at the top; w must be at least 1.
  if (w > PULL.size() || cap.joined) {
    cap.joined = true;
    return pos;
  }
  // The pull is a share of the distance at the catch, but it is spent from where the unit stands
  // now. A d0 of 4000 gives 146 for w = 1 and 294 for w = 2.
  const i64 pull = fixed::mul<i64>(cap.d0, PULL[w - 1]) / 10000;
  const Vec2 d = native(pos).sub(native(u));
  const i64 k = fixed::isqrt(d.len2());
  Vec2 to = pos;
  // A pull that covers the gap ends on the roll. Passing this test also means k is above 0 for the
  // division.
  if (pull < k) {
    const auto moved = [&](std::int32_t a, std::int32_t along) {
      const i64 m = fixed::mul<i64>(along, pull) / k;
      return fixed::add(a, fixed::narrow<std::int32_t>(fixed::mul<i64>(m, SUBTILE_PER_MILLITILE)));
    };
    to = {moved(u.x, d.x), moved(u.y, d.y)};
  }
  if (fixed::isqrt(to.dist2(pos)) <= hide) {
    cap.joined = true;
    to = pos;
  }
  return to;
}

}  // namespace

bool capture_roll(const HitContext& ctx, Team team, std::uint16_t card, std::int32_t level,
                  std::int32_t damage, const card::CaptureRollDef& def, Vec2& pos,
                  std::int32_t& travelled, std::uint32_t& age,
                  std::vector<state::Captive>& captives, state::DamageBuffer& dmg,
                  state::EffectBuffer& fx, std::vector<CaptiveMove>& moves,
                  std::vector<std::uint32_t>& near) {
  const Entities& e = ctx.ents;
  const std::int32_t s = team == Team::Blue ? 1 : -1;
  const i64 v = std::max(def.roll_speed, 1);
  // Rolling steps: the length over the speed, rounded up; none for a length of 0 or below.
  const i64 n = def.roll_len > 0 ? (i64{def.roll_len} + v - 1) / v : 0;
  const std::uint32_t a = age;
  require(a < std::numeric_limits<std::uint32_t>::max(), "a capture roll outlived its step count");
  age = a + 1;

  if (a < n) {
    // The last step is cut to what is left: a length of 10 at speed 4 goes 4, 4, 2.
    const std::int32_t step =
        std::max(std::min<i64>(fixed::sub(def.roll_len, travelled), v), i64{0});
    pos.y = fixed::add(pos.y, fixed::mul(s, step));
    travelled = fixed::add(travelled, step);
  }

  if (a == 1) {
    // The buffer may already hold other hits, so only those added by this impact are looked at for
    // captives.
    const std::size_t first = dmg.hits.size();
    impact(ctx, team, card, level, pos.x, pos.y, def.hit, damage, 0, dmg, fx, near, std::nullopt);
    const std::int32_t hold_ms =
        fixed::narrow<std::int32_t>(fixed::mul<i64>(std::max<i64>(n - 1, 0), ctx.calib.tick_ms));
    for (std::size_t h = first; h < dmg.hits.size(); ++h) {
      if (std::cmp_greater_equal(captives.size(), std::max(def.max_units, 0))) break;
      const EntityId id = dmg.hits[h].target;
      if (!e.is_alive(id) || e.kind[id.index] != EntityKind::Troop) continue;
      const bool held = std::any_of(captives.begin(), captives.end(),
                                    [&](const state::Captive& c) { return c.id == id; });
      if (held) continue;
      fx.buffs.push_back(buff_of(id, def.hold, hold_ms));
      const std::int32_t d0 =
          fixed::narrow<std::int32_t>(fixed::isqrt(native(e.pos[id.index]).dist2(native(pos))));
      captives.push_back({id, d0, false});
    }
  } else if (a < n) {
    for (state::Captive& cap : captives) {
      if (!e.is_alive(cap.id)) continue;
      const Vec2 to = drag_point(e.pos[cap.id.index], pos, cap, a - 1, def.hide_distance);
      moves.emplace_back(cap.id, to);
    }
  }

  // Not an else: with a single rolling step, the units caught just above are released in the same
  // call.
  if (a >= n) {
    // From here near holds positions in captives, no longer unit slots.
    near.clear();
    for (std::uint32_t k = 0; k < captives.size(); ++k)
      if (e.is_alive(captives[k].id)) near.push_back(k);
    std::sort(near.begin(), near.end(), [&](std::uint32_t l, std::uint32_t r) {
      const EntityId x = captives[l].id, y = captives[r].id;
      return std::tuple(e.creation_seq[x.index], x.index, x.generation) <
             std::tuple(e.creation_seq[y.index], y.index, y.generation);
    });
    for (std::size_t k = 0; k < near.size(); ++k) {
      Vec2 at = pos;
      // A lone captive lands on the end point. From two on, the first in creation order goes
      // ahead, the second behind and the rest on the point.
      if (near.size() >= 2 && k == 0) at.y = fixed::add(pos.y, fixed::mul(s, RELEASE_SPREAD));
      if (k == 1) at.y = fixed::sub(pos.y, fixed::mul(s, RELEASE_SPREAD));
      const EntityId id = captives[near[k]].id;
      moves.emplace_back(id, at);
      fx.buffs.push_back(buff_of(id, def.release.buff, def.release.time_ms));
    }
  }
  return a < n;
}

}  // namespace skirmosim::spell

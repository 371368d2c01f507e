// A charged ram strikes each enemy ground troop ahead of it once a charge: a hit and, unless the
// troop shrugs pushes off, a push sideways off the ram's line.

#include "state/mechanics/rams.hpp"

#include <string>

#include "core/fault.hpp"
#include "core/fixed.hpp"
#include "core/tick_time.hpp"
#include "state/mechanics/runs.hpp"

namespace skirmosim::state {

namespace {

using fixed::add;
using fixed::mul;
using fixed::sub;

using fixed::SUBTILE_PER_MILLITILE;

// Moves `by` along one axis of a facing of length `len`, which must not be zero. Facing (3, 4) has
// length 5, so a distance of 10 adds 6 on x and 8 on y.
std::int32_t along(std::int32_t base, std::int32_t f, std::int64_t by, std::int64_t len) {
  return fixed::narrow<std::int32_t>(add<std::int64_t>(base, mul<std::int64_t>(f, by) / len));
}

}  // namespace

void ram_pass(BattleCore& s, EvoBoard& evo) {
  const Calib& c = s.calib();
  for (RamState& r : evo.rams) {
    if (!s.ents.is_alive(r.id)) continue;
    const std::uint32_t u = r.id.index;
    const card::CardDef& own = s.row(s.ents.card[u]);
    if (!own.evo || !own.evo->ram) continue;
    const card::RamPushDef& p = own.evo->ram->push;
    if (r.recoil && !s.ents.push_active[u]) r.recoil = false;
    // Losing the charge forgets both the arming tick and the troops struck, so the next charge
    // waits again and may strike the same troops.
    if (!s.ents.charged[u]) {
      r.armed_at.reset();
      r.struck.clear();
      continue;
    }
    // Set once, on the first charged tick seen; a delay shorter than a tick truncates to none and
    // the strike can land at once.
    if (!r.armed_at) r.armed_at = tick_at(s.tick, runs::whole_ticks(p.delay_ms, c));
    if (s.tick < *r.armed_at) continue;
    const Vec2 f = s.ents.facing[u];
    const std::int64_t l2 = add(mul<std::int64_t>(f.x, f.x), mul<std::int64_t>(f.y, f.y));
    if (l2 <= 0) continue;
    const std::int64_t len = l2 < 4 ? 1 : fixed::isqrt(l2);
    const Vec2 at = s.ents.pos[u];
    const Vec2 aim{along(at.x, f.x, p.offset, len), along(at.y, f.y, p.offset, len)};
    const Vec2 ram{at.x / SUBTILE_PER_MILLITILE, at.y / SUBTILE_PER_MILLITILE};
    // Looked up at the first troop struck and reused for the rest, so a ram that strikes nothing
    // never needs its level multiplier.
    std::optional<std::int32_t> mult;
    for (const std::uint32_t v : s.ents.live_indices()) {
      if (s.ents.team[v] == s.ents.team[u] || s.ents.kind[v] != EntityKind::Troop ||
          s.ents.flying[v] || s.ents.attached(v))
        continue;
      const EntityId id = s.ents.id_of(v);
      if (runs::listed(r.struck, id)) continue;
      const std::int64_t reach = add<std::int64_t>(s.ents.radius[v], p.radius);
      const std::int64_t dx = sub<std::int64_t>(s.ents.pos[v].x, aim.x);
      const std::int64_t dy = sub<std::int64_t>(s.ents.pos[v].y, aim.y);
      // Squares are compared, so no root is needed; a troop whose edge just touches the strike
      // circle is hit.
      if (add(mul(dx, dx), mul(dy, dy)) > mul(reach, reach)) continue;
      // Listed before the pushback test, so a troop that ignores pushes is still damaged only once
      // a charge.
      r.struck.push_back(id);
      if (!mult) {
        const auto m = s.cards().level_multiplier(s.ents.card[u], s.ents.level[u]);
        if (!m.ok()) fault("the ram's level validated at deploy: " + m.error());
        mult = m.value();
      }
      s.dmg.hits.push_back(Hit{
          id, fixed::narrow<std::int32_t>(mul<std::int64_t>(p.damage, *mult) / 100), false, false});
      if (s.row(s.ents.card[v]).ignore_pushback) continue;
      // Projects the troop onto the ram's line to find the foot of its perpendicular, where the
      // push starts. With the ram at (0, 0), facing (0, 10) and the troop at (300, 400), k is 400
      // and the foot is (0, 400), leaving a purely sideways offset.
      const std::int64_t k =
          add(mul<std::int64_t>(sub(s.ents.pos[v].x / SUBTILE_PER_MILLITILE, ram.x), f.x),
              mul<std::int64_t>(sub(s.ents.pos[v].y / SUBTILE_PER_MILLITILE, ram.y), f.y)) /
          len;
      const Vec2 foot{along(ram.x, f.x, k, len), along(ram.y, f.y, k, len)};
      s.effects.knocks.push_back(knock::Push{id, foot, p.strength, s.ents.team[u], false});
    }
  }
}

}  // namespace skirmosim::state

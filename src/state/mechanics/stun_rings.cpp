// Stun rings: a ring spreads from where an evolved hiding building stood and strikes every enemy
// it reaches once, with a hit and a stop buff.

#include "state/mechanics/stun_rings.hpp"

#include <algorithm>

#include "core/fixed.hpp"
#include "state/phases/effects.hpp"

namespace skirmosim::state {

namespace {

// Null stands for a row past the end of the card table as well as for a card with no ring.
// ring_pass drops every run that gets null here, so its second loop can count on a ring.
const card::RingDef* ring_of(const card::CardDb& cards, std::uint16_t row) {
  if (row >= cards.rows.size()) return nullptr;
  const card::CardDef& d = cards.rows[row];
  return d.evo && d.evo->ring ? &*d.evo->ring : nullptr;
}

}  // namespace

void ring_pass(BattleCore& s, EvoBoard& evo) {
  const Calib& c = s.config.calib;
  const std::int64_t tm = c.tick_ms;
  const std::int64_t now = s.tick;
  // A ring's age is counted from the tick after it was made, and the test is strict, so it still
  // acts at an age of exactly life_ms. With 50 ms ticks and a life of 500 ms, a ring made at tick
  // 100 acts from 101 (age 0) to 111 (age 500) and is erased at 112.
  std::erase_if(evo.rings, [&](const RingRun& r) {
    const card::RingDef* d = ring_of(s.cards(), r.card);
    if (!d) return true;
    return now > r.made && fixed::mul<std::int64_t>(now - r.made - 1, tm) > d->life_ms;
  });
  for (RingRun& r : evo.rings) {
    if (now <= r.made) continue;  // a ring never acts on the tick it started
    const card::RingDef* d = ring_of(s.cards(), r.card);
    require(d != nullptr, "kept above");
    const std::int64_t elapsed = fixed::mul<std::int64_t>(now - r.made - 1, tm);
    require(d->life_ms != 0, "a ring with no life");
    // The radius grows linearly, and multiplying before dividing keeps the fraction. From 1000 to
    // 3000 over 500 ms, an age of 250 gives 2000 * 250 / 500 = 1000, so a radius of 2000.
    const std::int64_t grown =
        fixed::mul<std::int64_t>(fixed::sub(d->max_radius, d->min_radius), elapsed) / d->life_ms;
    const std::int64_t radius = fixed::add<std::int64_t>(d->min_radius, grown);
    const auto m = s.cards().level_multiplier(r.card, r.level);
    require(m.ok(), "the Coil's level validated at deploy");
    // Centre and enemy are each truncated to millitiles before they are subtracted. Truncating the
    // difference instead could move the edge by one.
    const std::int64_t ax = r.at.x / fixed::SUBTILE_PER_MILLITILE;
    const std::int64_t ay = r.at.y / fixed::SUBTILE_PER_MILLITILE;
    for (std::uint32_t j = 0; j < s.ents.len(); ++j) {
      if (!s.ents.alive[j] || s.ents.team[j] == r.team || s.ents.hp[j] <= 0 ||
          s.ents.tunnel_dest[j])
        continue;
      const EntityId id = s.ents.id_of(j);
      if (std::find(r.taken.begin(), r.taken.end(), id) != r.taken.end()) continue;
      // A flyer that is grounded for now counts as a ground unit, so hits_ground decides for it.
      const bool airborne = s.ents.flying[j] && s.ents.grounded_ms[j] <= 0;
      if (airborne ? !d->hits_air : !d->hits_ground) continue;
      const std::int64_t dx = s.ents.pos[j].x / fixed::SUBTILE_PER_MILLITILE - ax;
      const std::int64_t dy = s.ents.pos[j].y / fixed::SUBTILE_PER_MILLITILE - ay;
      const std::int64_t reach =
          fixed::add<std::int64_t>(radius, s.ents.radius[j]) / fixed::SUBTILE_PER_MILLITILE;
      if (fixed::add(fixed::mul(dx, dx), fixed::mul(dy, dy)) > fixed::mul(reach, reach)) continue;
      // Listed before the amount is known, so a unit that takes no damage is still spent for this
      // ring.
      r.taken.push_back(id);
      const bool plain =
          s.ents.kind[j] == EntityKind::Troop || s.ents.kind[j] == EntityKind::Building;
      // The multiplier is a percentage and the result is truncated: 55 at 133 gives 7315 / 100 =
      // 73.
      const std::int32_t amount = fixed::narrow<std::int32_t>(
          fixed::mul<std::int64_t>(plain ? d->damage : d->crown_hit, *m) / 100);
      // A zero amount queues no hit, but the stop buff below still lands.
      if (amount > 0) s.dmg.hits.push_back({id, amount, false, false});
      BuffHit b;
      b.target = id;
      b.buff = d->stop.buff;
      b.time_ms = d->stop.time_ms;
      land_buff(s.ents, s.cards(), c, j, b);
    }
  }
}

}  // namespace skirmosim::state

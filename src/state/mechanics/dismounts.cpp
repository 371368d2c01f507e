// Dismounts: the hero leaves its mount and hops forward on foot a few times; the mount it leaves
// is held for a while and then blows.

#include "state/mechanics/dismounts.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "state/mechanics/run_time.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;

namespace {

// Null when the card has no ability or one of another kind; dismount_pass then drops the run and
// dismount_hops skips it.
const card::DismountDef* dismount_of(const card::CardDef& d) {
  const auto* m = d.ability ? d.ability->effect.get_if<card::AbilityEffect::Dismount>() : nullptr;
  return m ? &m->def : nullptr;
}

// The centre of the land half-cell row nearest to y in column x, the lower row on a tie.
std::optional<std::int32_t> land_row_centre(const Arena& a, std::int32_t x, std::int32_t y) {
  // Stays empty when the whole column is water. The strict comparison below keeps the lower row:
  // with cells of 10, y = 20 lies 5 from both 15 and 25, and 15 wins.
  std::optional<std::int32_t> best;
  std::int64_t best_d = 0;
  for (std::int32_t r = 0; r < a.rows; ++r) {
    const std::int32_t cy = add(mul(r, a.cell), a.cell / 2);
    if ((a.touching_bits(Vec2{x, cy}) & a.bit_water) != 0) continue;
    const std::int64_t d = std::abs(std::int64_t{cy} - y);
    if (!best || d < best_d) {
      best = cy;
      best_d = d;
    }
  }
  return best;
}

}  // namespace

void detail::dismount_pass(BattleCore& s, WarpBoard& warps) {
  const Calib& c = s.calib();
  const std::int32_t tm = c.tick_ms;
  // The predicate does the run's work for the tick as well as judging it; its result only says
  // whether the run is over.
  std::erase_if(warps.dismounts, [&](DismountRun& r) {
    const card::DismountDef* m = dismount_of(s.row(r.card));
    if (!m) return true;
    const std::uint32_t age = runs::age(s.tick, r.made);
    const std::uint32_t hold = runs::ticks(c, m->mount_hold_ms);
    const std::uint32_t blow = runs::ticks(c, m->blow_ms);
    // The mount is released as a pending spawn, so its id is not known when the hero lets it out.
    // It is sought from the next tick on by card, team and spawn tick, nearest to the release
    // point, and the search repeats until it succeeds.
    if (!r.mount && r.made < s.tick) {
      std::optional<std::uint32_t> best;
      std::int64_t best_d = 0;
      for (std::uint32_t i = 0; i < s.ents.len(); ++i) {
        if (!s.ents.alive[i] || s.ents.card[i] != m->mount || s.ents.team[i] != r.team ||
            s.ents.spawn_tick[i] != r.made)
          continue;
        const std::int64_t d = s.ents.pos[i].dist2(r.at);
        if (!best || d < best_d) {
          best = i;
          best_d = d;
        }
      }
      if (best) r.mount = s.ents.id_of(*best);
    }
    if (r.mount && s.ents.is_alive(*r.mount)) {
      const std::uint32_t u = r.mount->index;
      // The stun is renewed a tick at a time and never shortens a longer one. A hold of 10 ticks
      // covers ages 2 to 12.
      if (age >= 2 && age <= add(hold, 2u)) s.ents.stun_ms[u] = std::max(s.ents.stun_ms[u], tm);
      const card::CardDef& mount = s.row(s.ents.card[u]);
      const auto* shot = mount.deploy_projectile
                             ? mount.deploy_projectile->shape.get_if<card::SpellShape::Projectile>()
                             : nullptr;
      // The blow falls at one exact age, so a mount that is dead or not found on that tick makes
      // no blast.
      if (age == blow && shot && shot->hit) {
        const auto mult = s.cards().level_multiplier(s.ents.card[u], s.ents.level[u]);
        require(mult.ok(), "the mount's level is validated at try_new");
        Spell blast;
        blast.team = s.ents.team[u];
        blast.card = s.ents.card[u];
        blast.level = s.ents.level[u];
        blast.damage =
            fixed::narrow<std::int32_t>(mul<std::int64_t>(shot->hit->damage, *mult) / 100);
        // The flight starts and ends on the mount's own spot, so the blast stays where the mount
        // stood at this tick.
        blast.motion = motion::Flight{s.ents.pos[u], s.ents.pos[u], Vec2{}, tm};
        s.spells.push_back(blast);
      }
    }
    const std::uint32_t hops = mul(std::max(runs::ticks(c, m->hop_ms), 1u),
                                   static_cast<std::uint32_t>(std::max(m->hops, 0)));
    // The run outlasts its latest duty: with a hold of 10, a blow at 20, hops over 12 and
    // no_collide of 8 ticks, it is dropped at age 21. The deaths of hero or mount do not shorten
    // it.
    return age > std::max({add(hold, 2u), blow, hops, runs::ticks(c, m->no_collide_ms)});
  });
}

void dismount_hops(BattleCore& s, WarpBoard& warps) {
  const Calib& c = s.calib();
  bool hopped = false;
  for (DismountRun& r : warps.dismounts) {
    const card::DismountDef* m = dismount_of(s.row(r.card));
    if (!m || !s.ents.is_alive(r.id)) continue;
    const std::uint32_t hop = std::max(runs::ticks(c, m->hop_ms), 1u);
    const std::uint32_t age = runs::age(s.tick, r.made);
    // With a hop every 4 ticks and 3 hops, the hero moves at ages 0, 4 and 8; at age 12 the
    // quotient reaches 3 and the hops are over.
    if (age % hop != 0 || age / hop >= static_cast<std::uint32_t>(std::max(m->hops, 0))) continue;
    const std::uint32_t i = r.id.index;
    // Done only on the tick the run was made, before the hop, so the rest of this step already
    // reads the walker's columns.
    if (s.tick <= r.made && s.ents.card[i] != m->walker) s.rebind_unit(i, m->walker, false);
    const Vec2 p = s.ents.pos[i];
    const std::optional<bool> due = r.mount_due;
    // Reset at once, so only the first hop lets a mount out. A value at all means a mount is owed;
    // the flag inside it says whether the rider's body is recorded too.
    r.mount_due.reset();
    if (due) {
      const auto lv = s.cards().unit_level(r.card, m->mount, std::nullopt, s.ents.level[i]);
      require(lv.ok(), "the ability unit's level is validated at try_new");
      PendingSpawn e;
      e.team = r.team;
      e.card = m->mount;
      e.level = *lv;
      e.pos = p;
      e.deploy_ms = 0;
      e.acquire_delay = c.dismount_mount_acquire != DismountMountAcquire::AtOnce;
      e.first_update = true;
      e.action_made = true;
      s.release(e);
      // The release point is kept for dismount_pass, which picks the mount nearest to it.
      r.at = p;
      if (*due) {
        // The mount's first step meets the rider where it stood before the hop.
        move16402::Body b = s.dying_body(i);
        // The body is taken before the hop writes the new position further down; moved after that
        // write, it would be built once the rider had left.
        b.offset = 0;
        b.collidable = true;
        b.heading_counts = false;
        s.scratch.mount_bodies.push_back(b);
      }
    }
    const std::int32_t y =
        add(p.y, mul(mul(runs::forward(r.team), m->hop_y), fixed::SUBTILE_PER_MILLITILE));
    Vec2 to = s.scheduled_point(r.team, p.x, y, card::SpawnOffset{card::offset::Relative{0, 0}},
                                s.ents.flying[i]);
    const Arena& a = s.arena();
    if (c.dismount_hop_water == DismountHopWater::Client15535LandRowCentre && !s.ents.flying[i] &&
        (a.touching_bits(to) & a.bit_water) != 0)
      if (const auto cy = land_row_centre(a, to.x, to.y)) to.y = *cy;
    s.ents.pos[i] = to;
    // Each hop drops the target and its lock, since they were chosen from the old position.
    s.ents.target[i].reset();
    s.ents.target_locked[i] = false;
    hopped = true;
  }
  // One rebuild serves all the hops of the tick; until then the spatial index still holds the
  // places before them.
  if (hopped) s.spatial.rebuild(s.ents);
}

}  // namespace skirmosim::state

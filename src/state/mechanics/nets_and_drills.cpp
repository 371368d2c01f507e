// Nets: an evolved hunter that has kept its target for a while throws a snaring net at it.
// Drills: an evolved building dives under at set hitpoint shares, puts down a wave of units
// beside itself while under, and surfaces again.

#include <algorithm>

#include "core/tick_time.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::sub;

namespace {

// Ticks a net's target must be held before a throw.
constexpr std::uint32_t NET_TARGET_HOLD_TICKS = 5;
// Ticks around a shot in which a net is held back under the shot window.
constexpr std::int64_t NET_SHOT_WINDOW_TICKS = 4;
// Ticks a drill stays under beyond its hide time.
constexpr std::uint32_t DRILL_SURFACE_TICKS = 19;

// Whether the hunter is within a few ticks of loading or releasing a shot.
bool near_a_shot(const Entities& e, const card::CardDef& def, std::uint32_t i, std::int64_t tt) {
  const std::int64_t l = def.load_time_ms, s = def.hit_speed_ms;
  // A loading shot counts as near once its load is within four ticks of full: with a load time of
  // 1000 ms and 50 ms ticks, from 800 ms on.
  if (l > 0 && e.attack_load_ms[i] > 0 &&
      e.attack_load_ms[i] >= std::max<std::int64_t>(l, 0) - NET_SHOT_WINDOW_TICKS * tt)
    return true;
  if (s > 0 && e.attack_phase[i] != AttackPhase::Idle) {
    // The double remainder keeps the place in the cycle from being negative: -50 in a cycle of
    // 1000 becomes 950.
    const std::int64_t into = ((e.attack_ms[i] % s) + s) % s;
    // Rounds up to whole ticks. With 50 ms ticks, 200 ms left is 4 ticks and holds the net back,
    // while 201 ms is 5 and does not.
    const std::int64_t left = (s - into + tt - 1) / tt;
    if (left >= 1 && left <= NET_SHOT_WINDOW_TICKS) return true;
  }
  return false;
}

}  // namespace

// Takes each hunter from watching its target, through a cast that ends in the throw, to a
// cooldown. A run waits either on throw_at or on ready_at.
void BattleState::net_runs() {
  if (evo.nets.empty()) return;
  const CatalogueHandle hold_cards = config.cards;
  const Calib& c = calib();
  const std::int32_t tt = c.tick_ms;
  const std::uint32_t t = tick;
  // Dead hunters go first, so the loop can use the slot index without asking again.
  std::erase_if(evo.nets, [&](const NetRun& r) { return !ents.is_alive(r.id); });
  for (NetRun& r : evo.nets) {
    const std::uint32_t i = r.id.index;
    const card::CardDef& def = row(ents.card[i]);
    if (!def.evo || !def.evo->net) continue;
    const card::NetDef& n = *def.evo->net;
    const std::optional<EntityId>& now = ents.target[i];
    // A change of target, even to none, restarts the hold. This runs during a cast as well, so the
    // net goes to the target held at the throw, not the one held when the cast began.
    if (now != r.target) {
      r.target = now;
      r.since = t;
    }
    const bool aimed = now && standing(r.target);
    // When the cast ends without a standing target no net flies, yet the cooldown below still
    // starts.
    if (r.throw_at) {
      if (t < *r.throw_at) continue;
      r.throw_at.reset();
      if (aimed) {
        const Vec2 a = ents.pos[i], to = ents.pos[r.target->index];
        const bool edge = c.net_launch == NetLaunch::Client15535EdgeNextTick;
        // How far along the line to the target the net starts, measured from the hunter's centre.
        const std::int64_t o =
            add(n.start_extra, edge ? ents.radius[i] : def.projectile_start_radius);
        const Vec2 d = to.sub(a);
        const std::int64_t d2 = d.len2();
        // The length is at least 1, so a target on the hunter's own spot does not divide by zero.
        // For a line of (300, 400) and a start distance of 100, the length is 500 and the net
        // starts at (60, 80) from the hunter.
        const std::int64_t len = d2 < 4 ? 1 : std::max<std::int64_t>(fixed::isqrt(d2), 1);
        Projectile net;
        net.team = ents.team[i];
        net.pos = {add(a.x, fixed::narrow<std::int32_t>(fixed::i128{d.x} * o / len)),
                   add(a.y, fixed::narrow<std::int32_t>(fixed::i128{d.y} * o / len))};
        net.target = *r.target;
        net.aim = to;
        net.speed = mul(n.speed, c.projectile_speed_to_subtiles_per_tick);
        net.crown_pct = 100;
        net.hits_air = net.hits_ground = true;
        net.fresh = !edge;
        net.buff = n.snare;
        net.firer_card = ents.card[i];
        net.firer = r.id;
        net.src_level = ents.level[i];
        projectiles.push_back(std::move(net));
      }
      // One tick is added to the cooldown: 3000 ms at 50 ms a tick makes the hunter ready 61 ticks
      // after the throw.
      r.ready_at =
          tick_at(tick_at(t, static_cast<std::uint32_t>(std::max(n.cooldown_ms / tt, 0))), 1u);
      continue;
    }
    if (t < r.ready_at || ents.deploy_ms[i] > 0 || !aimed) continue;
    if (c.net_cast_window == NetCastWindow::TargetHold) {
      if (t < tick_at(r.since, NET_TARGET_HOLD_TICKS)) continue;
    } else if (near_a_shot(ents, def, i, tt)) {
      continue;
    }
    const std::uint32_t v = r.target->index;
    // Both radii are added, so the range runs from edge to edge. It is tested when the cast starts
    // and not again at the throw.
    const std::int64_t reach = std::int64_t{n.range} + ents.radius[i] + ents.radius[v];
    if (ents.pos[i].dist2(ents.pos[v]) > reach * reach) continue;
    // The throw branch has already been passed in this run, so even a cast time of 0 throws on the
    // next one.
    r.throw_at = tick_at(t, static_cast<std::uint32_t>(std::max(n.cast_ms / tt, 0)));
  }
}

// For each building the due wave comes first, then surfacing, then the test for a new dive. Waves
// are gathered and created after the loop, so no unit is made while it reads the columns.
void BattleState::drill_runs() {
  if (evo.drills.empty()) return;
  const Calib& c = calib();
  const Arena& a = arena();
  const std::int32_t tt = c.tick_ms;
  const std::uint32_t t = tick;
  std::erase_if(evo.drills, [&](const DrillRun& r) { return !ents.is_alive(r.id); });
  auto& wave = scratch.drill_wave;
  wave.clear();
  for (DrillRun& r : evo.drills) {
    const std::uint32_t b = r.id.index;
    const card::CardDef& def = row(ents.card[b]);
    if (!def.evo || !def.evo->drill) continue;
    const card::DrillDef& d = *def.evo->drill;
    const std::uint32_t under = static_cast<std::uint32_t>(std::max(d.hide_ms / tt, 0));
    // Zero in wave_at stands for no wave pending.
    if (r.wave_at != 0 && r.wave_at == t) {
      require(def.spawner.has_value() && r.wave < 2, "spawner level validated at deploy");
      const auto lv =
          cards().unit_level(ents.card[b], def.spawner->unit, std::nullopt, ents.level[b]);
      require(lv.ok(), "spawner level validated at deploy");
      // This is a copy, so the swap below leaves the card's own wave as it was.
      std::array<std::int8_t, 2> offsets = d.waves[r.wave];
      if (c.action_group_spawn_order == ActionGroupSpawnOrder::Client15535Reversed)
        std::swap(offsets[0], offsets[1]);
      const bool ground = row(d.goblin).flying_height <= 0;
      std::uint32_t k = 0;
      for (const std::int8_t v : offsets) {
        // A zero offset leaves its place empty and does not use up a number of k.
        if (v == 0) continue;
        // An offset of 1 becomes -500 or 1000 millitiles by the rule in force; for Red the sign
        // then flips, to 500 or -1000.
        std::int32_t s = c.relative_spawn_offset == RelativeSpawnOffset::HalfTileOwnerLeft
                             ? mul<std::int32_t>(v, -500)
                             : mul<std::int32_t>(v, 1000);
        if (ents.team[b] == Team::Red) s = fixed::neg(s);
        Vec2 p{add(ents.pos[b].x, mul(fixed::SUBTILE_PER_MILLITILE, s)), ents.pos[b].y};
        const bool outside = p.x < 0 || p.y < 0 || p.x > a.width || p.y > a.height;
        // Ground units that would land outside the arena or touching water are moved to passable
        // ground. If none is found the point stays as it is, and flyers are not moved.
        if (ground && (outside || (a.touching_bits(p) & a.bit_water) != 0))
          if (auto dry = a.nearest_passable_ground(p, ents.team[b] == Team::Red)) p = *dry;
        PendingSpawn e;
        e.team = ents.team[b];
        e.card = d.goblin;
        e.level = lv.value();
        e.pos = p;
        e.deploy_ms = d.goblin_deploy_ms;
        e.owner = r.id;
        e.source = ents.source[b] == NO_ROW ? ents.card[b] : ents.source[b];
        e.acquire_delay = true;
        wave.emplace_back(ents.team[b], ents.team_seq[b], k, e);
        k = add(k, 1u);
      }
      r.wave_at = 0;
    }
    // A hide time of 1000 ms at 50 ms a tick gives 20 ticks, so the building comes up 39 ticks
    // after it dived.
    const std::uint32_t up_at =
        r.under_at == 0 ? 0 : tick_at(tick_at(r.under_at, under), DRILL_SURFACE_TICKS);
    if (r.under_at != 0 && t == up_at) ents.hide[b] = HideState::Up;
    // A second dive waits until the first has ended, and may start in the very tick of surfacing.
    // The share is rounded down, so 667 of 1000 counts as 66. One hit past both thresholds leads
    // to two dives in turn.
    if (r.next < 2 && (r.under_at == 0 || t >= up_at) && ents.hp[b] > 0 &&
        mul<std::int64_t>(ents.hp[b], 100) / std::max(ents.max_hp[b], 1) <= d.thresholds[r.next]) {
      r.under_at = t;
      r.wave = r.next;
      // At least one tick ahead, because this tick's wave test has already run above and an equal
      // tick would not be met again.
      r.wave_at = tick_at(t, static_cast<std::uint32_t>(std::max(d.spawn_ms / tt, 1)));
      r.next = static_cast<std::uint8_t>(r.next + 1);
      ents.hide[b] = HideState::Hidden;
    }
  }
  create_emissions(wave, true);
}

}  // namespace skirmosim::state

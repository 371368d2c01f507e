// Spawners that enemies wake: after a first delay a unit looks for enemies within its reach, aims
// at one, and every interval emits one unit beside the line to its aim, alternately on either
// side; with nobody in reach it waits, its timer stopped.

#include <algorithm>

#include "movement/formation_geometry.hpp"
#include "state/battle_state.hpp"
#include "state/mechanics/live_units.hpp"

namespace skirmosim::state {

namespace {

using Waker = std::tuple<std::int64_t, std::uint32_t, std::uint32_t>;

using fixed::SUBTILE_PER_MILLITILE;
// How much further a building may stand and still wake the unit, millitiles.
constexpr std::int64_t BUILDING_REACH = 228;

// The waker with the smallest (edge distance, team_seq); the earlier slot on a full tie.
const Waker* nearest(const std::vector<Waker>& ws) {
  // An empty list leaves this null, so a caller must check the result or pass a list it knows is
  // not empty.
  const Waker* best = nullptr;
  for (const Waker& w : ws)
    if (!best ||
        std::tie(std::get<0>(w), std::get<1>(w)) < std::tie(std::get<0>(*best), std::get<1>(*best)))
      best = &w;
  return best;
}

}  // namespace

// Answers whether unit j wakes spawner h, with j's edge distance beside it. The early refusals
// give a distance of 0, so the number counts for nothing unless the flag is true.
std::pair<bool, std::int64_t> BattleState::life_waker_edge(std::uint32_t h, std::uint32_t j) const {
  const Calib& c = calib();
  if (!ents.alive[j] || ents.hp[j] <= 0 || ents.team[j] == ents.team[h]) return {false, 0};
  if (c.spawn_pathfind_body == SpawnPathfindBody::Untouchable && ents.tunnel_dest[j])
    return {false, 0};
  if (c.rider_targetable == RiderTargetable::UntargetableImmune && standing(ents.attached_to[j]))
    return {false, 0};
  const EntityKind k = ents.kind[j];
  const bool building = k == EntityKind::Building;
  if (k != EntityKind::Troop &&
      !(building && c.life_state_wake_targets == LifeWakeTargets::TroopsAndBuildings))
    return {false, 0};
  // The spawner's own radius lengthens the reach here, while the enemy's radius is taken off the
  // distance below. Range and radius are summed before the division, so rounding happens once.
  std::int64_t reach =
      (std::int64_t{row(ents.card[h]).range} + ents.radius[h]) / SUBTILE_PER_MILLITILE;
  if (building && c.life_state_wake_reach == LifeWakeReach::BuildingsFurther)
    reach += BUILDING_REACH;
  // Both positions are cut to whole millitiles before they are subtracted. Two units one subtile
  // apart across a millitile boundary therefore differ by 1, and two within the same millitile by
  // 0.
  const std::int64_t dx =
      ents.pos[j].x / SUBTILE_PER_MILLITILE - ents.pos[h].x / SUBTILE_PER_MILLITILE;
  const std::int64_t dy =
      ents.pos[j].y / SUBTILE_PER_MILLITILE - ents.pos[h].y / SUBTILE_PER_MILLITILE;
  // This goes negative when the spawner's centre lies inside the enemy's radius; such an enemy is
  // within reach and sorts ahead of those further out.
  const std::int64_t edge =
      fixed::isqrt(dx * dx + dy * dy) - ents.radius[j] / SUBTILE_PER_MILLITILE;
  return {edge <= reach, edge};
}

// The tuple holds edge distance, team_seq and slot in that order, which nearest and life_wave rely
// on when they read it by position.
std::vector<Waker> BattleState::life_wakers(std::uint32_t h) const {
  std::vector<Waker> out;
  for (std::uint32_t j : ents.live_indices()) {
    const auto [wakes, edge] = life_waker_edge(h, j);
    if (wakes) out.emplace_back(edge, ents.team_seq[j], j);
  }
  return out;
}

// Keeps an aim that is alive and still able to wake the spawner, even if another enemy has come
// nearer. Otherwise it takes the nearest waker, or clears the aim when there is none.
void BattleState::life_repick_lost_aim(std::uint32_t h) {
  std::optional<EntityId>& aim = ents.life_target[h];
  if (aim && ents.is_alive(*aim) && life_waker_edge(h, aim->index).first) return;
  const std::vector<Waker> ws = life_wakers(h);
  const Waker* best = nearest(ws);
  if (best)
    aim = ents.id_of(std::get<2>(*best));
  else
    aim.reset();
}

Vec2 BattleState::life_aim_pos(std::uint32_t aim, bool first_look) const {
  if (first_look &&
      calib().life_state_first_look_aim == LifeStateFirstLookAim::StartOfTickOnFirstWave)
    for (const auto& [id, at] : scratch.first_looks)
      if (id.index == aim) {
        // A slot may have been reused since the position was noted. A different generation means
        // another unit, whose present position is used instead.
        if (id.generation == ents.generation[aim]) return at;
        break;
      }
  return ents.pos[aim];
}

// Emits one unit, or nothing when no enemy is in reach. The held aim and the wave counter change
// only when a wave is made, so a wait does not disturb the alternation of sides.
std::optional<Emission> BattleState::life_wave(std::uint32_t h, const card::LifeStateDef& ls,
                                               bool first_look) {
  const std::vector<Waker> ws = life_wakers(h);
  if (ws.empty()) return std::nullopt;
  std::optional<EntityId>& held = ents.life_target[h];
  // A held aim that still wakes the spawner is kept in preference to a nearer enemy.
  const bool keep = held && ents.is_alive(*held) &&
                    std::any_of(ws.begin(), ws.end(),
                                [&](const Waker& w) { return std::get<2>(w) == held->index; });
  if (!keep) held = ents.id_of(std::get<2>(*nearest(ws)));
  const Vec2 a = life_aim_pos(held->index, first_look);
  const Vec2 hp = ents.pos[h];
  const std::int64_t hx = hp.x / SUBTILE_PER_MILLITILE, hy = hp.y / SUBTILE_PER_MILLITILE;
  const std::int64_t dx = a.x / SUBTILE_PER_MILLITILE - hx, dy = a.y / SUBTILE_PER_MILLITILE - hy;
  // An aim on the spawner's own spot has length 0; the floor of 1 avoids a division by zero and
  // puts both points at the centre.
  const std::int64_t v = std::max<std::int64_t>(fixed::isqrt(dx * dx + dy * dy), 1);
  const std::int64_t e = ls.offset / SUBTILE_PER_MILLITILE;
  // The cosine is taken as the sine of the angle plus 90 degrees. Both factors count 1024 as one,
  // hence the divisions by 1024 below.
  const std::int64_t co = formation::sin_deg(std::int64_t{ls.offset_angle_deg} + 90);
  const std::int64_t si = formation::sin_deg(ls.offset_angle_deg);
  std::int64_t px, py, mx, my;  // the points turned by +angle and by -angle
  if (calib().life_state_wave_point == LifeStateWavePoint::NormaliseThenRotate) {
    // The line is scaled to the offset first and then turned, rounding twice. With dx 3, dy 4 and
    // e 1000, v is 5 and the scaled line is (600, 800); a quarter turn puts the points at (-800,
    // 600) and (800, -600) from the centre.
    const std::int64_t ux = dx * e / v, uy = dy * e / v;
    px = hx + (ux * co - uy * si) / 1024;
    py = hy + (ux * si + uy * co) / 1024;
    mx = hx + (ux * co + uy * si) / 1024;
    my = hy + (uy * co - ux * si) / 1024;
  } else {
    // Here turning and scaling share one division, which can round differently. With dx 1, dy 2, e
    // 5, v 2 and both factors 724, px lies 1 below hx, where the other rule gives 2 below. The
    // wide type holds the triple product.
    const fixed::i128 w = fixed::i128{v} * 1024;
    px = hx + static_cast<std::int64_t>(fixed::i128{e} * (dx * co - dy * si) / w);
    py = hy + static_cast<std::int64_t>(fixed::i128{e} * (dx * si + dy * co) / w);
    mx = hx + static_cast<std::int64_t>(fixed::i128{e} * (dx * co + dy * si) / w);
    my = hy + static_cast<std::int64_t>(fixed::i128{e} * (dy * co - dx * si) / w);
  }
  bool plus_first;
  // The point with the smaller y comes first, unless the two are less than 14 millitiles apart in
  // y; then the larger x decides. With y at 100 and 113 x decides, with 100 and 114 y does.
  if (std::abs(py - my) >= 14)
    plus_first = py < my;
  else
    plus_first = px >= mx;
  const std::uint32_t n = ents.life_n[h];
  // Even waves take the first point and odd waves the other. The first point is worked out again
  // for each wave, so the sides follow the present aim.
  const bool plus = (n % 2 == 0) == plus_first;
  ents.life_n[h] = fixed::add<std::uint32_t>(n, 1);
  const std::int32_t cx =
      fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(plus ? px : mx, SUBTILE_PER_MILLITILE));
  const std::int32_t cy =
      fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(plus ? py : my, SUBTILE_PER_MILLITILE));
  const card::CardDef& u = row(ls.unit);
  const Team team = ents.team[h];
  const std::vector<Vec2> pts =
      formation_points(team, 1, u.collision_radius, u.flying_height > 0, cx, cy);
  require(!pts.empty(), "a formation has at least one point");
  auto level = cards().unit_level(ents.card[h], ls.unit, std::nullopt, ents.level[h]);
  require(level.ok(), "the controller's unit level validated at deploy");
  PendingSpawn s;
  s.team = team;
  s.card = ls.unit;
  s.level = level.value();
  s.pos = pts.front();
  s.owner = ents.id_of(h);
  // A spawner that itself has a source hands that on, so the origin survives a chain of spawns.
  s.source = ents.source[h] != NO_ROW ? ents.source[h] : ents.card[h];
  s.acquire_delay = true;
  return Emission{team, ents.team_seq[h], 0, s};
}

// Steps each spawner through its states: 0 is new, 1 the first delay, 2 waiting for an enemy, 3
// counting the interval. Emissions are collected and created after the loop, as it holds
// references into the unit columns.
void BattleState::life_state_pass() {
  const Calib& c = calib();
  std::vector<Emission>& out = scratch.emissions;
  out.clear();
  if (!any_live(*this, trait::LIFE_STATE)) {
    scratch.first_looks.clear();
    return;
  }
  for (std::uint32_t h = 0; h < ents.len(); ++h) {
    if (!ents.alive[h]) continue;
    const auto& def = row(ents.card[h]).life_state;
    if (!def) continue;
    const card::LifeStateDef& ls = *def;
    const std::int32_t step =
        c.action_spawner_spawn_speed == ActionSpawnSpeed::NotApplied ? c.tick_ms : spawn_step(h);
    std::uint8_t& state = ents.life_state[h];
    std::int32_t& ms = ents.life_ms[h];
    // A new spawner goes on into state 1 in the same pass. With a delay of 100 and steps of 50 it
    // counts to 50, then to 0, and looks on the third pass.
    if (state == 0) {
      state = 1;
      ms = ls.action_delay_ms;
    }
    // This comes before the switch and in every state, so a lost aim is replaced during the delay
    // too, and life_wave sees the new one.
    if (c.life_state_aim_repick == LifeStateAimRepick::OnAimLost) life_repick_lost_aim(h);
    switch (state) {
      case 1:
        if (ms > 0) {
          ms = fixed::sub(ms, step);
        } else if (auto w = life_wave(h, ls, true)) {
          out.push_back(std::move(*w));
          state = 3;
          // The interval after an immediate first wave is one tick short: 1000 ms at 50 ms a tick
          // starts at 950 and brings the next wave after 19 full steps, where state 2 would need
          // 20.
          ms = fixed::sub(ls.interval_ms, c.tick_ms);
        } else {
          state = 2;
        }
        break;
      case 2:
        if (auto w = life_wave(h, ls, false)) {
          out.push_back(std::move(*w));
          state = 3;
          ms = ls.interval_ms;
        }
        break;
      case 3:
        ms = fixed::sub(ms, step);
        if (ms > 0) break;
        if (auto w = life_wave(h, ls, false)) {
          out.push_back(std::move(*w));
          // Adding the interval, not assigning it, carries the overshoot: a timer at -20 with an
          // interval of 1000 restarts at 980.
          ms = fixed::add(ms, ls.interval_ms);
        } else {
          // With nobody in reach the remainder is dropped, and state 2 emits on the first pass
          // that finds a waker.
          state = 2;
          ms = 0;
        }
        break;
      default:
        break;
    }
  }
  scratch.first_looks.clear();
  create_emissions(out, c.life_state_first_update == LifeStateFirstUpdate::CreationTick);
}

}  // namespace skirmosim::state

// The moves of a 16402 unit that does not walk: a pushback ladder tick, a death slide, the pull
// alone (stagger waits and the idle branch), and the dash a hold cancels.

#include <algorithm>

#include "movement/move16402_tick.hpp"
#include "state/held.hpp"
#include "state/phases/path16402_steps.hpp"

namespace skirmosim::state::p16402 {

namespace {

constexpr std::int32_t LADDER_STEP = 25;

// The pull edge: the pull keeps a ground unit out of blocked cells only under the stopping law.
bool pull_edge(const BattleState& s, std::uint32_t i) {
  return !s.ents.flying[i] && s.scratch.pass16402.pull[i] != Vec2{} &&
         s.calib().attract_water_edge == AttractWaterEdge::Client15535PullStops;
}

void separate(BattleState& s, std::uint32_t i, move16402::Contact& c) {
  if (obstacle_tagged(s, i)) return;
  Pass16402& p = s.scratch.pass16402;
  move16402::separation_scan_with(p.index, p.board, i, c, p.no_ally_push[i] != 0,
                                  p.no_enemy_push[i] != 0);
}

// Under the asking laws a laddered ground unit keeps its path request current: the request names
// its goal target, and a route toward it is planned on every ladder tick (on the ladder) or at the
// ladder's end when the release asked for one. The request's flag: a path is still wanted.
void ladder_request(BattleState& s, std::uint32_t i, bool ended) {
  Entities& e = s.ents;
  const Calib& c = s.calib();
  const LadderPathRequest law = c.ladder_path_request;
  if (law == LadderPathRequest::LadderEnd || e.deploy_ms[i] > 0 || stands(s, i) || e.flying[i] ||
      held_under(e, s.cards().buffs, i, c.full_stop_buff_is_stun))
    return;
  const EntityId id = e.id_of(i);
  auto& asks = s.ladder_asks;
  auto it =
      std::find_if(asks.begin(), asks.end(), [&](const auto& a) { return std::get<0>(a) == id; });
  UnitStep u;
  u.goal = goal_target(s, i);
  if (law == LadderPathRequest::Client15535OnRelease) {
    if (it == asks.end()) return;
    std::get<1>(*it) = u.goal;
    if (!ended || !std::get<2>(*it)) return;
  } else if (it == asks.end()) {
    it = asks.insert(asks.end(), {id, u.goal, true});
  } else {
    std::get<1>(*it) = u.goal;
  }
  plan(s, i, u);
  std::get<2>(*it) = !u.standing && e.route[i].empty();
}

}  // namespace

void cancel_dash(BattleState& s, std::uint32_t i) {
  if (s.ents.dash_state[i] == DashState::Dashing) s.scratch.pass16402.ended_dashes.push_back(i);
  s.ents.dash_state[i] = DashState::None;
}

void ladder_tick(BattleState& s, std::uint32_t i) {
  Entities& e = s.ents;
  const Arena& a = s.arena();
  Pass16402& p = s.scratch.pass16402;
  cancel_dash(s, i);
  move16402::Contact contact{{}, 0, e.avoid_offset[i]};
  Vec2 pos = p.board[i].pos;
  if (e.push_speed[i] > 0) {
    separate(s, i, contact);
    if (!e.flying[i]) pos = move16402::eject_from_water(pos, a, a.cols, a.rows);
  }
  const std::int32_t speed = fixed::sub(e.push_speed[i], LADDER_STEP);
  const bool water_stop = !e.flying[i] && (e.deploy_ms[i] > 0 || pull_edge(s, i));
  const Vec2 target = e.push_target[i];
  const move16402::Walked w = move16402::move_towards_extra(
      pos, target, speed, false, contact, e.seg_dir[i], water_stop, a, a.cols, a.rows, p.pull[i]);
  s.scratch.walk_step[i] = std::min({w.dist, speed, move16402::MAX_WALK});
  e.push_applied[i] = w.push;
  e.push_neighbours[i] = w.push_count;
  put(s, i, w.pos);
  s.scratch.pushed[i] = 1;
  e.push_speed[i] = speed;
  e.push_active[i] = speed >= 0;
  replan_recoil(s, i);
  if (!e.push_active[i] && s.calib().ladder_end_route == LadderEndRoute::Client16402Dropped) {
    e.route[i].clear();
    e.route_goal[i].reset();
    e.seg_dir[i] = {};
  }
  ladder_request(s, i, !e.push_active[i]);
}

void death_slide(BattleState& s, std::uint32_t i) {
  Entities& e = s.ents;
  const Arena& a = s.arena();
  Pass16402& p = s.scratch.pass16402;
  plan_at_birth(s, i);
  move16402::Contact contact{{}, 0, e.avoid_offset[i]};
  separate(s, i, contact);
  const Vec2 pos = p.board[i].pos;
  const move16402::Slid slid =
      s.calib().death_slide_aim == DeathSlideAim::FixedEndPoint
          ? move16402::death_slide_toward(pos, native(e.death_slide_end[i]))
          : move16402::death_slide_to(pos, native(e.death_slide_centre[i]),
                                      e.death_slide_radius[i] / fixed::SUBTILE_PER_MILLITILE,
                                      move16402::DEATH_SLIDE_STEP);
  Vec2 push{};
  if (contact.count > 0) {
    push = {contact.push.x / contact.count, contact.push.y / contact.count};
    if (move16402::saturating_len2(push) > move16402::MAX_MEAN_PUSH * move16402::MAX_MEAN_PUSH)
      move16402::normalize_to(push, move16402::MAX_MEAN_PUSH);
  }
  const bool water_stop = !e.flying[i] && (e.deploy_ms[i] > 0 || pull_edge(s, i));
  const Vec2 step = slid.pos.sub(pos).add(push).add(p.pull[i]);
  put(s, i, move16402::grid_move(pos, step, water_stop, a, a.cols, a.rows));
  s.scratch.walk_step[i] = 0;
  e.push_applied[i] = push;
  e.push_neighbours[i] = contact.count;
  const std::uint32_t until = e.death_slide_until[i];
  if (slid.done || (until >= 1 && until <= s.tick)) {
    e.death_slide_radius[i] = 0;
    e.death_slide_centre[i] = {};
  }
}

void pull_only(BattleState& s, std::uint32_t i, bool water_stop) {
  const Vec2 pull = s.scratch.pass16402.pull[i];
  if (pull == Vec2{}) return;
  const Arena& a = s.arena();
  const Vec2 pos = s.scratch.pass16402.board[i].pos;
  put(s, i, move16402::grid_move(pos, pull, water_stop || pull_edge(s, i), a, a.cols, a.rows));
}

void idle(BattleState& s, std::uint32_t i) {
  Entities& e = s.ents;
  if (e.jumping[i]) {
    e.jumping[i] = false;
    e.route[i].clear();
    e.route_goal[i].reset();
    e.seg_dir[i] = {};
  }
  if (s.calib().attract_while_held == AttractWhileHeld::Skipped) return;
  pull_only(s, i, false);
}

}  // namespace skirmosim::state::p16402

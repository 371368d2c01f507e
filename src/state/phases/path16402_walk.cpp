// The walk step of a 16402 unit: contact scans, the stomp clock, the aim and speed, the step,
// and the waypoint pops. Every unit of the ordinary update takes it, a standing one at speed 0,
// so that separation and pulls still move it.

#include <algorithm>
#include <bit>
#include <limits>

#include "movement/jump16402.hpp"
#include "movement/move16402_tick.hpp"
#include "state/phases/path16402_steps.hpp"

namespace skirmosim::state::p16402 {

namespace {

// A point as one word, so that the walk's tests of a point compare it whole, in one test.
[[gnu::always_inline]] inline std::uint64_t word(Vec2 v) { return std::bit_cast<std::uint64_t>(v); }

// The pull a step takes and whether it stops at the water's edge: none while held under the
// skipping law; under the in-mean law the pull joins the contact's push as its sources.
struct Pulled {
  Vec2 pull;
  bool water_stop;
};
[[gnu::always_inline]] inline Pulled take_pull(const BattleState& s, std::uint32_t i,
                                               const UnitStep& u, move16402::Contact& contact) {
  const Calib& c = s.calib();
  const Pass16402& p = s.scratch.pass16402;
  Vec2 pull = p.pull[i];
  if (u.held && c.attract_while_held == AttractWhileHeld::Skipped) pull = {};
  const bool edge = word(p.pull[i]) != 0 && !s.ents.flying[i] &&
                    c.attract_water_edge == AttractWaterEdge::Client15535PullStops;
  const bool water_stop = u.deploying || (edge && word(pull) != 0);
  if (c.attract_contact_mean == AttractContactMean::Client15535InMean && contact.count >= 1) {
    contact.push = contact.push.add(pull);
    contact.count = fixed::add(contact.count, std::max(p.pull_sources[i], 1));
    pull = {};
  }
  return {pull, water_stop};
}

// Advances the stomp clock of a walking unit; true while it pauses.
bool stomp(BattleState& s, std::uint32_t i, const card::CardDef& d) {
  Entities& e = s.ents;
  const std::uint32_t old_ticks = e.move_ticks[i];
  if (old_ticks != std::numeric_limits<std::uint32_t>::max()) e.move_ticks[i] = old_ticks + 1;
  const std::int32_t stop = d.stop_movement_after_ms, wait = d.wait_ms;
  if (stop <= 0) return false;
  std::int32_t clock = fixed::add(e.stomp_clock[i], s.scratch.stomp_credits[i]);
  bool paused = false;
  const std::int32_t period = fixed::add(stop, wait);
  if (clock > stop) {
    if (clock - period >= 0)
      clock -= period;
    else
      paused = true;
  }
  e.stomp_clock[i] = clock;
  if (s.calib().stomp_schedule == StompSchedule::TickIndexMod) {
    const std::int64_t t = fixed::mul<std::int64_t>(std::int64_t{old_ticks} + 1, s.calib().tick_ms);
    std::int64_t m = period != 0 ? t % period : 0;
    if (m < 0) m += period;
    paused = m > stop;
  }
  return paused;
}

std::int32_t pct_of_speed(const BattleState& s, std::uint32_t i, const card::CardDef& d) {
  if (s.calib().dash_chain_pending != DashChainPending::ClientRunToCurrentTarget) return 100;
  const auto& ability = d.ability;
  if (!ability) return 100;
  const auto* chain = ability->effect.get_if<card::AbilityEffect::DashChain>();
  if (chain == nullptr) return 100;
  for (const ChainRun& r : s.chains) {
    if (r.id != s.ents.id_of(i) || r.phase != ChainPhase::Seek) continue;
    if (r.mark == s.tick && r.hit.empty()) return 100;
    return chain->pending_speed_pct;
  }
  return 100;
}

// The unit's speed after its buffs and charge, as `effective_speed` gives it, whose row is `d`: a
// unit with no buff, whose row does not charge, keeps its own, told here without the call.
[[gnu::always_inline]] inline std::int32_t speed_of(const BattleState& s, std::uint32_t i,
                                                    const card::CardDef& d) {
  const std::vector<BuffSlot>& buffs = s.ents.buffs;
  const std::size_t at = std::size_t{status::BUFF_SLOTS} * i;
  if (at + status::BUFF_SLOTS <= buffs.size() && !d.charge &&
      status::all_empty(
          std::span<const BuffSlot, status::BUFF_SLOTS>(buffs.data() + at, status::BUFF_SLOTS)))
    return s.ents.speed[i];
  return s.effective_speed(i);
}

// What the walk answers for a step of nothing: in place, on its aim, all else zero. Out of line,
// as the walk is: inline, its stores crowd the registers of every other step.
[[gnu::noinline]] move16402::Walked stays_at(Vec2 pos) {
  move16402::Walked w;
  w.pos = pos;
  w.reached = true;
  return w;
}

}  // namespace

// The walk step of a standing unit with no route, no plan and no dash facing, as the full step
// takes it: no avoidance, no stomp, no speed and no aim off the spot, so that only the separation
// push and the pull move it, and it keeps its heading.
void stand_step(BattleState& s, std::uint32_t i, const UnitStep& u) {
  Entities& e = s.ents;
  Pass16402& p = s.scratch.pass16402;
  move16402::Contact contact{{}, 0, e.avoid_offset[i]};
  move16402::WalkScans scans;
  scans.separate = !obstacle_tagged(s, i);
  scans.ignore_friends = p.no_ally_push[i] != 0;
  scans.ignore_enemies = p.no_enemy_push[i] != 0;
  StoodMove& m = p.stood[i];
  if (!p.watching) {
    // With no route there is no waypoint for the scans to drop.
    move16402::walk_scans_recalled(p.index, p.board, i, contact, scans);
  } else {
    const auto ignore =
        static_cast<std::uint8_t>((scans.ignore_friends ? 2 : 0) | (scans.ignore_enemies ? 1 : 0));
    // Every unit stepped before this one in the pass took a standing step that changed nothing.
    const bool unmoved = p.still_steps - p.still_base + 1 == p.index.steps;
    // On a board that no body has changed since the last pass, which changed none either, the
    // unit's scan of that pass, asked alike, meets the same bodies as they were.
    if (p.same_board && unmoved && m.scanned + 1 == p.passes && m.separate == scans.separate &&
        m.ignore == ignore) {
      contact.push = m.scan_push;
      contact.count = m.scan_count;
      m.scanned = p.passes;
    } else {
      move16402::walk_scans_recalled(p.index, p.board, i, contact, scans);
      // Of use only while the pass may yet change nothing.
      if (unmoved) {
        m.separate = scans.separate;
        m.ignore = ignore;
        m.scan_push = contact.push;
        m.scan_count = contact.count;
        m.scanned = p.passes;
      }
    }
  }
  contact.offset = move16402::decay_offset(contact.offset);
  const auto [pull, water_stop] = take_pull(s, i, u, contact);
  const Vec2 pos = p.board[i].pos;
  Vec2 to = pos, mean{};
  const std::int32_t count = std::max(contact.count, 0);
  if (contact.offset != 0 || contact.count > 0 || word(pull) != 0) {
    // A move on the spot is a function of the point, the push, the pull and the water law alone
    // (the offset turns a step of nothing), so the last one made from the same is taken again.
    if (m.kept && !s.scratch.kept_off && word(m.pos) == word(pos) &&
        word(m.push) == word(contact.push) && m.count == contact.count &&
        word(m.pull) == word(pull) && m.water_stop == water_stop) {
      to = m.to;
      mean = m.mean;
    } else {
      const Arena& a = s.arena();
      m.pos = pos;
      m.push = contact.push;
      m.count = contact.count;
      m.pull = pull;
      m.water_stop = water_stop;
      const move16402::Pushed w =
          move16402::push_on_spot(pos, contact, water_stop, a, a.cols, a.rows, pull);
      m.to = to = w.pos;
      m.mean = mean = w.push;
      m.kept = true;
    }
  }
  // Its walk step stays the 0 the pass began with.
  if (p.watching) p.still_steps += word(to) == word(pos) && p.board[i].offset == contact.offset;
  e.avoid_offset[i] = contact.offset;
  p.board[i].offset = contact.offset;
  e.push_applied[i] = mean;
  e.push_neighbours[i] = count;
  p.index.pushes += static_cast<std::uint64_t>(count);
  p.index.changes += word(to) != word(pos);
  put(s, i, to);
}

namespace {

// A jumping unit whose route ends in water hops to its last dry point: its route becomes that
// point alone. Out of line: asked only of a unit whose row jumps, under the law of the hop.
[[gnu::noinline]] void hop_water(BattleState& s, std::uint32_t i) {
  Entities& e = s.ents;
  const Arena& a = s.arena();
  const auto cell_of = [&](Vec2 w) {
    return std::pair{fixed::floor_div(w.x, a.cell), fixed::floor_div(w.y, a.cell)};
  };
  const auto dry = [&](std::pair<std::int32_t, std::int32_t> c) {
    if (c.first < 0 || c.second < 0 || c.first >= a.cols || c.second >= a.rows) return true;
    return (move16402::cell_bits_or_none(a, c.first, c.second) & a.bit_water) == 0;
  };
  std::vector<Vec2>& route = e.route[i];
  if (dry(cell_of(route.back()))) return;
  auto landing = cell_of(route.front());
  for (std::size_t k = route.size() - 1; k-- > 0;) {
    if (dry(cell_of(route[k]))) {
      landing = cell_of(route[k]);
      break;
    }
  }
  route.assign(1, a.half_to_subtile_center(landing.first, landing.second));
  move16402::Body& b = s.scratch.pass16402.board[i];
  e.seg_dir[i] =
      move16402::segment_dir(b.pos, jump16402::cell_centre(landing.first, landing.second));
  e.jumping[i] = true;
  b.collidable = false;
}

// Asked at each waypoint a walk passes, with the unit's row.
void jump_trigger(BattleState& s, std::uint32_t i, const card::CardDef& d) {
  if (s.calib().jump_water_hop == JumpWaterHop::Client16402 && d.jump &&
      s.ents.route[i].size() >= 2)
    hop_water(s, i);
}

}  // namespace

void walk_step(BattleState& s, std::uint32_t i, UnitStep& u) {
  Entities& e = s.ents;
  std::vector<Vec2>& route = e.route[i];
  const Calib& c = s.calib();
  Pass16402& p = s.scratch.pass16402;
  const Arena& a = s.arena();
  const card::CardDef& d = row_of(s, i, u);
  move16402::Contact contact{{}, 0, e.avoid_offset[i]};
  // Avoidance, decay and separation. Decay reads and writes only the offset and separation only
  // the push, so both scans run first, over one gathering of the bodies near.
  move16402::WalkScans scans;
  scans.avoid = !u.standing && !(u.held && c.held_unit_avoidance == HeldUnitAvoidance::Masked);
  if (scans.avoid) {
    if (route.size() >= 2) scans.waypoint = native(route.back());
    scans.charging = e.charged[i];
  }
  scans.separate = !obstacle_tagged(s, i);
  scans.ignore_friends = p.no_ally_push[i] != 0;
  scans.ignore_enemies = p.no_enemy_push[i] != 0;
  bool dropped = false;
  if (move16402::walk_scans_recalled(p.index, p.board, i, contact, scans) && !route.empty()) {
    route.pop_back();
    dropped = true;
    if (c.avoidance_drop_segment == AvoidanceDropSegment::Refrozen) e.seg_dir[i] = {};
  }
  // The route's last waypoint in native units, once: the avoidance's while it stands.
  Vec2 next{};
  if (!route.empty()) next = scans.waypoint && !dropped ? *scans.waypoint : native(route.back());
  contact.offset = move16402::decay_offset(contact.offset);
  const bool walking = !u.standing && !u.held && !u.deploying;
  const bool paused = walking && !route.empty() && stomp(s, i, d);
  // Only a walking unit's step reads its speed: a standing, held or deploying one moves at 0.
  std::int32_t speed = 0;
  if (walking && !paused && !u.dash_stand)
    speed =
        fixed::mul(speed_of(s, i, d) / fixed::SUBTILE_PER_MILLITILE, pct_of_speed(s, i, d)) / 100;
  // The aim and the step's speed.
  const Vec2 pos = p.board[i].pos;
  Vec2 aim = pos;
  std::int32_t step_speed = 0;
  if (!route.empty()) {
    if (u.deploying) {
    } else if (u.standing || u.held) {
      if (!u.standing && c.held_facing == HeldFacing::Client15535TowardWaypoint) aim = next;
    } else {
      aim = next;
      step_speed = speed;
      if (c.fly_direct_paths == FlyDirectPaths::Read && u.planned && d.fly_direct_paths)
        aim = u.centre;
    }
  } else if (u.planned && !u.plan_empty) {
    aim = move16402::direct_aim(pos, u.centre,
                                fixed::add(u.walk_radius, d.range) / fixed::SUBTILE_PER_MILLITILE);
    step_speed = speed;
  }
  const bool test =
      step_speed > 0 ||
      (c.zero_step_waypoint_test == ZeroStepWaypointTest::Run && walking && !route.empty()) ||
      (c.held_waypoint_test == HeldWaypointTest::Client15535Run &&
       c.held_facing == HeldFacing::Client15535TowardWaypoint && u.held && !u.standing &&
       !u.deploying && !route.empty());
  if (!route.empty() && word(e.seg_dir[i]) == 0 && test) {
    Vec2 dir = next.sub(pos);
    move16402::normalize_to(dir, move16402::HEADING);
    e.seg_dir[i] = dir;
  }
  const auto [pull, water_stop] = take_pull(s, i, u, contact);
  const bool turn = word(aim) != word(pos) || step_speed > 0;
  // A unit that stays where it stands, with no offset to turn by, no push and no pull, takes a
  // step of nothing.
  const bool still = !turn && contact.offset == 0 && contact.count <= 0 && word(pull) == 0;
  const move16402::Walked w =
      still ? stays_at(pos)
            : move16402::move_towards_extra(pos, aim, step_speed, turn, contact, e.seg_dir[i],
                                            water_stop, a, a.cols, a.rows, pull);
  s.scratch.walk_step[i] = std::min({std::max(w.dist, 1), step_speed, move16402::MAX_WALK});
  e.avoid_offset[i] = contact.offset;
  p.board[i].offset = contact.offset;
  e.push_applied[i] = w.push;
  e.push_neighbours[i] = w.push_count;
  p.index.pushes += static_cast<std::uint64_t>(std::max(w.push_count, 0));
  if (w.turned) e.facing[i] = p.board[i].heading = w.heading;
  if (u.dash_face) {
    Vec2 f = u.dash_face->sub(pos);
    move16402::normalize_to(f, move16402::HEADING);
    if (f != Vec2{}) e.facing[i] = p.board[i].heading = f;
  }
  // Counted for the index's choice of recalling: a walk is most of what moves on a board.
  p.index.changes += word(w.pos) != word(pos);
  put(s, i, w.pos);
  if (w.reached && !route.empty() && test) {
    route.pop_back();
    Vec2 dir{};
    if (!route.empty()) {
      dir = native(route.back()).sub(w.pos);
      move16402::normalize_to(dir, move16402::HEADING);
    }
    e.seg_dir[i] = dir;
    jump_trigger(s, i, d);
  }
}

}  // namespace skirmosim::state::p16402

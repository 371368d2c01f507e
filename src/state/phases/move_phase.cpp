// The Move phase: riders follow their mounts, knockback slides, the ladders of the frame-planned
// arms, hook drags, the planned moves, contacts, and the passes the tick order places here.

#include <algorithm>
#include <span>

#include "combat/spell_hit.hpp"
#include "movement/move16402.hpp"
#include "state/battle_state.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/mechanics/ramps.hpp"
#include "state/mechanics/rams.hpp"
#include "state/mechanics/snipes.hpp"
#include "state/mechanics/spears.hpp"
#include "state/mechanics/stages.hpp"
#include "state/mechanics/wind.hpp"
#include "state/phases/collide.hpp"

namespace skirmosim::state {

namespace {

constexpr std::int32_t HOOK_DRAG_STEP = 9180;       // subtiles a tick
constexpr std::int32_t HOOK_SELF_DRAG_STEP = 8100;  // subtiles a tick
constexpr std::int32_t LADDER_STEP = 25;            // native units of speed lost a tick

// Building footprints for settling a slide or ladder step, from the arena-frame obstacles.
std::span<const arena::Shape> footprints(BattleState& s) {
  // The span returned views this scratch vector, so it holds only until the vector is next filled.
  std::vector<arena::Shape>& shapes = s.scratch.drain.shapes;
  shapes.clear();
  for (const path::Obstacle& o : s.scratch.obstacles[0]) shapes.push_back(o.shape);
  return shapes;
}

// Both callers pass the unit's present position as the fallback.
Vec2 settle(const BattleState& s, std::span<const arena::Shape> shapes, std::uint32_t i,
            Vec2 fallback, Vec2 target) {
  return spell::settle(s.arena(), shapes, s.ents.team[i], s.ents.radius[i], s.ents.flying[i],
                       fallback, target);
}

// Moves step out of the distance d along the line to the target, truncating each axis towards
// zero. A delta of (30000, 40000) with d 50000 and step 9180 gives (5508, 7344). The caller must
// pass a d that is not zero.
Vec2 toward(Vec2 from, Vec2 to, std::int64_t step, std::int64_t d) {
  const Vec2 delta = to.sub(from);
  return from.add({fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(delta.x, step) / d),
                   fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(delta.y, step) / d)});
}

bool outside_grid(const Arena& a, std::int32_t col, std::int32_t row) {
  return col < 0 || col >= a.cols || row < 0 || row >= a.rows;
}

// Which of the rider, slide and hook passes have a unit to act on. Most ticks none has, and one
// walk answers for the three; none of them gives a unit a mount, a slide or a hook.
struct Carried {
  bool rides = false;
  bool slides = false;
  bool hooked = false;
};
Carried carried_now(BattleState& s) {
  const Entities& e = s.ents;
  // Each answer is joined without a branch: the walk reads the three columns of every unit.
  bool rides = false, slides = false, hooked = false;
  for (const std::uint32_t i : live_slots(s)) {
    rides |= e.attached_to[i].has_value();
    slides |= e.knock_ms[i] > 0;
    hooked |= e.hooked_by[i].has_value();
  }
  return {rides, slides, hooked};
}

}  // namespace

// Places each rider from where its mount stands before this phase's slides, drags and planned
// moves. A rider whose mount is dead is left where it is.
void BattleState::carry_riders() {
  for (const std::uint32_t r : live_slots(*this)) {
    const auto& mount = ents.attached_to[r];
    if (!mount || !ents.is_alive(*mount)) continue;
    const std::uint32_t m = mount->index;
    Vec2 f = ents.facing[m];
    // A facing recorded for the mount wins over its present one, but only for the arc offset; the
    // plain offset below turns with the present facing.
    for (const auto& [id, facing] : scratch.mount_facings)
      if (id == *mount) {
        f = facing;
        break;
      }
    std::optional<Vec2> o = rider_arc_offset(r, m, f.x, f.y);
    if (!o) {
      const Vec2 off = ents.attach_offset[r];
      const Vec2 now = ents.facing[m];
      // Turns the offset by the mount's facing, a vector of length 256, with y as forward. Facing
      // (0, 256) leaves the offset as it is, and facing (256, 0) turns (0, 100) into (100, 0).
      o = off == Vec2{}
              ? Vec2{}
              : Vec2{fixed::narrow<std::int32_t>(
                         (std::int64_t{now.y} * off.x + std::int64_t{now.x} * off.y) / 256),
                     fixed::narrow<std::int32_t>(
                         (std::int64_t{now.y} * off.y - std::int64_t{now.x} * off.x) / 256)};
    }
    // A mount a loaded battle put at the edge of the near-arena region keeps its rider in it.
    ents.pos[r] = arena().nearest_near(ents.pos[m].add(*o));
    // A rider in the middle of an attack keeps its own heading.
    if (ents.attack_phase[r] == AttackPhase::Idle) ents.facing[r] = ents.facing[m];
  }
}

// Spreads the displacement left over the time left, so rounding never loses any of it. With 50 ms
// ticks, 1000 subtiles over 150 ms go as 333, 333 and 334, the last step taking all that remains.
void BattleState::step_knock_slides() {
  bool moved = false;
  // Gathered for the first sliding unit: most ticks have none.
  std::span<const arena::Shape> shapes;
  const std::int32_t t = calib().tick_ms;
  for (const std::uint32_t i : live_slots(*this)) {
    const std::int32_t k = ents.knock_ms[i];
    if (k <= 0) continue;
    if (!moved) shapes = footprints(*this);
    const Vec2 rem = ents.knock_rem[i];
    const Vec2 step =
        k <= t ? rem
               : Vec2{fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(t, rem.x) / k),
                      fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(t, rem.y) / k)};
    ents.pos[i] = settle(*this, shapes, i, ents.pos[i], ents.pos[i].add(step));
    // The planned step is deducted even when settling put the unit elsewhere, so blocked travel is
    // not made up later.
    ents.knock_rem[i] = rem.sub(step);
    ents.knock_ms[i] = std::max(k - t, 0);
    if (ents.knock_ms[i] == 0) ents.knock_rem[i] = {};
    moved = true;
  }
  if (moved) spatial.rebuild(ents);
}

// Walks each pushed unit towards its push target in millitiles, by a speed that falls every tick,
// then converts back to subtiles to settle it.
void BattleState::step_pushback_ladders() {
  // Both columns are zeroed and stamped even when nothing is pushed, so units without a push read
  // zero for this tick.
  scratch.pushed.assign(ents.len(), 0);
  scratch.walk_step.assign(ents.len(), 0);
  scratch.pushed.filled_for(tick);
  scratch.walk_step.filled_for(tick);
  const Arena& a = arena();
  const std::int32_t cell = a.cell;
  const std::span<const arena::Shape> shapes = footprints(*this);
  bool moved = false;
  for (const std::uint32_t i : ents.live_indices()) {
    if (!ents.push_active[i]) continue;
    const Vec2 pos = ents.pos[i];
    const Vec2 p{pos.x / fixed::SUBTILE_PER_MILLITILE, pos.y / fixed::SUBTILE_PER_MILLITILE};
    const Vec2 d = ents.push_target[i].sub(p);
    const std::int32_t l2 = move16402::saturating_len2(d);
    // The length is at least 1 because it divides below, even when the unit stands on its target.
    const std::int32_t l = l2 < 4 ? 1 : std::max(1, static_cast<std::int32_t>(fixed::isqrt(l2)));
    const std::int32_t speed = fixed::sub(ents.push_speed[i], LADDER_STEP);
    const std::int32_t s = std::min({l, speed, move16402::MAX_WALK});
    // The direction is scaled to 256 and truncated twice. For d (300, 400) and s 50, u is (153,
    // 204) and the step (29, 39).
    const Vec2 u{fixed::mul(d.x, 256) / l, fixed::mul(d.y, 256) / l};
    const Vec2 step{fixed::mul(u.x, s) / 256, fixed::mul(u.y, s) / 256};
    Vec2 q = p.add(step);
    const std::int32_t col = pos.x / cell, row = pos.y / cell;
    const std::int32_t x0 = col * move16402::CELL, y0 = row * move16402::CELL;
    // The step is held inside the present cell only where the next cell that way is off the grid;
    // other cell borders are crossed freely.
    if (step.x > 0 && q.x - x0 > 499 && outside_grid(a, col + 1, row)) q.x = x0 + 499;
    if (step.x < 0 && q.x - x0 < 0 && outside_grid(a, col - 1, row)) q.x = x0;
    if (step.y > 0 && q.y - y0 > 499 && outside_grid(a, col, row + 1)) q.y = y0 + 499;
    if (step.y < 0 && q.y - y0 < 0 && outside_grid(a, col, row - 1)) q.y = y0;
    scratch.pushed[i] = 1;
    scratch.walk_step[i] = s;
    ents.pos[i] = settle(*this, shapes, i, pos,
                         {fixed::mul(q.x, fixed::SUBTILE_PER_MILLITILE),
                          fixed::mul(q.y, fixed::SUBTILE_PER_MILLITILE)});
    ents.push_speed[i] = speed;
    // A speed of exactly zero keeps the push active. From 60 the ticks give 35, 10 and -15, and
    // the third ends the push and drops the route kept from before it.
    ents.push_active[i] = speed >= 0;
    if (speed < 0) {
      ents.route[i].clear();
      ents.route_goal[i].reset();
      ents.seg_dir[i] = {};
    }
    moved = true;
  }
  if (moved) spatial.rebuild(ents);
}

// Handles two drags. A unit whose own special is on a live anchor that is not a troop pulls itself
// there; otherwise the anchor pulls the unit in. The tests that end a hook without a drag step
// come first where they can, and a pushed or sliding unit keeps its hook but is not dragged.
void BattleState::step_hook_drags() {
  if (calib().special_hook != SpecialHook::ClientHookDrag) return;
  bool moved = false;
  for (const std::uint32_t v : live_slots(*this)) {
    // Most units are hooked by nothing: asked before the hook is copied.
    if (!ents.hooked_by[v]) continue;
    // A copy, since the resets below empty the column while the hook is still needed after the
    // release.
    const auto hook = ents.hooked_by[v];
    const std::uint32_t a = hook->index;
    const bool anchor_live = ents.is_alive(*hook);
    const bool paused = ents.push_active[v] || ents.knock_ms[v] > 0;
    if (ents.special_on[v] == hook && anchor_live && ents.kind[a] != EntityKind::Troop) {
      const auto& special = row(ents.card[v]).special;
      if (!special) {
        ents.hooked_by[v].reset();
        end_special(v);
        continue;
      }
      if (paused) continue;
      const std::int64_t d = fixed::isqrt(ents.pos[a].dist2(ents.pos[v]));
      const std::int64_t gap =
          d - fixed::add<std::int64_t>(fixed::add(special->drag_margin, ents.radius[v]),
                                       ents.radius[a]);
      if (gap <= 0) {
        ents.hooked_by[v].reset();
        end_special(v);
        prime_after_release(v);
        continue;
      }
      // The step is capped by the gap, so the unit does not overshoot; the release waits for a
      // later tick that finds no gap left.
      ents.pos[v] = collide::clamp_to(
          arena(),
          toward(ents.pos[v], ents.pos[a], std::min<std::int64_t>(gap, HOOK_SELF_DRAG_STEP), d));
      moved = true;
      continue;
    }
    if (ents.special_on[v] == hook && !anchor_live) {
      ents.hooked_by[v].reset();
      end_special(v);
      continue;
    }
    // Ends the extra tick set up at release below. It is asked before the pause, so a push cannot
    // prolong it.
    if (ents.drag_idle[v]) {
      ents.drag_idle[v] = false;
      ents.hooked_by[v].reset();
      continue;
    }
    if (!anchor_live || !row(ents.card[a]).special) {
      ents.hooked_by[v].reset();
      continue;
    }
    if (paused) continue;
    const std::int64_t d = fixed::isqrt(ents.pos[a].dist2(ents.pos[v]));
    const std::int64_t reach = fixed::add<std::int64_t>(
        fixed::add(row(ents.card[a]).special->drag_margin, ents.radius[v]), ents.radius[a]);
    // Released without moving when a full step would end inside the reach. With a reach of 20000,
    // a distance of 29180 still steps, to exactly 20000, while 29000 releases.
    if (d < 1 || d - HOOK_DRAG_STEP < reach) {
      // Read before end_drag, so the answer is that of the drag as it stood.
      const bool names_v = ents.special_on[a] == ents.id_of(v);
      end_drag(v, a, hook->generation);
      if (names_v) prime_after_release(a);
      if (calib().hook_release == HookRelease::ClientIdleTick) {
        // The hook is put back for one more tick, and the flag makes the next pass drop it.
        ents.hooked_by[v] = hook;
        ents.drag_idle[v] = true;
      }
      if (calib().hook_drag_route == HookDragRoute::Client16402Dropped) {
        ents.route[v].clear();
        ents.route_goal[v].reset();
        ents.seg_dir[v] = {};
      }
      continue;
    }
    ents.pos[v] = collide::clamp_to(arena(), toward(ents.pos[v], ents.pos[a], HOOK_DRAG_STEP, d));
    moved = true;
  }
  if (moved) spatial.rebuild(ents);
}

void BattleState::apply_moves(bool arm) {
  // Holds the positions after slides, ladders and drags but before the planned moves.
  scratch.move_start = ents.pos;
  scratch.move_start.filled_for(tick);
  // The moves, the arena and the points are taken once: a step moves units and makes none.
  const std::span<const Vec2> moves = scratch.moves.of(tick);
  const Arena& a = arena();
  Vec2* const pos = ents.pos.data();
  for (const std::uint32_t i : live_slots(*this)) {
    if (i >= moves.size() || moves[i] == Vec2{}) continue;
    const Vec2 q = collide::clamp_to(a, pos[i].add(moves[i]));
    // Flying units, and all units under the arm, are only clamped to the arena; the other ground
    // units also go through the dry step.
    pos[i] = arm || ents.flying[i] ? q : collide::dry_step(a, pos[i], q);
  }
}

// The forced movements come before the planned moves, which start from wherever those left each
// unit. Ladders and contacts run here only when the arm is off. The later passes are skipped when
// they have no unit or run to act on, except the ramp note, which closes every phase and so sees
// the final positions.
void BattleState::phase_move() {
  const bool arm = arm16402();
  const Carried carried = carried_now(*this);
  if (carried.rides) carry_riders();
  if (carried.slides) step_knock_slides();
  if (!arm) step_pushback_ladders();
  if (carried.hooked) step_hook_drags();
  apply_moves(arm);
  if (!arm) collide::contact_step(*this);
  if (any_live(*this, trait::CHARGE)) charge_pass();
  if (!evo.snipers.empty()) snipe_pass(*this, evo);
  if (!evo.spears.empty()) spear_pass(*this, evo.spears);
  if (!evo.rams.empty()) ram_pass(*this, evo);
  if (!evo.stages.empty()) stage_pass(*this, evo.stages);
  if (!evo.winds.empty()) wind_pass(*this, evo.winds);
  note_ramp_walks(*this, warps);
}

}  // namespace skirmosim::state

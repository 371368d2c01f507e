/*
 * Runs one tick for one body against a board it only reads: either a walking step or one rung of a
 * knockback ladder. Both gather the pushes of overlapping bodies in a local Contact and then hand
 * it to move_towards_extra, which spends it. Nothing is kept between calls, so the caller must
 * store the returned position and offset or remaining length and pass them in on the next tick.
 */
#include "movement/move16402_tick.hpp"

#include <vector>

namespace skirmosim::move16402 {

namespace {

const Body& body_of(std::span<const Body> bodies, std::uint32_t me) {
  require(me < bodies.size(), "body index outside the contact board");
  return bodies[me];
}

}  // namespace

ContactStep contact_step(std::span<const Body> bodies, std::uint32_t me, Vec2 aim,
                         std::int32_t speed, bool set_dir, Vec2 seg, std::int32_t offset,
                         bool deploying, bool attacking, std::optional<Vec2> waypoint,
                         const Arena& arena) {
  const Body& self = body_of(bodies, me);
  const Index index = Index::covering(arena.cols, arena.rows);
  Contact contact{{}, 0, offset};
  ContactStep out;
  if (!attacking)
    out.waypoint_blocked = avoidance_scan(index, bodies, me, contact, waypoint, false);
  // Decay comes after the scan, so the step turns by the same value the caller stores: 200 after
  // the scan becomes 190. An attacking body skips the scan, yet its offset still fades.
  contact.offset = decay_offset(contact.offset);
  out.offset = contact.offset;
  separation_scan_with(index, bodies, me, contact, false, false);
  const Walked w = move_towards_extra(self.pos, aim, speed, set_dir, contact, seg, deploying, arena,
                                      arena.cols, arena.rows, {});
  out.pos = w.pos;
  out.heading = w.turned ? w.heading : self.heading;
  out.arrived = w.reached;
  return out;
}

PushbackStep pushback_step(std::span<const Body> bodies, std::uint32_t me, Vec2 target,
                           std::int32_t remaining, std::int32_t offset, bool deploying,
                           const Arena& arena) {
  const Body& self = body_of(bodies, me);
  Contact contact{{}, 0, offset};
  Vec2 p = self.pos;
  if (remaining > 0) {
    separation_scan_with(Index::covering(arena.cols, arena.rows), bodies, me, contact, false,
                         false);
    if (!self.flying) p = eject_from_water(p, arena, arena.cols, arena.rows);
  }
  PushbackStep out;
  // From 25 the ladder drops to 0 and stays active; the next tick starts at 0, gathers no pushes,
  // reaches -25 and ends.
  out.remaining = fixed::sub(remaining, LADDER_STEP);
  out.active = out.remaining >= 0;
  // A spent ladder (remaining below 0) steps that far away from the target.
  out.pos = move_towards_extra(p, target, out.remaining, false, contact, {},
                               deploying && !self.flying, arena, arena.cols, arena.rows, {})
                .pos;
  return out;
}

}  // namespace skirmosim::move16402

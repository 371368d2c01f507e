// Deploy formations: the members a play lays out around its point, in the side's own frame and in
// native units; the square grid of the engine's own layout; rider arcs.

#include <algorithm>
#include <string>
#include <utility>

#include "core/recent.hpp"
#include "movement/formation_geometry.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

using card::CardDef;
using card::CardKind;
using fixed::add;
using fixed::mul;
using fixed::neg;
using fixed::sub;

// Finds the inclusive range of y, in native units of the side's frame, where ground members may
// stand in the tile column of nx. It probes the centre of each tile row with the same territory
// test as the deploy check. No value means no clamp: the rule is off, no row is legal, or the
// range is too tall to matter.
std::optional<std::pair<std::int32_t, std::int32_t>> BattleState::ground_y_range(
    Team team, std::uint16_t card, std::int32_t nx) const {
  const Calib& c = config.calib;
  if (c.formation_ground_y_clamp == GroundYClamp::None) return std::nullopt;
  const Arena& a = config.arena;
  const PlacementKind kind = deploy_rule(card);
  const std::vector<Rect> rects =
      enemy_no_deploy_rects(static_cast<std::uint8_t>(team_index(team)));
  // Two half cells make a tile and 18 subtiles one native unit, so a cell of 9000 gives a native
  // tile of 9000 / 9 = 1000.
  const std::int32_t t = a.cell / 9;
  const std::int32_t col = fixed::div(nx, t);
  const std::int32_t hn = a.height / 18;
  const std::int32_t rows = hn / t;
  const bool red = team == Team::Red;
  std::optional<std::int32_t> low, high;
  for (std::int32_t i = 0; i < rows; ++i) {
    const Vec2 own{mul(add(mul(col, t), t / 2), 18), mul(add(mul(i, t), t / 2), 18)};
    const Vec2 probe = a.from_frame(red, own);
    if (a.territory_zone(probe, red, kind, rects) != arena::ZONE_LEGAL) continue;
    // Only the first and last legal rows are kept; illegal rows between them stay inside the
    // range.
    if (!low) low = i;
    high = i;
  }
  if (!low) return std::nullopt;
  std::int32_t lo = 0;
  std::int32_t hi = 0;
  if (c.formation_ground_y_clamp == GroundYClamp::Client16402DeployColumnRange && red) {
    // Red's bounds are counted from the far edge and land differently. With t = 1000, 32 rows and
    // legal rows 2 to 14, Red gets 32000 - 29000 = 3000 and 32000 - 17499 = 14501, while the other
    // branch gives 2000 and 14500.
    lo = sub(hn, mul(t, rows - 1 - *low));
    hi = sub(hn, add(mul(t, rows - 1 - *high), t / 2 - 1));
  } else {
    lo = mul(t, *low);
    hi = add(mul(t, *high), t / 2);
  }
  // A range covering half the arena's height or more does not clamp.
  if (sub(hi, lo) >= a.height / 36) return std::nullopt;
  return std::make_pair(lo, hi);
}

// An explicit member list replaces both counts, and an empty one gives 0. Otherwise the own count
// is at least 1 and a negative second count adds nothing.
std::int32_t BattleState::formation_size(std::uint16_t card) const {
  const CardDef& d = row(card);
  if (d.summon_members) return static_cast<std::int32_t>(d.summon_members->size());
  const auto& second = d.formation.second_summon;
  const bool has_second = second && second->unit != card::NO_ROW;
  return add(std::max(d.count, 1), has_second ? std::max(second->count, 0) : 0);
}

// Works in two passes over the same index k: first the points, then the spawn records with level,
// delay and position. Without an explicit list, indexes below n are the played card and the rest
// the second summon, so unit_of, the offsets and the staggers must agree on that order.
std::vector<PendingSpawn> BattleState::formation_members_with(Team team, std::uint16_t card,
                                                              std::int32_t level, std::int32_t x,
                                                              std::int32_t y) const {
  const Calib& c = config.calib;
  const Arena& a = config.arena;
  const CardDef& d = row(card);
  const bool red = team == Team::Red;
  const std::int32_t W = a.width;
  const std::int32_t H = a.height;
  const std::int32_t wn = W / 18;
  const std::int32_t hn = H / 18;
  // A quarter of a native tile, since a tile is cell / 9.
  const std::int32_t margin = a.cell / 36;

  const std::int32_t n = std::max(d.count, 1);
  const auto& second = d.formation.second_summon;
  const bool has_second = second && second->unit != card::NO_ROW;
  const std::int32_t m = has_second ? std::max(second->count, 0) : 0;
  const bool explicit_list = d.summon_members.has_value();
  const std::int32_t total = formation_size(card);

  const auto unit_of = [&](std::int32_t k) -> std::uint16_t {
    if (explicit_list) return (*d.summon_members)[static_cast<std::size_t>(k)].unit;
    if (k < n) return card;
    require(has_second, "k >= n only with a second summon");
    return second->unit;
  };
  const auto flies = [&](std::uint16_t u) { return row(u).flying_height > 0; };

  // Zero means unset here: the summon radius falls back to the spawn radius, then to the row's
  // collision radius.
  std::int32_t radius_sub = d.formation.summon_radius;
  if (radius_sub == 0) radius_sub = d.formation.spawn_radius;
  if (radius_sub == 0) radius_sub = d.collision_radius;
  const std::int32_t radius = radius_sub / 18;
  const std::int32_t width = d.formation.summon_width / 18;

  std::vector<Vec2> points(static_cast<std::size_t>(std::max(total, 0)));
  if (c.formation_layout == FormationLayout::EngineGrid) {
    // The grid uses the played row's radius and flight for all members, second summons included,
    // and skips the native-unit steps of the other branch.
    points = formation_grid(team, total, d.collision_radius, flies(card), x, y);
  } else {
    // From here the centre is in the side's own frame, so one set of offsets serves both sides;
    // to_world turns each result back.
    const Vec2 own = a.from_frame(red, Vec2{x, y});
    std::int32_t cx = own.x / 18;
    std::int32_t cy = own.y / 18;
    std::int32_t sx = 0;
    std::int32_t sy = 0;
    if (c.formation_ground_deploy_point == GroundDeployPoint::Client16402OneUnit) {
      // The one-unit shift tests the world x, not the own-frame one. Left of the middle Red gets
      // +1 and Blue -1; on the right half x stays unshifted.
      sx = x < W / 2 ? (red ? 1 : -1) : 0;
      sy = red ? 1 : 0;
    }
    const auto to_world = [&](Vec2 native) {
      return a.from_frame(red, Vec2{mul(native.x, 18), mul(native.y, 18)});
    };
    const auto ground_check = [&](Vec2 p) {
      const bool off = p.x < 0 || p.y < 0 || p.x > W || p.y > H;
      // The bounds test comes first, so touching_bits is asked only about points inside the arena.
      // If no passable ground is found the point stays as it is.
      if (off || (a.touching_bits(p) & a.bit_water))
        if (auto g = a.nearest_passable_ground(p, red)) return *g;
      return p;
    };
    if (total == 1) {
      // A lone unit keeps its exact tap unless a rule moves it. Going through native units would
      // lose up to 17 subtiles: x = 100 becomes 5 and returns as 90.
      const std::uint16_t u = unit_of(0);
      const bool snap = d.kind != CardKind::Building &&
                        c.placement_tap_snap == TapSnap::TileCentre &&
                        c.formation_ground_deploy_point == GroundDeployPoint::Client16402OneUnit;
      const bool clamp = c.placement_troop_tower_taps == TroopTowerTaps::HalfOpenRelocate;
      Vec2 p{x, y};
      if (!flies(u) && (snap || clamp)) {
        std::optional<Vec2> native;
        if (snap) {
          // The snapped path takes the ground shift and is raised to the lower bound; the upper
          // bound is not applied to a lone unit.
          native = Vec2{add(cx, sx), add(cy, sy)};
          if (clamp)
            if (auto r = ground_y_range(team, card, cx)) native->y = std::max(native->y, r->first);
        } else if (auto r = ground_y_range(team, card, cx); r && cy < r->first) {
          // Without the snap only a point below the range is rebuilt, and it gets no ground shift.
          native = Vec2{cx, r->first};
        }
        if (native) p = ground_check(to_world(*native));
      }
      points[0] = p;
    } else if (total >= 2) {
      std::uint8_t lane = formation::nearest_lane(a, own.x, own.y);
      // Only a plain ground line searches for a better centre. The offsets are worked out first
      // because the search must fit the whole line, not just its middle.
      if (m == 0 && d.formation.summon_width != 0 && n >= 2 && !explicit_list && !flies(card)) {
        std::vector<Vec2> offsets;
        for (std::int32_t k = 0; k < n; ++k)
          offsets.push_back(
              formation::member_offset({n, 0, radius, width, d.formation.spawn_angle_shift_deg,
                                        lane, c.lane_id_based_deploy_sequence},
                                       k));
        // Under the reflected frame Red's line is searched as its mirror image: the offsets and
        // the shift are negated in x, and the x found is mirrored back with wn - x.
        const bool reflect = red && c.line_frame == LineFrame::Client15535YReflection;
        std::vector<Vec2> negated = offsets;
        for (Vec2& o : negated) o.x = neg(o.x);
        std::optional<Vec2> found;
        if (c.line_centre_search == LineCentreSearch::Client15535InterleavedFirstRing &&
            (!red || c.line_frame == LineFrame::Client15535YReflection)) {
          if (reflect) {
            // This search starts from the world point, so Red's answer must be turned on both axes
            // to return to the own frame. The other search already works with the own y and needs
            // only x mirrored.
            if (auto f = formation::line_centre_client(x / 18, y / 18, negated, neg(sx), sy, wn, hn,
                                                       true))
              found = Vec2{sub(wn, f->x), sub(hn, f->y)};
          } else {
            found = formation::line_centre_client(x / 18, y / 18, offsets, sx, sy, wn, hn, false);
          }
        } else if (reflect) {
          if (auto f = formation::line_centre(sub(wn, cx), cy, negated, neg(sx), sy, wn))
            found = Vec2{sub(wn, f->x), f->y};
        } else {
          found = formation::line_centre(cx, cy, offsets, sx, sy, wn);
        }
        // When the search finds nothing, the tapped centre stays.
        if (found) {
          cx = found->x;
          cy = found->y;
        }
        // The lane can change once the centre has moved, and member_offset depends on it, so it is
        // taken again before the offsets are laid out.
        if (c.line_lane == LineLane::Client15535LineCentre)
          lane = formation::nearest_lane(a, mul(cx, 18), mul(cy, 18));
      }
      std::optional<std::pair<std::int32_t, std::int32_t>> range;
      // Asked after the line search, because the range belongs to the column of the final centre.
      if (c.formation_ground_y_clamp != GroundYClamp::None) range = ground_y_range(team, card, cx);
      // Explicit offsets normally have their x negated. Red keeps the sign only for rows marked as
      // mirrored, under this frame law, with the tap in lane 1 of its own frame.
      const bool keep_x =
          red && d.summon_offsets_x_mirrored &&
          c.explicit_offsets_frame == ExplicitOffsetsFrame::OwnerFrameNegatedSide1LeftLaneXMirror &&
          formation::nearest_lane(a, own.x, own.y) == 1;
      for (std::int32_t k = 0; k < total; ++k) {
        const bool ground = !flies(unit_of(k));
        Vec2 off;
        if (explicit_list) {
          const auto& mem = (*d.summon_members)[static_cast<std::size_t>(k)];
          off = Vec2{keep_x ? mem.offset_x : neg(mem.offset_x), neg(mem.offset_y)};
        } else {
          off = formation::member_offset({n, m, radius, width, d.formation.spawn_angle_shift_deg,
                                          lane, c.lane_id_based_deploy_sequence},
                                         k);
        }
        // The one-unit shift is for ground members only; fliers in the same formation are laid out
        // around the plain centre.
        const Vec2 origin = ground ? Vec2{add(cx, sx), add(cy, sy)} : Vec2{cx, cy};
        Vec2 p = origin + off;
        // std::clamp would not do, as it needs ordered bounds: with one legal row, Red's range can
        // be inverted. Row 2 in the 32-row example gives 3000 and 2501.
        if (ground && range)
          p.y = p.y <= range->first ? range->first : std::min(p.y, range->second);
        // std::clamp is undefined when its lower bound exceeds the upper, so an arena too small
        // for both margins faults first.
        if (sub(wn, margin) < margin || sub(hn, margin) < margin)
          fault("min > max. min = " + std::to_string(margin) +
                ", max = " + std::to_string(std::min(wn, hn) - margin));
        p.x = std::clamp(p.x, margin, wn - margin);
        p.y = std::clamp(p.y, margin, hn - margin);
        // The water check must follow the range and margin clamps, since those can themselves push
        // a member onto water.
        Vec2 world = to_world(p);
        if (ground) world = ground_check(world);
        points[static_cast<std::size_t>(k)] = world;
      }
    }
  }

  std::vector<PendingSpawn> out;
  out.reserve(points.size());
  const std::int32_t pdelay = d.formation.summon_deploy_delay_ms;
  const std::int32_t qdelay = d.formation.summon_deploy_delay_second_ms;
  for (std::int32_t k = 0; k < total; ++k) {
    PendingSpawn s;
    s.team = team;
    s.card = unit_of(k);
    s.source = card;
    // The level passed in belongs to the played card. A member of another row needs its own level
    // derived from it, and the levels must have been validated earlier or the require fails.
    if (s.card == card) {
      s.level = level;
    } else {
      auto ul = cards().unit_level(card, s.card, std::nullopt, level);
      require(ul.ok(), "member levels validated at check_levels");
      s.level = ul.value();
    }
    s.pos = points[static_cast<std::size_t>(k)];
    std::int32_t stagger = 0;
    if (c.formation_deploy_stagger == DeployStagger::None) {
      stagger = 0;
    } else if (pdelay > 0 && d.kind == CardKind::Building) {
      // All members of a building's summon wait the same delay. Elsewhere the delay grows with the
      // index: 100 ms gives 0, 100, 200. The second delay applies only when the first is not
      // positive: with n = 2 and 100 ms the members wait 0, 0, 100, 200.
      stagger = pdelay;
    } else if (pdelay > 0 && k >= 1) {
      stagger = mul(k, pdelay);
    } else if (qdelay > 0 && k >= n) {
      stagger = mul(qdelay, k - n + 1);
    }
    const std::int32_t dt = row(s.card).deploy_time_ms;
    // A member with no deploy time gets no stagger at all, and without a stagger deploy_ms keeps
    // its default.
    if (stagger > 0 && dt > 0) {
      s.deploy_ms = add(dt, stagger);
      s.stagger_ms = stagger;
    }
    if (total >= 2 && c.first_tower_pick != FirstTowerPick::CurrentX && d.kind == CardKind::Troop)
      s.summon_x = x;
    // The tapped x stored just above is the same for every member, whatever its own position.
    out.push_back(std::move(s));
  }
  return out;
}

// Lays n units in a near-square grid, one diameter apart, with each row centred on its own count.
// For n = 5 there are 3 columns and 2 rows: dx is -2r, 0, 2r in the first row and -r, r in the
// second, with dy at r and -r. A count of 1 or less returns the tapped point unclamped.
std::vector<Vec2> BattleCore::formation_grid(Team team, std::int32_t n, std::int32_t radius,
                                             bool flying, std::int32_t x, std::int32_t y) const {
  if (n <= 1) return {Vec2{x, y}};
  const Arena& a = config.arena;
  // Guards the std::clamp below, which needs a maximum of at least 0.
  if (a.width < 0 || a.height < 0)
    fault("min > max. min = 0, max = " + std::to_string(std::min(a.width, a.height)));
  std::int32_t cols = static_cast<std::int32_t>(fixed::isqrt(n));
  if (cols * cols < n) ++cols;
  const std::int32_t rows = (n + cols - 1) / cols;
  const std::int32_t d = mul(2, radius);
  std::vector<Vec2> out;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t v = i / cols;
    const std::int32_t u = i % cols;
    const std::int32_t cnt = std::min(n - cols * v, cols);
    // The diameter is even, so the shift halves exactly, for negative products too.
    std::int32_t dx = mul(d, 2 * u - cnt + 1) >> 1;
    std::int32_t dy = mul(d, rows - 1 - 2 * v) >> 1;
    if (team == Team::Red) {
      dx = neg(dx);
      dy = neg(dy);
    }
    Vec2 p{std::clamp(add(x, dx), 0, a.width), std::clamp(add(y, dy), 0, a.height)};
    // A ground unit whose place touches water falls back to the tapped point, so several units can
    // share it.
    if (!flying && (a.touching_bits(p) & a.bit_water)) p = Vec2{x, y};
    out.push_back(p);
  }
  return out;
}

// Adds a second pass to the grid for ground units. The grid's fallback is the tap, which may
// itself be in water or, for a single unit, off the arena; such points move to the nearest
// passable ground when there is any.
std::vector<Vec2> BattleCore::formation_points(Team team, std::int32_t n, std::int32_t radius,
                                               bool flying, std::int32_t x, std::int32_t y) const {
  std::vector<Vec2> pts = formation_grid(team, n, radius, flying, x, y);
  if (flying) return pts;
  const Arena& a = config.arena;
  for (Vec2& p : pts) {
    const bool off = p.x < 0 || p.y < 0 || p.x > a.width || p.y > a.height;
    if (off || (a.touching_bits(p) & a.bit_water))
      if (auto g = a.nearest_passable_ground(p, team == Team::Red)) p = *g;
  }
  return pts;
}

namespace {

// The degree a heading rounds to, a function of the heading alone, costs a few hundred sines; a
// mount keeps its heading for many ticks and its riders ask it each tick, so the last few are
// kept per thread.
std::int32_t rounded_degree_of(std::int32_t vx, std::int32_t vy, bool keep) {
  if (!keep) return formation::rounded_degree(vx, vy);
  // One cache per thread needs no lock, and a cached answer equals a computed one because the
  // degree depends only on the heading.
  thread_local Recent<std::pair<std::int32_t, std::int32_t>, std::int32_t> kept;
  return kept.ask({vx, vy},
                  [](const auto& v) { return formation::rounded_degree(v.first, v.second); });
}

}  // namespace

// Spreads the riders over an arc behind the heading. With 3 riders, a maximum angle of 90 and no
// shift, riders 0, 1 and 2 get 240, 210 and 180 degrees, to which the mount's rounded heading is
// added. No value means there is no arc: the law puts riders at the centre, or the mount has no
// attach radius.
std::optional<Vec2> BattleState::arc_offset(std::uint32_t mount, std::uint16_t rider_card,
                                            std::int32_t k, std::int32_t vx,
                                            std::int32_t vy) const {
  if (config.calib.rider_offset_law == RiderOffsetLaw::MountCentre) return std::nullopt;
  const auto& attach = row(ents.card.at(mount)).attach;
  if (!attach || !attach->radius) return std::nullopt;
  // At least 1, because the angle is divided by it.
  const std::int32_t c = std::max(attach->number, 1);
  const auto& rf = row(rider_card).formation;
  const std::int32_t base =
      add(add(180, rf.spawn_angle_shift_deg),
          fixed::narrow<std::int32_t>(mul<std::int64_t>(c - 1 - k, rf.spawn_max_angle_deg) / c));
  return formation::ring_offset_native(*attach->radius,
                                       add(rounded_degree_of(vx, vy, !scratch.kept_off), base));
}

// The rider's place on the arc comes from how far its team sequence number follows the mount's:
// the next number gives 0. The subtraction is unsigned, so a rider numbered at or before its mount
// wraps to a large value and, like any number past the end, takes the last place.
std::optional<Vec2> BattleState::rider_arc_offset(std::uint32_t rider, std::uint32_t mount,
                                                  std::int32_t vx, std::int32_t vy) const {
  const auto& attach = row(ents.card.at(mount)).attach;
  if (!attach) return std::nullopt;
  const std::uint32_t c = static_cast<std::uint32_t>(std::max(attach->number, 1));
  const std::uint32_t diff = ents.team_seq.at(rider) - ents.team_seq.at(mount) - 1u;
  const std::int32_t k = static_cast<std::int32_t>(std::min(c - 1, diff));
  return arc_offset(mount, ents.card.at(rider), k, vx, vy);
}

}  // namespace skirmosim::state

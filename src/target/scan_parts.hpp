#pragma once
// What the plain scan and the one among crowds share: their reach, the gathering of candidates,
// the candidate tests and the pick of the best. Internal to them.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "core/fixed.hpp"
#include "target/target.hpp"

namespace skirmosim::target {

namespace {

std::int64_t measure(state::ChaseDropMeasure law, Vec2 d) {
  const std::int64_t ax = d.x < 0 ? -std::int64_t{d.x} : d.x;
  const std::int64_t ay = d.y < 0 ? -std::int64_t{d.y} : d.y;
  return law == state::ChaseDropMeasure::MaxAbs ? std::max(ax, ay) : ay;
}

bool same(const std::optional<EntityId>& barred, const Entities& e, std::uint32_t c) {
  return barred && *barred == e.id_of(c);
}

struct Near {
  std::int64_t d2;
  std::uint32_t index;
};

// Whether the scan passes over a candidate that is past the chase limit.
bool passed_over(const TargetCtx& ctx, std::uint32_t s, std::uint32_t c,
                 const std::optional<EntityId>& barred, bool drop_tick) {
  const Entities& e = ctx.ents;
  const state::Calib& k = ctx.calib;
  switch (k.chase_drop_walking_away) {
    case state::ChaseDropWalkingAway::AnyTarget:
      return same(barred, e, c);
    case state::ChaseDropWalkingAway::ClientWalkingAway:
      return walks_away(ctx, s, c);
    case state::ChaseDropWalkingAway::Client15535GrowingAway: {
      if (same(barred, e, c)) return true;
      if (drop_tick && walks_away(ctx, s, c)) return true;
      if (k.chase_rescan_pass_over != state::ChaseRescanPassOver::DropTick &&
          e.chase_lane_walk[s] &&
          measure(k.chase_drop_measure, e.pos[c] - e.pos[s]) >
              measure(k.chase_drop_measure, e.chase_last_pos[c] - e.chase_last_pos[s]))
        return true;
      if (k.chase_rescan_pass_over == state::ChaseRescanPassOver::Client15535RecedingOrBehind &&
          !barred && !drop_tick) {
        const bool behind =
            e.team[s] == Team::Blue ? e.pos[c].y < e.pos[s].y : e.pos[c].y > e.pos[s].y;
        if (behind) return true;
      }
      return false;
    }
  }
  return false;
}

bool deprioritised(const TargetCtx& ctx, const card::CardDef& row, std::uint32_t c) {
  if (ctx.calib.deprioritized_target_buff == state::DeprioritizedTargetBuff::NotRead ||
      !row.deprioritize_buff)
    return false;
  const std::uint32_t id = std::uint32_t{*row.deprioritize_buff} + 1;
  for (const BuffSlot& b : ctx.ents.buffs_of(c))
    if (b.id == id) return true;
  return false;
}

// Hands `take` the live rows of no side `own` in items [from, to) within `reach` of `at`, with
// their squared distances, until it answers false; with `Troops` only the rows filed as troops.
// Whether every one was taken.
template <bool Troops, class Take>
[[gnu::always_inline]] inline bool visit_span(const Entities& e, const SpatialHash& hash,
                                              std::uint32_t from, std::uint32_t to, Team own,
                                              Vec2 at, std::int32_t reach, Take&& take) {
  const std::int64_t limit2 = std::int64_t{reach} * reach;
  const std::uint32_t* items = hash.items.data();
  const Vec2* pos = e.pos.data();
  const std::size_t rows = e.pos.size();
  for (std::uint32_t n = from; n < to; ++n) {
    const std::uint32_t c = items[n];
    require(c < rows, "spatial hash entry beyond the positions");
    // Most rows lie past the reach, which is told first. Where a difference or the sum overflows,
    // the distance faults as ever for a row the tests pass.
    std::int32_t dx = 0, dy = 0;
    std::int64_t d2 = 0;
    const bool whole = !__builtin_sub_overflow(pos[c].x, at.x, &dx) &&
                       !__builtin_sub_overflow(pos[c].y, at.y, &dy) &&
                       !__builtin_add_overflow(std::int64_t{dx} * dx, std::int64_t{dy} * dy, &d2);
    const auto passes = [&] {
      if (e.team[c] == own || !e.alive[c]) return false;
      if constexpr (Troops) return hash.filed_troop(c);
      return true;
    };
    if (!whole) [[unlikely]] {
      if (passes()) d2 = pos[c].dist2(at);
      continue;
    }
    if (d2 > limit2 || !passes()) continue;
    if (!take(c, d2)) return false;
  }
  return true;
}

// Files the live rows of no side `own` in items [from, to) within `reach` of `at`, with
// the largest radius among them; with `Troops` only the rows filed as troops.
template <bool Troops>
[[gnu::always_inline]] inline void gather_span(const Entities& e, const SpatialHash& hash,
                                               std::uint32_t from, std::uint32_t to, Team own,
                                               Vec2 at, std::int32_t reach, std::vector<Near>& near,
                                               std::int64_t& max_radius) {
  visit_span<Troops>(
      e, hash, from, to, own, at,
      reach, [&](std::uint32_t c, std::int64_t d2) __attribute__((always_inline)) {
        near.push_back({d2, c});
        max_radius = std::max<std::int64_t>(max_radius, e.radius[c]);
        return true;
      });
}

// reaches, with the candidate's squared distance from the seeker known.
[[gnu::always_inline]] inline bool reaches_at(const TargetCtx& ctx, std::int32_t reach,
                                              std::int32_t own_radius, std::uint32_t c,
                                              std::int64_t d2) {
  std::int64_t r = reach;
  if (ctx.calib.add_character_range_to_radius) {
    if (ctx.calib.attack_range_rule != state::AttackRangeRule::RangePlusTargetRadius)
      r = fixed::add<std::int64_t>(r, own_radius);
    r = fixed::add<std::int64_t>(r, ctx.ents.radius[c]);
  }
  return d2 <= fixed::mul(r, r);
}

// The distance the key ranks by first, from the squared distance.
[[gnu::always_inline]] inline std::int64_t rank_from(const TargetCtx& ctx, std::uint32_t candidate,
                                                     std::int64_t d2) {
  const state::Calib& k = ctx.calib;
  if (k.target_rank_distance != state::TargetRankDistance::CentreMinusTargetRadius) return d2;
  const std::int64_t d = fixed::isqrt(d2);
  return k.add_character_range_to_radius ? fixed::sub(d, std::int64_t{ctx.ents.radius[candidate]})
                                         : d;
}

// key, with the candidate's squared distance from the seeker known.
[[gnu::always_inline]] inline RankKey key_at(const TargetCtx& ctx, std::uint32_t seeker,
                                             std::uint32_t candidate, std::int64_t d2) {
  const Entities& e = ctx.ents;
  const std::int64_t dist = rank_from(ctx, candidate, d2);
  Vec2 p = e.pos[candidate];
  if (e.team[seeker] == Team::Red)
    p = Vec2{fixed::sub(ctx.arena.width, p.x), fixed::sub(ctx.arena.height, p.y)};
  switch (ctx.calib.equal_distance_tie) {
    case state::EqualDistanceTie::OwnFrameLowX:
      return {dist, p.x, p.y, e.team_seq[candidate]};
    case state::EqualDistanceTie::OwnFrameHighX:
      return {dist, fixed::neg(p.x), p.y, e.team_seq[candidate]};
    case state::EqualDistanceTie::Client15535LaterCreated: {
      std::uint32_t t = e.team_seq[candidate];
      if (e.kind[candidate] == EntityKind::PrincessTower)
        t = e.pos[candidate].x < ctx.arena.width / 2 ? 1 : 2;
      return {dist, 0, 0, ~t};
    }
  }
  return {dist, p.x, p.y, e.team_seq[candidate]};
}

// The tests a candidate in the seeker's sight that can_target passes must pass still, before it
// is ranked: a buildings-only seeker's lane, the minimum range, and the chase limit of a
// candidate the scan passes over. `chase_law` is the sight chase law's flag.
[[gnu::always_inline]] inline bool ranks(const TargetCtx& ctx, std::uint32_t seeker,
                                         const card::CardDef& row, std::uint32_t c,
                                         const std::optional<EntityId>& barred, bool drop_tick,
                                         bool chase_law) {
  const Entities& e = ctx.ents;
  if (row.target_only_buildings && e.kind[c] == EntityKind::Building) {
    const std::int64_t dx = std::int64_t{e.pos[c].x} - e.pos[seeker].x;
    if (dx > BUILDING_LANE_REACH || -dx > BUILDING_LANE_REACH) return false;
  }
  if (inside_minimum_range(ctx, seeker, row, c)) return false;
  return !(passed_over(ctx, seeker, c, barred, drop_tick) &&
           chase_drop_applies(e, chase_law, seeker, c) &&
           past_chase_limit(ctx.calib.chase_drop_measure, row, e, seeker, c));
}

// The best candidate a scan has taken so far, and the rules it takes them by.
struct Pick {
  const TargetCtx& ctx;
  std::uint32_t seeker;
  const card::CardDef& row;
  std::optional<EntityId> barred;
  bool drop_tick;
  bool rooted;       // ranked by the rooted distance
  bool less_radius;  // less the candidate's radius
  bool chase_law;
  std::uint32_t sure = NO_SLOT;  // in sight and targetable, as the caller knows
  std::optional<std::uint32_t> best;
  bool best_low = false;
  RankKey best_key{};

  Pick(const TargetCtx& c, std::uint32_t s, const card::CardDef& r, std::optional<EntityId> b,
       bool drop, std::uint32_t known = NO_SLOT)
      : ctx(c),
        seeker(s),
        row(r),
        barred(b),
        drop_tick(drop),
        rooted(c.calib.target_rank_distance == state::TargetRankDistance::CentreMinusTargetRadius),
        less_radius(rooted && c.calib.add_character_range_to_radius),
        chase_law(c.calib.chase_drop_range == state::ChaseDropRange::ClientSightMinus1000),
        sure(known) {}

  // Flattened: the tests it asks of every candidate cost less inline here than called, and the
  // scans are its only callers. `d2` is the candidate's squared distance as the scans gathered
  // it, within a 32-bit reach, so that neither difference overflows either way round: the reach
  // test and the key take it rather than the distance again.
  [[gnu::flatten]] void take(std::uint32_t c, std::int64_t d2) {
    const Entities& e = ctx.ents;
    // Both tests only read; the sight test is cheaper and rejects most of a walker's candidates.
    // Between two troops the sight has no extra range, and sight_toward is not asked. The row the
    // caller is sure of passes both.
    if (c != sure) {
      const std::int32_t sight =
          e.kind[c] == EntityKind::Troop && e.kind[seeker] == EntityKind::Troop
              ? row.sight_range
              : sight_toward(ctx, seeker, row, c);
      if (!reaches_at(ctx, sight, e.radius[seeker], c, d2)) return;
      if (!can_target(ctx, seeker, row, c, false)) return;
    }
    if (!ranks(ctx, seeker, row, c, barred, drop_tick, chase_law)) return;
    const bool low = deprioritised(ctx, row, c);
    const RankKey kc = key_at(ctx, seeker, c, d2);
    if (!best || (!low && best_low) ||
        (low == best_low && (kc < best_key || (kc == best_key && c < *best)))) {
      best = c;
      best_low = low;
      best_key = kc;
    }
  }
  // No candidate at d2 or farther whose radius is at most `max_radius` ranks nearer than this.
  std::int64_t least_dist(std::int64_t d2, std::int64_t max_radius) const {
    if (!rooted) return d2;
    const std::int64_t d = fixed::isqrt(d2);
    return less_radius ? d - max_radius : d;
  }
  // Whether no candidate ranked at `least` or farther can rank at or above the best. A
  // deprioritised best settles nothing.
  bool settled(std::int64_t least) const {
    return best && !best_low && least > std::get<0>(best_key);
  }
};

constexpr std::int64_t ROOT_MAX = 3037000499;  // the floor root of the i64 maximum

// How far a seeker's scan reaches: every candidate lies within `all`, and when `apart`, every
// troop among them within `troops`; neither beyond `within`.
struct Reach {
  std::int32_t all;
  std::int32_t troops;
  bool apart;
};

// Kept inline: with both scans calling it the compiler would leave it out of line, at a call for
// every scan. `reach` is the seeker's scan_reach.
[[gnu::always_inline]] inline Reach reach_of(const TargetCtx& ctx, std::uint32_t seeker,
                                             const card::CardDef& row, std::int32_t reach,
                                             std::int32_t within) {
  const Entities& e = ctx.ents;
  const state::Calib& k = ctx.calib;
  const SpatialHash& hash = ctx.hash;
  // A troop's sight toward another troop has no extra range, so no troop beyond sight plus the
  // radii the test counts passes it, when no such reach is negative (the test squares it). A
  // troop then takes troops from that smaller range and buildings and towers one by one; the
  // candidates that can pass are the same.
  const bool radii = k.add_character_range_to_radius;
  const std::int64_t own_radius =
      radii && k.attack_range_rule != state::AttackRangeRule::RangePlusTargetRadius
          ? e.radius[seeker]
          : 0;
  const std::int64_t sight = std::int64_t{row.sight_range} + own_radius;
  const std::int64_t least = sight + (radii ? std::int64_t{hash.troop_min_radius} : 0);
  const std::int64_t most = sight + (radii ? std::int64_t{hash.troop_max_radius} : 0);
  Reach out{reach, 0, false};
  if (e.kind[seeker] == EntityKind::Troop && least >= 0 && most < reach)
    out = {reach, static_cast<std::int32_t>(most), true};
  // Troops lie within no more than all.
  if (within < out.all) [[unlikely]]
    out = {within, std::min(out.troops, within), out.apart};
  return out;
}

// reach_of with the seeker's scan_reach, taken in a frozen pass from the context's ReachSeen
// where the seeker is alike to the last one asked: most seekers of a crowd share their row and
// radius. `row` is the seeker's.
[[gnu::always_inline]] inline Reach seen_reach(const TargetCtx& ctx, std::uint32_t seeker,
                                               const card::CardDef& row, std::int32_t within) {
  if (ctx.frozen_pass == 0) [[unlikely]]
    return reach_of(ctx, seeker, row, scan_reach(ctx, seeker, row), within);
  const Entities& e = ctx.ents;
  TargetCtx::ReachSeen& m = ctx.reach_seen;
  const std::int32_t radius = e.radius[seeker];
  const bool troop = e.kind[seeker] == EntityKind::Troop;
  if (m.row != &row || m.radius != radius || m.troop != troop) [[unlikely]] {
    const Reach r = reach_of(ctx, seeker, row, scan_reach(ctx, seeker, row), WHOLE_REACH);
    m = {&row, radius, troop, r.all, r.troops, r.apart};
  }
  if (within < m.all) [[unlikely]]
    return {within, std::min(m.troops, within), m.apart};
  return {m.all, m.troops, m.apart};
}

// Hands `take` the enemy's buildings and towers within `reach` of the seeker one by one, with
// their squared distances, until it answers false. Whether every one was taken.
template <class Take>
[[gnu::always_inline]] inline bool visit_structures(const TargetCtx& ctx, Team own, Team foe,
                                                    Vec2 at, std::int32_t reach, Take&& take) {
  if (reach < 0) return true;  // no box holds a point
  // Most reaches lie clear of the band the enemy's few structures stand in.
  if (structure_ys(ctx).clear_of(team_index(foe), at.y, reach)) return true;
  const Entities& e = ctx.ents;
  const SpatialHash& hash = ctx.hash;
  const std::int64_t r2 = std::int64_t{reach} * reach;
  // A coordinate difference d lies in [-reach, reach] exactly when d + reach, unsigned, is at
  // most twice the reach.
  const auto side = static_cast<std::uint64_t>(2 * std::int64_t{reach});
  const Vec2* pos = e.pos.data();
  const std::size_t rows = e.pos.size();
  for (const std::uint32_t c : hash.structures[team_index(foe)]) {
    require(c < rows, "spatial hash entry beyond the positions");
    // Most are far off: the box around the reach rules them out before the distance.
    const std::int64_t dx = std::int64_t{pos[c].x} - at.x + reach;
    const std::int64_t dy = std::int64_t{pos[c].y} - at.y + reach;
    if (static_cast<std::uint64_t>(dx) > side || static_cast<std::uint64_t>(dy) > side) continue;
    if (!e.alive[c] || e.team[c] == own) continue;
    const std::int64_t d2 = e.pos[c].dist2(at);
    if (d2 > r2) continue;
    if (!take(c, d2)) return false;
  }
  return true;
}

// Files the enemy's buildings and towers within `reach` of the seeker one by one.
[[gnu::always_inline]] inline void gather_structures(const TargetCtx& ctx, Team own, Team foe,
                                                     Vec2 at, std::int32_t reach,
                                                     std::vector<Near>& near,
                                                     std::int64_t& max_radius) {
  visit_structures(
      ctx, own, foe, at,
      reach, [&](std::uint32_t c, std::int64_t d2) __attribute__((always_inline)) {
        near.push_back({d2, c});
        max_radius = std::max<std::int64_t>(max_radius, ctx.ents.radius[c]);
        return true;
      });
}

}  // namespace

}  // namespace skirmosim::target

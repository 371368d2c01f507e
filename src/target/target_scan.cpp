// The ranking key of candidates and the scan that picks the best one in sight.

#include <algorithm>
#include <limits>
#include <vector>

#include "core/fixed.hpp"
#include "target/scan_parts.hpp"
#include "target/target.hpp"

namespace skirmosim::target {

using card::CardDef;
using fixed::add;
using state::Calib;

namespace {

// Files the live rows of no side `own` in the buckets of `q` that `foe` was filed in, within
// `limit2` (squared) of `at`, with the largest radius among them; with `Troops` only the rows
// filed as troops.
template <bool Troops>
void gather(const Entities& e, const SpatialHash& hash, const SpatialHash::Range& q, Team own,
            Team foe, Vec2 at, std::int64_t limit2, std::vector<Near>& near,
            std::int64_t& max_radius) {
  const SpatialHash::Cols ys = hash.side_rows_in(q, foe);
  for (std::int32_t y = ys.lo; y <= ys.hi; ++y) {
    const SpatialHash::Cols xs = hash.side_cols_in(q, foe, y);
    if (xs.lo > xs.hi) continue;
    const std::size_t base = static_cast<std::size_t>(y) * static_cast<std::size_t>(hash.cols);
    const std::uint32_t to = hash.starts[base + static_cast<std::size_t>(xs.hi) + 1];
    for (std::uint32_t n = hash.starts[base + static_cast<std::size_t>(xs.lo)]; n < to; ++n) {
      const std::uint32_t c = hash.items[n];
      require(c < e.pos.size(), "spatial hash entry beyond the positions");
      if (!e.alive[c] || e.team[c] == own) continue;
      if constexpr (Troops)
        if (!hash.filed_troop(c)) continue;
      const std::int64_t d2 = e.pos[c].dist2(at);
      if (d2 > limit2) continue;
      near.push_back({d2, c});
      max_radius = std::max<std::int64_t>(max_radius, e.radius[c]);
    }
  }
}

}  // namespace

RankKey key(const TargetCtx& ctx, std::uint32_t seeker, std::uint32_t candidate) {
  const Entities& e = ctx.ents;
  const Calib& k = ctx.calib;
  const std::int64_t d2 = e.pos[seeker].dist2(e.pos[candidate]);
  std::int64_t dist = d2;
  if (k.target_rank_distance == state::TargetRankDistance::CentreMinusTargetRadius) {
    dist = fixed::isqrt(d2);
    if (k.add_character_range_to_radius) dist = fixed::sub(dist, std::int64_t{e.radius[candidate]});
  }
  Vec2 p = e.pos[candidate];
  if (e.team[seeker] == Team::Red)
    p = Vec2{fixed::sub(ctx.arena.width, p.x), fixed::sub(ctx.arena.height, p.y)};
  switch (k.equal_distance_tie) {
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

std::optional<EntityId> scan_with(const TargetCtx& ctx, std::uint32_t seeker,
                                  std::vector<std::uint32_t>& buffer,
                                  std::optional<EntityId> barred, bool drop_tick) {
  const Entities& e = ctx.ents;
  const Calib& k = ctx.calib;
  require(seeker < e.len(), "an entity slot outside the table");
  const CardDef& row = ctx.cards.row(e.card[seeker]);
  std::int32_t r = add(add(add(row.sight_range, std::max(0, k.extra_sight_range_to_crown_towers)),
                           std::max(0, k.extra_sight_range_to_building)),
                       ctx.hash.max_radius);
  if (k.scan_reach == state::ScanReach::Client15535PlusOwnRadius) r = add(r, e.radius[seeker]);
  // The enemies alive in reach with their squared distances: the scan's candidates, since the
  // others never pass can_target. They are taken nearest first, and the scan stops once no
  // candidate left can rank above the best found; the winner is the least (deprioritised, key,
  // index), which does not depend on the order they are taken in.
  thread_local std::vector<Near> near;
  near.clear();
  buffer.clear();
  const SpatialHash& hash = ctx.hash;
  const Vec2 at = e.pos[seeker];
  std::int64_t max_radius = std::numeric_limits<std::int64_t>::min();
  if (hash.starts.size() >= 2) {
    const std::int32_t reach = std::max(r, std::int32_t{0});
    const std::int64_t r2 = std::int64_t{reach} * reach;
    const Team own = e.team[seeker];
    // Only the buckets the other side was filed in: its rows are the only candidates.
    const Team foe = own == Team::Blue ? Team::Red : Team::Blue;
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
    if (e.kind[seeker] != EntityKind::Troop || least < 0 || most >= reach) {
      gather<false>(e, hash, hash.range_of(at.x, at.y, reach), own, foe, at, r2, near, max_radius);
    } else {
      const auto troop_reach = static_cast<std::int32_t>(most);
      gather<true>(e, hash, hash.range_of(at.x, at.y, troop_reach), own, foe, at,
                   std::int64_t{troop_reach} * troop_reach, near, max_radius);
      for (const std::uint32_t c : hash.structures[team_index(foe)]) {
        require(c < e.pos.size(), "spatial hash entry beyond the positions");
        // Most are far off: the box around the reach rules them out before the distance.
        const std::int64_t dx = std::int64_t{e.pos[c].x} - at.x;
        const std::int64_t dy = std::int64_t{e.pos[c].y} - at.y;
        if (dx > reach || -dx > reach || dy > reach || -dy > reach) continue;
        if (!e.alive[c] || e.team[c] == own) continue;
        const std::int64_t d2 = e.pos[c].dist2(at);
        if (d2 > r2) continue;
        near.push_back({d2, c});
        max_radius = std::max<std::int64_t>(max_radius, e.radius[c]);
      }
    }
  }
  const bool rooted = k.target_rank_distance == state::TargetRankDistance::CentreMinusTargetRadius;
  const bool less_radius = rooted && k.add_character_range_to_radius;
  // No candidate at d2 or farther has a ranking distance below this.
  const auto least_dist = [&](std::int64_t d2) {
    if (!rooted) return d2;
    const std::int64_t d = fixed::isqrt(d2);
    return less_radius ? d - max_radius : d;
  };
  const auto farther = [](const Near& a, const Near& b) { return a.d2 > b.d2; };
  const bool chase_law = k.chase_drop_range == state::ChaseDropRange::ClientSightMinus1000;
  std::optional<std::uint32_t> best;
  bool best_low = false;
  RankKey best_key{};
  const auto take = [&](std::uint32_t c) {
    // Both tests only read; the sight test is cheaper and rejects most of a walker's candidates.
    if (!reaches(ctx, seeker, sight_toward(ctx, seeker, c), e.radius[seeker], c)) return;
    if (!can_target(ctx, seeker, c, false)) return;
    if (row.target_only_buildings && e.kind[c] == EntityKind::Building) {
      const std::int64_t dx = std::int64_t{e.pos[c].x} - e.pos[seeker].x;
      if (dx > BUILDING_LANE_REACH || -dx > BUILDING_LANE_REACH) return;
    }
    if (inside_minimum_range(ctx, seeker, c)) return;
    if (passed_over(ctx, seeker, c, barred, drop_tick) &&
        chase_drop_applies(e, chase_law, seeker, c) &&
        past_chase_limit(k.chase_drop_measure, ctx.cards, e, seeker, c))
      return;
    const bool low = deprioritised(ctx, row, c);
    const RankKey kc = key(ctx, seeker, c);
    if (!best || (!low && best_low) ||
        (low == best_low && (kc < best_key || (kc == best_key && c < *best)))) {
      best = c;
      best_low = low;
      best_key = kc;
    }
  };
  // The nearest by one pass: most scans end with it. Then only the candidates that could still
  // rank above it are ordered.
  if (!near.empty()) {
    const auto it = std::min_element(near.begin(), near.end(),
                                     [](const Near& a, const Near& b) { return a.d2 < b.d2; });
    const std::uint32_t first = it->index;
    *it = near.back();
    near.pop_back();
    take(first);
    if (best && !best_low) {
      const std::int64_t b = std::get<0>(best_key);
      if (!rooted) {
        std::erase_if(near, [&](const Near& n) { return n.d2 > b; });
      } else {
        // isqrt(d2) - radius > b, that is isqrt(d2) > t, that is d2 >= (t + 1)^2.
        const std::int64_t t = less_radius ? fixed::add(b, max_radius) : b;
        constexpr std::int64_t ROOT_MAX = 3037000499;  // the floor root of the i64 maximum
        if (t < 0) {
          near.clear();
        } else if (t < ROOT_MAX) {
          const std::int64_t floor2 = (t + 1) * (t + 1);
          std::erase_if(near, [&](const Near& n) { return n.d2 >= floor2; });
        }
      }
    }
  }
  std::make_heap(near.begin(), near.end(), farther);
  while (!near.empty()) {
    std::pop_heap(near.begin(), near.end(), farther);
    const Near next = near.back();
    near.pop_back();
    if (best && !best_low && least_dist(next.d2) > std::get<0>(best_key)) break;
    take(next.index);
  }
  if (!best) return std::nullopt;
  return e.id_of(*best);
}

}  // namespace skirmosim::target

// The scan among many enemy troops: candidates gathered ring by ring outward from the seeker,
// taken nearest first, until no point beyond the rings gathered could rank at or above the best.

#include <algorithm>
#include <limits>
#include <vector>

#include "core/fixed.hpp"
#include "target/scan_parts.hpp"
#include "target/target.hpp"

namespace skirmosim::target {

namespace {

namespace rings {

using card::CardDef;
using state::Calib;

// Files the live rows of no side `own` in items [from, to) within `limit2` (squared) of `at`, with
// the largest radius among them; with `Troops` only the rows filed as troops.
template <bool Troops>
inline void gather_span(const Entities& e, const SpatialHash& hash, std::uint32_t from,
                        std::uint32_t to, Team own, Vec2 at, std::int64_t limit2,
                        std::vector<Near>& near, std::int64_t& max_radius) {
  for (std::uint32_t n = from; n < to; ++n) {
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

// The rows of `foe` (with `Troops`, its troops) filed in the buckets of `q`, ring by ring outward
// from the bucket of `at`: ring k is the buckets k columns or k rows from it, whichever is more. A
// point filed beyond ring k lies at least k cells, plus the least margin from `at` to its own
// bucket's edges, from `at`.
template <bool Troops>
struct Rings {
  const Entities& e;
  const SpatialHash& hash;
  SpatialHash::Range q;
  SpatialHash::Cols ys;
  Team own, foe;
  Vec2 at;
  std::int64_t limit2;
  std::int32_t cx = 0, cy = 0;
  std::int32_t last = -1;   // the outermost ring that meets `q`; -1: none
  std::int64_t margin = 0;  // at least 0

  Rings(const Entities& e_, const SpatialHash& h, const SpatialHash::Range& q_,
        std::int64_t limit2_, Team own_, Team foe_, Vec2 at_)
      : e(e_),
        hash(h),
        q(q_),
        ys(h.side_rows_in(q_, foe_)),
        own(own_),
        foe(foe_),
        at(at_),
        limit2(limit2_) {
    const std::uint32_t home = hash.bucket_of(at.x, at.y);
    const auto cols = static_cast<std::uint32_t>(hash.cols);
    cx = static_cast<std::int32_t>(home % cols);
    cy = static_cast<std::int32_t>(home / cols);
    if (ys.lo <= ys.hi) last = std::max({cx - q.col_lo, q.col_hi - cx, cy - ys.lo, ys.hi - cy});
    // Off the grid the margin toward the outside is negative and counts as 0.
    const std::int64_t cell = hash.cell;
    const std::int64_t left = std::int64_t{at.x} - cx * cell, low = std::int64_t{at.y} - cy * cell;
    margin = std::max<std::int64_t>(0, std::min({left, cell - left, low, cell - low}));
  }

  // The least distance from `at` of a point filed beyond ring k.
  std::int64_t beyond(std::int32_t k) const { return std::int64_t{k} * hash.cell + margin; }

  void gather(std::int32_t k, std::vector<Near>& near, std::int64_t& max_radius) const {
    const auto span = [&](std::int32_t y, std::int32_t lo, std::int32_t hi) {
      const std::size_t base = static_cast<std::size_t>(y) * static_cast<std::size_t>(hash.cols);
      gather_span<Troops>(e, hash, hash.starts[base + static_cast<std::size_t>(lo)],
                          hash.starts[base + static_cast<std::size_t>(hi) + 1], own, at, limit2,
                          near, max_radius);
    };
    const std::int32_t y_lo = std::max(cy - k, ys.lo), y_hi = std::min(cy + k, ys.hi);
    for (std::int32_t y = y_lo; y <= y_hi; ++y) {
      const SpatialHash::Cols xs = hash.side_cols_in(q, foe, y);
      if (xs.lo > xs.hi) continue;
      if (y == cy - k || y == cy + k) {
        const std::int32_t lo = std::max(cx - k, xs.lo), hi = std::min(cx + k, xs.hi);
        if (lo <= hi) span(y, lo, hi);
        continue;
      }
      if (cx - k >= xs.lo && cx - k <= xs.hi) span(y, cx - k, cx - k);
      if (cx + k >= xs.lo && cx + k <= xs.hi) span(y, cx + k, cx + k);
    }
  }
};

// The best candidate a scan has taken so far, and the rules it takes them by.
struct Pick {
  const TargetCtx& ctx;
  std::uint32_t seeker;
  const CardDef& row;
  std::optional<EntityId> barred;
  bool drop_tick;
  bool rooted;       // ranked by the rooted distance
  bool less_radius;  // less the candidate's radius
  std::optional<std::uint32_t> best;
  bool best_low = false;
  RankKey best_key{};

  void take(std::uint32_t c) {
    const Entities& e = ctx.ents;
    const Calib& k = ctx.calib;
    // Both tests only read; the sight test is cheaper and rejects most of a walker's candidates.
    if (!reaches(ctx, seeker, sight_toward(ctx, seeker, c), e.radius[seeker], c)) return;
    if (!can_target(ctx, seeker, c, false)) return;
    if (row.target_only_buildings && e.kind[c] == EntityKind::Building) {
      const std::int64_t dx = std::int64_t{e.pos[c].x} - e.pos[seeker].x;
      if (dx > BUILDING_LANE_REACH || -dx > BUILDING_LANE_REACH) return;
    }
    if (inside_minimum_range(ctx, seeker, c)) return;
    const bool chase_law = k.chase_drop_range == state::ChaseDropRange::ClientSightMinus1000;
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

bool farther(const Near& a, const Near& b) { return a.d2 > b.d2; }

// Takes the candidates gathered (radii at most `max_radius`) with the rows of the rings (radii at
// most `widest_filed`), nearest first: after each ring, those nearer than any point beyond it,
// until a point beyond it could not rank at or above the best.
template <bool Troops>
void take_rings(Pick& p, const Rings<Troops>& rings, std::int64_t widest_filed,
                std::vector<Near>& near, std::int64_t max_radius) {
  std::make_heap(near.begin(), near.end(), farther);
  for (std::int32_t ring = 0;; ++ring) {
    const bool last = ring >= rings.last;
    if (ring <= rings.last) {
      const std::size_t from = near.size();
      rings.gather(ring, near, max_radius);
      for (std::size_t i = from; i < near.size(); ++i)
        std::push_heap(near.begin(), near.begin() + static_cast<std::ptrdiff_t>(i) + 1, farther);
    }
    const std::int64_t edge = rings.beyond(ring);
    const std::int64_t edge2 =
        edge > ROOT_MAX ? std::numeric_limits<std::int64_t>::max() : edge * edge;
    while (!near.empty() && (last || near.front().d2 < edge2)) {
      if (p.settled(p.least_dist(near.front().d2, max_radius))) break;
      std::pop_heap(near.begin(), near.end(), farther);
      const std::uint32_t c = near.back().index;
      near.pop_back();
      p.take(c);
    }
    if (last) break;
    // What is left in the heap lies beyond the edge too.
    const std::int64_t widest = std::max(widest_filed, max_radius);
    if (p.settled(!p.rooted ? edge2 : p.less_radius ? edge - widest : edge)) break;
  }
  near.clear();
}

// How far a seeker's scan reaches: every candidate lies within `all`, and when `apart`, every
// troop among them within `troops`.
struct Reach {
  std::int32_t all;
  std::int32_t troops;
  bool apart;
};

Reach reach_of(const TargetCtx& ctx, std::uint32_t seeker, const CardDef& row) {
  const Entities& e = ctx.ents;
  const Calib& k = ctx.calib;
  const SpatialHash& hash = ctx.hash;
  std::int32_t r = fixed::add(
      fixed::add(fixed::add(row.sight_range, std::max(0, k.extra_sight_range_to_crown_towers)),
                 std::max(0, k.extra_sight_range_to_building)),
      hash.max_radius);
  if (k.scan_reach == state::ScanReach::Client15535PlusOwnRadius)
    r = fixed::add(r, e.radius[seeker]);
  const std::int32_t reach = std::max(r, std::int32_t{0});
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
  if (e.kind[seeker] != EntityKind::Troop || least < 0 || most >= reach) return {reach, 0, false};
  return {reach, static_cast<std::int32_t>(most), true};
}

// Files the enemy's buildings and towers within `reach` of the seeker one by one.
void gather_structures(const Entities& e, const SpatialHash& hash, Team own, Team foe, Vec2 at,
                       std::int32_t reach, std::vector<Near>& near, std::int64_t& max_radius) {
  const std::int64_t r2 = std::int64_t{reach} * reach;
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

}  // namespace rings

}  // namespace

std::optional<EntityId> scan_rings(const TargetCtx& ctx, std::uint32_t seeker,
                                   std::optional<EntityId> barred, bool drop_tick) {
  using namespace rings;
  const Entities& e = ctx.ents;
  const Calib& k = ctx.calib;
  require(seeker < e.len(), "an entity slot outside the table");
  const CardDef& row = ctx.cards.row(e.card[seeker]);
  const Reach reach = reach_of(ctx, seeker, row);
  const SpatialHash& hash = ctx.hash;
  if (hash.starts.size() < 2 || hash.cell < 1) return std::nullopt;
  thread_local std::vector<Near> near;
  near.clear();
  // The general range, out of line: the inline one's other callers keep it inlined.
  const Vec2 at = e.pos[seeker];
  const Team own = e.team[seeker];
  const Team foe = own == Team::Blue ? Team::Red : Team::Blue;
  const bool rooted = k.target_rank_distance == state::TargetRankDistance::CentreMinusTargetRadius;
  Pick pick{ctx,
            seeker,
            row,
            barred,
            drop_tick,
            rooted,
            rooted && k.add_character_range_to_radius,
            std::nullopt,
            false,
            {}};
  std::int64_t max_radius = std::numeric_limits<std::int64_t>::min();
  if (!reach.apart) {
    const std::int64_t r2 = std::int64_t{reach.all} * reach.all;
    take_rings(
        pick,
        Rings<false>(e, hash, hash.range_of_any_cell(at.x, at.y, reach.all), r2, own, foe, at),
        hash.max_radius, near, max_radius);
  } else {
    gather_structures(e, hash, own, foe, at, reach.all, near, max_radius);
    const std::int64_t t2 = std::int64_t{reach.troops} * reach.troops;
    take_rings(
        pick,
        Rings<true>(e, hash, hash.range_of_any_cell(at.x, at.y, reach.troops), t2, own, foe, at),
        hash.troop_max_radius, near, max_radius);
  }
  if (!pick.best) return std::nullopt;
  return e.id_of(*pick.best);
}

}  // namespace skirmosim::target

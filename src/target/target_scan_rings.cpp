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
  std::int32_t reach;
  std::int32_t cx = 0, cy = 0;
  std::int32_t last = -1;   // the outermost ring that meets `q`; -1: none
  std::int64_t margin = 0;  // at least 0

  Rings(const Entities& e_, const SpatialHash& h, const SpatialHash::Range& q_, std::int32_t reach_,
        Team own_, Team foe_, Vec2 at_)
      : e(e_),
        hash(h),
        q(q_),
        ys(h.side_rows_in(q_, foe_)),
        own(own_),
        foe(foe_),
        at(at_),
        reach(reach_) {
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
    // Inline at each of its three calls, as the span it files is most often a bucket or two.
    const auto span = [&](std::int32_t y, std::int32_t lo, std::int32_t hi)
        __attribute__((always_inline)) {
      const std::size_t base = static_cast<std::size_t>(y) * static_cast<std::size_t>(hash.cols);
      gather_span<Troops>(e, hash, hash.starts[base + static_cast<std::size_t>(lo)],
                          hash.starts[base + static_cast<std::size_t>(hi) + 1], own, at, reach,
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

// Takes the candidates gathered (radii at most `max_radius`) with the rows of the rings (radii at
// most `widest_filed`), nearest first: after each ring, those nearer than any point beyond it,
// until a point beyond it could not rank at or above the best. A scan most often takes one or two
// of the few gathered, so the nearest is found by a look over them rather than kept in a heap
// every candidate is pushed on; candidates as near as each other may be taken in either order.
template <bool Troops>
void take_rings(Pick& p, const Rings<Troops>& rings, std::int64_t widest_filed,
                std::vector<Near>& near, std::int64_t max_radius) {
  for (std::int32_t ring = 0;; ++ring) {
    const bool last = ring >= rings.last;
    if (ring <= rings.last) rings.gather(ring, near, max_radius);
    const std::int64_t edge = rings.beyond(ring);
    const std::int64_t edge2 =
        edge > ROOT_MAX ? std::numeric_limits<std::int64_t>::max() : edge * edge;
    while (!near.empty()) {
      Near* nearest = near.data();
      for (Near& n : near)
        if (n.d2 < nearest->d2) nearest = &n;
      if (!last && nearest->d2 >= edge2) break;
      if (p.settled(p.least_dist(nearest->d2, max_radius))) break;
      const Near c = *nearest;
      *nearest = near.back();
      near.pop_back();
      p.take(c.index, c.d2);
    }
    if (last) break;
    // What is left lies beyond the edge too.
    const std::int64_t widest = std::max(widest_filed, max_radius);
    if (p.settled(!p.rooted ? edge2 : p.less_radius ? edge - widest : edge)) break;
  }
  near.clear();
}

}  // namespace rings

}  // namespace

std::optional<EntityId> scan_rings(const TargetCtx& ctx, std::uint32_t seeker,
                                   std::optional<EntityId> barred, bool drop_tick,
                                   std::int32_t within, std::uint32_t sure) {
  using namespace rings;
  const Entities& e = ctx.ents;
  require(seeker < e.len(), "an entity slot outside the table");
  const CardDef& row = ctx.cards.row(e.card[seeker]);
  const Reach reach = seen_reach(ctx, seeker, row, within);
  const SpatialHash& hash = ctx.hash;
  if (hash.starts.size() < 2 || hash.cell < 1) return std::nullopt;
  thread_local std::vector<Near> near;
  near.clear();
  const Vec2 at = e.pos[seeker];
  const Team own = e.team[seeker];
  const Team foe = own == Team::Blue ? Team::Red : Team::Blue;
  Pick pick(ctx, seeker, row, barred, drop_tick, sure);
  std::int64_t max_radius = std::numeric_limits<std::int64_t>::min();
  if (!reach.apart) {
    take_rings(pick,
               Rings<false>(e, hash, hash.range_of(at.x, at.y, reach.all), reach.all, own, foe, at),
               hash.max_radius, near, max_radius);
  } else {
    gather_structures(ctx, own, foe, at, reach.all, near, max_radius);
    take_rings(
        pick,
        Rings<true>(e, hash, hash.range_of(at.x, at.y, reach.troops), reach.troops, own, foe, at),
        hash.troop_max_radius, near, max_radius);
  }
  if (!pick.best) return std::nullopt;
  return e.id_of(*pick.best);
}

}  // namespace skirmosim::target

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

// The bucket rows of `q` that `foe` was filed in, and in each the items of its buckets there.
struct FoeRows {
  const SpatialHash& hash;
  const SpatialHash::Range& q;
  SpatialHash::Cols ys;            // the rows; lo > hi: none
  const SpatialHash::Cols* sided;  // per row the side's columns; null before the first filing

  // As side_cols_in, with its test of the table's shape taken once for all the rows.
  [[gnu::always_inline]] FoeRows(const SpatialHash& h, const SpatialHash::Range& q_, Team foe)
      : hash(h), q(q_), ys(h.side_rows_in(q_, foe)), sided(nullptr) {
    const auto rows_n = static_cast<std::size_t>(std::max(h.rows, 0));
    if (h.side_cols.size() == 2 * rows_n && rows_n != 0)
      sided = h.side_cols.data() + static_cast<std::size_t>(team_index(foe)) * rows_n;
  }
  // The items [from, to) of row y's buckets the side was filed in; false where there are none.
  [[gnu::always_inline]] bool items(std::int32_t y, std::uint32_t& from, std::uint32_t& to) const {
    SpatialHash::Cols xs{q.col_lo, q.col_hi};
    if (sided != nullptr) {
      const SpatialHash::Cols& c = sided[static_cast<std::size_t>(y)];
      xs = {std::max(q.col_lo, c.lo), std::min(q.col_hi, c.hi)};
    }
    if (xs.lo > xs.hi) return false;
    const std::size_t base = static_cast<std::size_t>(y) * static_cast<std::size_t>(hash.cols);
    from = hash.starts[base + static_cast<std::size_t>(xs.lo)];
    to = hash.starts[base + static_cast<std::size_t>(xs.hi) + 1];
    return true;
  }
};

// Hands `take` the live rows of no side `own` in the buckets of `q` that `foe` was filed in,
// within `reach` of `at`, with their squared distances, until it answers false; with `Troops` only
// the rows filed as troops. Whether every one was taken.
template <bool Troops, class Take>
[[gnu::always_inline]] inline bool visit(const Entities& e, const SpatialHash& hash,
                                         const SpatialHash::Range& q, Team own, Team foe, Vec2 at,
                                         std::int32_t reach, Take&& take) {
  const FoeRows rows(hash, q, foe);
  for (std::int32_t y = rows.ys.lo; y <= rows.ys.hi; ++y) {
    std::uint32_t from = 0, to = 0;
    if (rows.items(y, from, to) && !visit_span<Troops>(e, hash, from, to, own, at, reach, take))
      return false;
  }
  return true;
}

// Files the live rows of no side `own` in the buckets of `q` that `foe` was filed in, within
// `reach` of `at`, with the largest radius among them; with `Troops` only the rows
// filed as troops.
template <bool Troops>
void gather(const Entities& e, const SpatialHash& hash, const SpatialHash::Range& q, Team own,
            Team foe, Vec2 at, std::int32_t reach, std::vector<Near>& near,
            std::int64_t& max_radius) {
  const FoeRows rows(hash, q, foe);
  for (std::int32_t y = rows.ys.lo; y <= rows.ys.hi; ++y) {
    std::uint32_t from = 0, to = 0;
    if (rows.items(y, from, to))
      gather_span<Troops>(e, hash, from, to, own, at, reach, near, max_radius);
  }
}

// The buckets a reach reads, as range_of gives them. Flattened in: left to the inliner, whether
// range_of is inlined here turns on the size of everything else compiled with it. Inlined in its
// turn, as a call costs a quarter of what it does.
[[gnu::always_inline, gnu::flatten]] inline SpatialHash::Range range_about(const SpatialHash& hash,
                                                                           Vec2 at,
                                                                           std::int32_t r) {
  return hash.range_of(at.x, at.y, r);
}

// The distance the key ranks by first. Inline: the guess asks it of the target chased.
[[gnu::always_inline]] inline std::int64_t rank_distance(const TargetCtx& ctx, std::uint32_t seeker,
                                                         std::uint32_t candidate) {
  return rank_from(ctx, candidate, ctx.ents.pos[seeker].dist2(ctx.ents.pos[candidate]));
}

}  // namespace

void find_structure_ys(const TargetCtx& ctx) {
  using Limits = std::numeric_limits<std::int32_t>;
  TargetCtx::StructureYs& ys = ctx.structure_ys;
  const std::vector<Vec2>& pos = ctx.ents.pos;
  for (std::size_t side = 0; side < 2; ++side) {
    std::int32_t lo = Limits::max(), hi = Limits::min();
    for (const std::uint32_t c : ctx.hash.structures[side]) {
      if (c >= pos.size()) {
        lo = Limits::min();
        hi = Limits::max();
        break;
      }
      lo = std::min(lo, pos[c].y);
      hi = std::max(hi, pos[c].y);
    }
    ys.lo[side] = lo;
    ys.hi[side] = hi;
  }
  ys.known = true;
}

RankKey key(const TargetCtx& ctx, std::uint32_t seeker, std::uint32_t candidate) {
  return key_at(ctx, seeker, candidate, ctx.ents.pos[seeker].dist2(ctx.ents.pos[candidate]));
}

std::optional<EntityId> scan_with(const TargetCtx& ctx, std::uint32_t seeker,
                                  std::vector<std::uint32_t>& buffer,
                                  std::optional<EntityId> barred, bool drop_tick,
                                  std::int32_t within, std::uint32_t sure,
                                  const CardDef* known_row) {
  const Entities& e = ctx.ents;
  require(seeker < e.len(), "an entity slot outside the table");
  buffer.clear();
  // Most scans on a quiet board have no enemy near and end at the first test: the other side has
  // no row filed in the bucket rows about the seeker that both ways of scanning read first. With
  // none filed at all the reach is not taken. A scan within a distance looks about a target held,
  // an enemy most often filed there: it is spared the test of the rows, which would find the same
  // nothing, and asks whether none is filed only where the side's rows are empty.
  const Team foe = other_side(e.team[seeker]);
  const SpatialHash::Cols foe_rows = ctx.hash.side_rows[team_index(foe)];
  const bool whole = within == WHOLE_REACH;
  const FiledRows foes =
      whole || foe_rows.lo > foe_rows.hi ? filed_rows(ctx.hash, foe) : FiledRows{};
  if (foes.filed == FiledRows::Filed::None) return std::nullopt;
  const CardDef& row = known_row != nullptr ? *known_row : ctx.cards.row(e.card[seeker]);
  const Reach reach = seen_reach(ctx, seeker, row, within);
  // Unclipped by `within` where the scan is whole.
  if (whole && foes.filed == FiledRows::Filed::Rows && foes.clear_of(e.pos[seeker].y, reach.all))
    return std::nullopt;
  // The enemies alive in reach with their squared distances: the scan's candidates, since the
  // others never pass can_target. They are taken nearest first, and the scan stops once no
  // candidate left can rank above the best found; the winner is the least (deprioritised, key,
  // index), which does not depend on the order they are taken in.
  thread_local std::vector<Near> near;
  near.clear();
  const SpatialHash& hash = ctx.hash;
  const Vec2 at = e.pos[seeker];
  std::int64_t max_radius = std::numeric_limits<std::int64_t>::min();
  if (hash.starts.size() >= 2) {
    const Team own = e.team[seeker];
    // Only the buckets the other side was filed in: its rows are the only candidates.
    const Team foe = own == Team::Blue ? Team::Red : Team::Blue;
    if (!reach.apart) {
      gather<false>(e, hash, range_about(hash, at, reach.all), own, foe, at, reach.all, near,
                    max_radius);
    } else {
      gather<true>(e, hash, range_about(hash, at, reach.troops), own, foe, at, reach.troops, near,
                   max_radius);
      gather_structures(ctx, own, foe, at, reach.all, near, max_radius);
    }
  }
  if (near.empty()) return std::nullopt;
  Pick pick(ctx, seeker, row, barred, drop_tick, sure);
  const auto farther = [](const Near& a, const Near& b) { return a.d2 > b.d2; };
  // The nearest by one pass: most scans end with it. Then only the candidates that could still
  // rank above it are ordered.
  {
    const auto it = std::min_element(near.begin(), near.end(),
                                     [](const Near& a, const Near& b) { return a.d2 < b.d2; });
    const Near first = *it;
    *it = near.back();
    near.pop_back();
    pick.take(first.index, first.d2);
    // Most scans gather that one alone, and are done.
    if (near.empty())
      return pick.best ? std::optional<EntityId>(e.id_of(*pick.best)) : std::nullopt;
    if (pick.best && !pick.best_low) {
      const std::int64_t b = std::get<0>(pick.best_key);
      if (!pick.rooted) {
        std::erase_if(near, [&](const Near& n) { return n.d2 > b; });
      } else {
        // isqrt(d2) - radius > b, that is isqrt(d2) > t, that is d2 >= (t + 1)^2.
        const std::int64_t t = pick.less_radius ? fixed::add(b, max_radius) : b;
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
    if (pick.settled(pick.least_dist(next.d2, max_radius))) break;
    pick.take(next.index, next.d2);
  }
  if (!pick.best) return std::nullopt;
  return e.id_of(*pick.best);
}

namespace {

// Whether no building or tower of the other side lies in the unit's whole reach, as the scan
// gathers them. Out of line, so that the test before it, which tells most units no, keeps few
// registers.
[[gnu::noinline]] bool no_structure_in_reach(const TargetCtx& ctx, std::uint32_t unit,
                                             const CardDef& row) {
  const Entities& e = ctx.ents;
  // A reach whose sums overflow is left to the scan, which faults there.
  bool whole = true;
  const std::int32_t all = scan_reach_noting(ctx, unit, row, whole);
  if (!whole) return false;
  const Team own = e.team[unit];
  const Vec2 at = e.pos[unit];
  if (structure_ys(ctx).clear_of(team_index(other_side(own)), at.y, all)) return true;
  const std::int64_t r2 = std::int64_t{all} * all;
  const auto side = static_cast<std::uint64_t>(2 * std::int64_t{all});
  for (const std::uint32_t c : ctx.hash.structures[team_index(other_side(own))]) {
    if (c >= e.pos.size()) return false;
    const std::int64_t dx = std::int64_t{e.pos[c].x} - at.x + all;
    const std::int64_t dy = std::int64_t{e.pos[c].y} - at.y + all;
    if (static_cast<std::uint64_t>(dx) > side || static_cast<std::uint64_t>(dy) > side) continue;
    if (e.alive[c] && e.team[c] != own && e.pos[c].dist2(at) <= r2) return false;
  }
  return true;
}

// Whether the whole reach of a unit that is no troop reads no border bucket holding a row of
// the other side, from a point on the grid. A reach whose sums overflow is left to the scan.
[[gnu::noinline]] bool off_border(const TargetCtx& ctx, std::uint32_t unit, const CardDef& row) {
  const Entities& e = ctx.ents;
  const SpatialHash& hash = ctx.hash;
  bool whole = true;
  const std::int32_t all = scan_reach_noting(ctx, unit, row, whole);
  if (!whole || hash.cell < 1) return false;
  // The unit itself stands on the grid, so that its distance to any point there is a small one.
  const Vec2 at = e.pos[unit];
  if (at.x < 0 || at.y < 0 || std::int64_t{at.x} >= std::int64_t{hash.cols} * hash.cell ||
      std::int64_t{at.y} >= std::int64_t{hash.rows} * hash.cell)
    return false;
  const Team foe = other_side(e.team[unit]);
  const SpatialHash::Range q = range_about(hash, at, all);
  const SpatialHash::Cols ys = hash.side_rows_in(q, foe);
  for (std::int32_t y = ys.lo; y <= ys.hi; ++y) {
    const SpatialHash::Cols xs = hash.side_cols_in(q, foe, y);
    if (xs.lo > xs.hi) continue;
    if (y == 0 || y == hash.rows - 1 || xs.lo == 0 || xs.hi == hash.cols - 1) return false;
  }
  return true;
}

}  // namespace

bool sees_no_foe(const TargetCtx& ctx, std::uint32_t unit, const CardDef& row,
                 const FiledRows& foes) {
  const Entities& e = ctx.ents;
  const Calib& k = ctx.calib;
  const SpatialHash& hash = ctx.hash;
  if (e.retarget_on_resume[unit] || e.hide[unit] != HideState::Up || e.target[unit]) return false;
  const bool troop = e.kind[unit] == EntityKind::Troop;
  // The sight the scan tests a troop by: a crown tower that sees units farther adds its extra
  // range, a sum that faults where it overflows, and no other seeker adds any. With the radii
  // the test counts the least reach is not negative, so no troop beyond the largest passes.
  std::int64_t sight = row.sight_range;
  if (!troop && entity::is_crown_tower(e.kind[unit]) &&
      ctx.tower_sight_reading == state::TowerSightReading::TowersSeeUnitsFarther)
    sight += k.extra_sight_range_to_crown_towers;
  if (sight > std::numeric_limits<std::int32_t>::max() ||
      sight < std::numeric_limits<std::int32_t>::min())
    return false;
  const bool radii = k.add_character_range_to_radius;
  if (radii && k.attack_range_rule != state::AttackRangeRule::RangePlusTargetRadius)
    sight += e.radius[unit];
  const std::int64_t least = sight + (radii ? std::int64_t{hash.troop_min_radius} : 0);
  const std::int64_t most = sight + (radii ? std::int64_t{hash.troop_max_radius} : 0);
  if (least < 0 || !foes.clear_of(e.pos[unit].y, most)) return false;
  // A troop's scan reads no bucket past that for troops. Any other reads the whole reach and
  // tests the troops it meets there, each past the largest sight (squared below the 64-bit
  // limit); their distances are checked sums, which cannot overflow from a seeker on the grid
  // where no bucket read is a border one, which alone holds points off the grid.
  if (!troop && (most > std::numeric_limits<std::int32_t>::max() || !off_border(ctx, unit, row)))
    return false;
  return no_structure_in_reach(ctx, unit, row);
}

namespace {

// How the scan within `within` (below the whole reach) settles on a guess the caller is sure of:
// as the only row it gathers, taken and not deprioritised (Best); as the only one taken by no
// other, or none gathered at all, which leaves the whole reach to scan (Open); or it gathers
// another (Others), and only the scan tells.
enum class Lone : std::uint8_t { Best, Open, Others };

// scan_with's way within `within` for a sure guess, told without ordering the candidates: its
// tests and faults up to the gathering, which stops at the first row other than the guess, and
// the guess then taken alone.
Lone lone_guess(const TargetCtx& ctx, std::uint32_t seeker, const CardDef& row,
                std::vector<std::uint32_t>& buffer, std::optional<EntityId> barred,
                std::uint32_t guess, std::int32_t within) {
  const Entities& e = ctx.ents;
  require(seeker < e.len(), "an entity slot outside the table");
  buffer.clear();
  const Team own = e.team[seeker];
  const Team foe = other_side(own);
  const SpatialHash::Cols foe_rows = ctx.hash.side_rows[team_index(foe)];
  if (foe_rows.lo > foe_rows.hi && filed_rows(ctx.hash, foe).filed == FiledRows::Filed::None)
    return Lone::Open;
  const Reach reach = seen_reach(ctx, seeker, row, within);
  const SpatialHash& hash = ctx.hash;
  if (hash.starts.size() < 2) return Lone::Open;
  const Vec2 at = e.pos[seeker];
  bool met = false;
  const auto alone = [&](std::uint32_t c, std::int64_t) __attribute__((always_inline)) {
    if (c != guess) return false;
    met = true;
    return true;
  };
  const bool only = !reach.apart ? visit<false>(e, hash, range_about(hash, at, reach.all), own, foe,
                                                at, reach.all, alone)
                                 : visit<true>(e, hash, range_about(hash, at, reach.troops), own,
                                               foe, at, reach.troops, alone) &&
                                       visit_structures(ctx, own, foe, at, reach.all, alone);
  if (!only) return Lone::Others;
  if (!met) return Lone::Open;
  // Taken alone, as the sure row it is, the guess is the best unless it does not rank or is
  // deprioritised; its key orders it against no other.
  const bool chase_law = ctx.calib.chase_drop_range == state::ChaseDropRange::ClientSightMinus1000;
  return ranks(ctx, seeker, row, guess, barred, false, chase_law) && !deprioritised(ctx, row, guess)
             ? Lone::Best
             : Lone::Open;
}

}  // namespace

// Past the guess's rank distance every row ranks behind a best that does not rank behind the
// guess, so such a best, not deprioritised, found within the distance that bounds them is the
// best of the whole reach: below the root of that rank plus 1 when it is the squared distance,
// else below it plus 1 and the largest radius a rank may be less. The guess need not be a
// candidate.
std::optional<EntityId> scan_guessing(const TargetCtx& ctx, std::uint32_t seeker,
                                      const CardDef& row, std::vector<std::uint32_t>& buffer,
                                      std::uint32_t guess, bool takeable) {
  const Entities& e = ctx.ents;
  // The plain way: scan as the guess were not known.
  if (ctx.plain) [[unlikely]]
    return scan_with(ctx, seeker, buffer, e.chase_dropped[seeker], false, WHOLE_REACH, NO_SLOT,
                     &row);
  const Calib& k = ctx.calib;
  const std::int64_t rank = rank_distance(ctx, seeker, guess);
  std::int64_t within = fixed::isqrt(rank) + 1;
  if (k.target_rank_distance == state::TargetRankDistance::CentreMinusTargetRadius)
    within = k.add_character_range_to_radius ? rank + ctx.hash.max_radius + 1 : rank + 1;
  const auto narrowed = static_cast<std::int32_t>(std::clamp<std::int64_t>(within, 0, WHOLE_REACH));
  const std::optional<EntityId> barred = e.chase_dropped[seeker];
  // Near the guess the plain way, even in a crowd: ordering the few candidates there costs less
  // than walking the rings out to it.
  const std::uint32_t sure = takeable ? guess : NO_SLOT;
  // Most often the guess is the only row near enough, and is taken alone.
  const Lone lone = takeable && narrowed != WHOLE_REACH
                        ? lone_guess(ctx, seeker, row, buffer, barred, guess, narrowed)
                        : Lone::Others;
  if (lone == Lone::Best) return e.id_of(guess);
  if (lone == Lone::Others) {
    const std::optional<EntityId> found =
        scan_with(ctx, seeker, buffer, barred, false, narrowed, sure, &row);
    if (found && !deprioritised(ctx, row, found->index) &&
        (found->index == guess || rank_distance(ctx, seeker, found->index) <= rank))
      return found;
  }
  if (!crowded(ctx, seeker))
    return scan_with(ctx, seeker, buffer, barred, false, WHOLE_REACH, sure, &row);
  buffer.clear();
  return scan_rings(ctx, seeker, barred, false, WHOLE_REACH, sure);
}

}  // namespace skirmosim::target

// A crowded scan told from the enemies a seeker last saw nearest. Between two passes no live row
// moves farther than the moves the census summed, so an enemy that lay at least `beyond` from the
// seeker then lies at least `beyond`, less those moves and the seeker's own, from it now. A best
// found among the enemies noted that ranks nearer than that bound is the best of the whole reach:
// every other enemy ranks behind it, whatever the rules would say of it.

#include <algorithm>
#include <limits>
#include <vector>

#include "core/fixed.hpp"
#include "target/census.hpp"
#include "target/scan_parts.hpp"
#include "target/target.hpp"

namespace skirmosim::target {

using card::CardDef;

namespace {

std::int64_t span1(Vec2 a, Vec2 b) {
  const std::int64_t dx = std::int64_t{a.x} - b.x, dy = std::int64_t{a.y} - b.y;
  return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

// How far past the best found a survey looks for the enemies it notes.
constexpr std::int64_t SURVEY_MARGIN = 18000;

// The scan's answer told from the seeker's note, when the note proves it.
std::optional<std::optional<EntityId>> told(const TargetCtx& ctx, const Census& census,
                                            std::uint32_t seeker, const CardDef& row,
                                            std::uint32_t sure) {
  const Entities& e = ctx.ents;
  if (seeker >= census.notes.size()) return std::nullopt;
  const Census::Note& n = census.notes[seeker];
  if (n.epoch != census.epoch) return std::nullopt;
  const Vec2 at = e.pos[seeker];
  const std::int64_t bound = n.beyond - (census.moved - n.moved) - span1(at, n.at);
  if (bound <= 0) return std::nullopt;
  // As the scan does, and so faulting where it would; then the rows it would gather.
  const Reach reach = reach_of(ctx, seeker, row, scan_reach(ctx, seeker, row), WHOLE_REACH);
  const std::int64_t troops2 = std::int64_t{reach.troops} * reach.troops;
  const std::int64_t all2 = std::int64_t{reach.all} * reach.all;
  // The enemies noted, nearest as noted first, each measured while it may lie nearer than the
  // nearest measured so far: past that, every one left lies at least `least` away.
  const std::int64_t slack = n.beyond - bound;
  std::int64_t least = bound;
  std::array<Near, Census::NEAREST> near;
  std::size_t count = 0;
  std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
  for (std::size_t k = 0; k < n.count; ++k) {
    const std::int64_t from = n.dist[k] - slack;
    if (from > 0 && from * from > nearest) {
      least = std::min(least, from);
      break;
    }
    const std::uint32_t c = n.rows[k];
    if (c >= e.len() || !e.alive[c]) continue;
    const std::int64_t d2 = e.pos[c].dist2(at);
    if (d2 > (reach.apart && ctx.hash.filed_troop(c) ? troops2 : all2)) continue;
    near[count++] = {d2, c};
    nearest = std::min(nearest, d2);
  }
  Pick pick(ctx, seeker, row, e.chase_dropped[seeker], false, sure);
  // Nearest first, until none left could rank at or above the best.
  while (count > 0) {
    std::size_t m = 0;
    for (std::size_t k = 1; k < count; ++k)
      if (near[k].d2 < near[m].d2) m = k;
    if (pick.settled(near[m].d2)) break;
    pick.take(near[m].index);
    near[m] = near[--count];
  }
  if (!pick.settled(least * least)) return std::nullopt;
  return std::optional<EntityId>(e.id_of(*pick.best));
}

// Notes the enemies nearest the seeker, out to a margin past what the scan found.
void survey(const TargetCtx& ctx, Census& census, std::uint32_t seeker,
            const std::optional<EntityId>& found) {
  const Entities& e = ctx.ents;
  const SpatialHash& hash = ctx.hash;
  if (census.notes.size() < e.len()) census.notes.resize(e.len());
  Census::Note& n = census.notes[seeker];
  n.epoch = 0;
  if (!found || hash.starts.size() < 2) return;
  const Vec2 at = e.pos[seeker];
  const std::int64_t reach = fixed::isqrt(e.pos[found->index].dist2(at)) + 1 + SURVEY_MARGIN;
  if (reach > std::numeric_limits<std::int32_t>::max()) return;
  const auto r = static_cast<std::int32_t>(reach);
  thread_local std::vector<Near> near;
  near.clear();
  std::int64_t max_radius = 0;
  const Team own = e.team[seeker];
  gather<false>(e, hash, range_about(hash, at, r), own, other_side(own), at, reach * reach, near,
                max_radius);
  std::int64_t beyond = reach;
  const auto nearer = [](const Near& a, const Near& b) { return a.d2 < b.d2; };
  if (near.size() > Census::NEAREST) {
    const auto cut = near.begin() + Census::NEAREST;
    std::nth_element(near.begin(), cut, near.end(), nearer);
    beyond = fixed::isqrt(cut->d2);
    near.resize(Census::NEAREST);
  }
  std::sort(near.begin(), near.end(), nearer);
  n.epoch = census.epoch;
  n.moved = census.moved;
  n.at = at;
  n.beyond = beyond;
  n.count = static_cast<std::uint8_t>(near.size());
  for (std::size_t k = 0; k < near.size(); ++k) {
    n.rows[k] = near[k].index;
    n.dist[k] = fixed::isqrt(near[k].d2);
  }
}

}  // namespace

void Census::look(const Entities& e, std::span<const std::uint32_t> live) {
  std::int64_t most = 0;
  const std::size_t n = e.len();
  if (epoch != 0 && creations == e.creation_counter && freed == e.free.size() && len == n) {
    // No slot has come alive since the last look, which recorded every live one.
    for (const std::uint32_t i : live) {
      most = std::max(most, span1(e.pos[i], pos[i]));
      pos[i] = e.pos[i];
    }
    moved += most;
    return;
  }
  if (side.size() < n) {
    side.resize(n, 0);
    generation.resize(n, 0);
    pos.resize(n);
  }
  bool fresh = epoch == 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t s = e.alive[i] ? static_cast<std::uint8_t>(team_index(e.team[i]) + 1) : 0;
    if (s != side[i] || (s != 0 && generation[i] != e.generation[i])) {
      fresh = fresh || s != 0;
      side[i] = s;
      generation[i] = e.generation[i];
      pos[i] = e.pos[i];
      continue;
    }
    if (s == 0) continue;
    most = std::max(most, span1(e.pos[i], pos[i]));
    pos[i] = e.pos[i];
  }
  // Slots past the table's end are dead to the next look, which finds any made there fresh.
  for (std::size_t i = n; i < side.size(); ++i) side[i] = 0;
  if (fresh) ++epoch;
  moved += most;
  creations = e.creation_counter;
  freed = e.free.size();
  len = n;
}

std::optional<EntityId> scan_noted(const TargetCtx& ctx, std::uint32_t seeker, const CardDef& row,
                                   std::vector<std::uint32_t>& buffer, std::uint32_t guess,
                                   bool takeable) {
  Census& census = *ctx.census;
  const std::uint32_t sure = takeable ? guess : NO_SLOT;
  if (const auto known = told(ctx, census, seeker, row, sure)) {
    buffer.clear();  // as the scan it spares would leave it
    return *known;
  }
  const std::optional<EntityId> found =
      guess != NO_SLOT ? scan_guessing(ctx, seeker, row, buffer, guess, takeable)
                       : scan(ctx, seeker, buffer, &row);
  survey(ctx, census, seeker, found);
  return found;
}

}  // namespace skirmosim::target

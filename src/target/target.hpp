#pragma once
// Targeting: the rules that say whether a unit may take another as its target, how far it sees and
// reaches, the ranking of candidates and the scan that picks the best one, and the per-unit target
// decision of a Target phase. Every rule reads one borrowed context and writes nothing.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#include "card/card_db.hpp"
#include "core/arena.hpp"
#include "core/entity.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "ledger/calib.hpp"
#include "target/target_decision.hpp"
#include "target/tower_sight.hpp"

namespace skirmosim::target {

// With `radii` the reach grows by the other's radius and, unless `exclude_own`, the seeker's own;
// the edge counts as in reach. Always inline: the targeting and the walkers ask it of every pair.
[[gnu::always_inline]] inline bool in_attack_range(bool radii, bool exclude_own, std::int32_t x,
                                                   std::int32_t y, std::int32_t reach,
                                                   std::int32_t radius, std::int32_t other_x,
                                                   std::int32_t other_y,
                                                   std::int32_t other_radius) {
  std::int64_t r = reach;
  if (radii) {
    if (!exclude_own) r = fixed::add<std::int64_t>(r, radius);
    r = fixed::add<std::int64_t>(r, other_radius);
  }
  // As Vec2::sub and len2, spelt out: a call to either would cost as much as the test.
  const std::int64_t dx = fixed::sub(other_x, x), dy = fixed::sub(other_y, y);
  return fixed::add(dx * dx, dy * dy) <= fixed::mul(r, r);
}

// ---- target rules ----

// A per-slot flag list borrowed for one pass; slots past its end (or no list) read false.
struct Flags {
  const FlagColumn* v = nullptr;
  // Always inline: the rules ask it of every candidate, where a call costs more than the test.
  [[gnu::always_inline]] bool operator[](std::uint32_t i) const {
    return v != nullptr && i < v->size() && (*v)[i];
  }
};

// The read-only world of one targeting pass.
struct TargetCtx {
  Flags doomed;        // killed by the shots in flight; empty when the doomed laws are off
  Flags lane_doomed;   // princess towers doomed for the walk-target pick
  Flags slap_air;      // units in a slap flight that count as airborne
  Flags chase_walked;  // units that walked, as the chase pass recorded it
  const Entities& ents;
  const SpatialHash& hash;
  const card::CardDb& cards;
  const Arena& arena;
  const state::Calib& calib;
  const std::array<std::array<std::optional<EntityId>, 3>, 2>& towers;
  std::uint32_t tick = 0;
  std::array<bool, 2> king_active{};
  state::TowerSightReading tower_sight_reading{};
  // Per side, the least and largest y of the buildings and towers the hash lists, as the first
  // scan that needs them finds them; a reach about a y clear of that band meets none of them.
  // Kept for the context's life, through which every row stands where the hash filed it.
  // Made with only `known` set, as a context is made for every phase and most never scan.
  struct StructureYs {
    StructureYs() : known(false) {}
    bool known;
    std::array<std::int32_t, 2> lo, hi;
    bool clear_of(std::size_t side, std::int64_t y, std::int64_t reach) const {
      return y + reach < lo[side] || y - reach > hi[side];
    }
  };
  mutable StructureYs structure_ys{};
  // Per side, the enemy crown tower (1 or 2) of the lane on each half of the centre line, left
  // then right, as the first walker of the side that asks for its lane finds them; the same for
  // every unit of a side. Made with only `known` set, as StructureYs.
  struct LaneTowers {
    LaneTowers() : known{false, false} {}
    std::array<bool, 2> known;
    std::array<std::array<std::uint8_t, 2>, 2> tower;
  };
  mutable LaneTowers lane_towers{};
  // Per enemy side, how each of its three crown towers stands for a walker, as the first walker
  // that asks finds it: set only where `towers_kept`, for a context through whose life no tower
  // is made, removed or marked doomed anew, as the Path phase walks its units.
  enum class Stands : std::uint8_t { Up, Gone, PerUnit };
  struct WalkTowers {
    WalkTowers() : known{false, false} {}
    std::array<bool, 2> known;
    std::array<std::array<Stands, 3>, 2> stands;
    // Where no tower of the side stands PerUnit, the tower a walker takes for each lane tower
    // asked, the king where that one is gone; 3 where neither stands.
    std::array<bool, 2> alike;
    std::array<std::array<std::uint8_t, 3>, 2> pick;
  };
  mutable WalkTowers walk_towers{};
  // The whole reach of the last seeker a scan of a frozen pass took it for, as scan_reach and the
  // troops' part of it find it, with the row, radius and kind it turns on: a seeker alike in all
  // three has the same there, where neither the rows nor the hash are written. Outside such a
  // pass each scan finds its own. freeze clears it; made with no row.
  struct ReachSeen {
    const card::CardDef* row = nullptr;
    std::int32_t radius = 0;
    bool troop = false;
    std::int32_t all = 0, troops = 0;
    bool apart = false;
  };
  mutable ReachSeen reach_seen{};
  bool towers_kept = false;
  // Every answer the plain way, as the check beside the battle asks: no scan ring by ring nor
  // about a guess first, and no walker's lane tower kept from another's.
  bool plain = false;
  // The frozen pass through which the buff, flying, grounded and rider columns reach every row,
  // as freeze finds them: there the asks read them unchecked, the catalogue's length as
  // `card_rows` holds it and the store's as `ent_rows`. Never a pass otherwise, 0 included.
  std::uint64_t whole_pass = std::numeric_limits<std::uint64_t>::max();
  std::size_t card_rows = 0;
  std::size_t ent_rows = 0;
  // Not 0 through a pass in which no column the rules read is written, as the decisions of a
  // Target phase are made: what many units ask alike there may be told once. freeze sets it,
  // unique to the pass; it must be 0 again before anything is written.
  std::uint64_t frozen_pass = 0;
};

// Marks the context's pass as one in which nothing is written.
void freeze(TargetCtx& ctx);

// Finds the context's StructureYs. A side listing a row outside the positions gets a band no
// reach is clear of, so that the scans meet that row and fault there.
void find_structure_ys(const TargetCtx& ctx);
inline const TargetCtx::StructureYs& structure_ys(const TargetCtx& ctx) {
  if (!ctx.structure_ys.known) [[unlikely]]
    find_structure_ys(ctx);
  return ctx.structure_ys;
}

// Ranks lexicographically, smaller first: distance, own-frame x, own-frame y, sequence.
using RankKey = std::tuple<std::int64_t, std::int32_t, std::int32_t, std::uint32_t>;

// A revealed unit stays visible this many ticks past its idle window.
inline constexpr std::uint32_t INVIS_VISIBLE_AFTER_HIT_EXTRA = 5;
// How far past its sight a chased troop may get before it is let go, and how far to the side a
// buildings-only seeker looks for a building that is not a crown tower.
inline constexpr std::int32_t CHASE_DROP_MARGIN = 18000;
inline constexpr std::int32_t BUILDING_LANE_REACH = 121500;

// `fired_keeps`: the seeker's shot lock on this candidate still counts against the doomed drop.
bool can_target(const TargetCtx& ctx, std::uint32_t seeker, std::uint32_t candidate,
                bool fired_keeps);
// can_target with the seeker's catalogue row, as the caller has it in hand.
bool can_target(const TargetCtx& ctx, std::uint32_t seeker, const card::CardDef& row,
                std::uint32_t candidate, bool fired_keeps);
bool invisible_at(std::int32_t tick_ms, state::Invisibility law, const card::CardDb& cards,
                  const Entities& ents, std::uint32_t tick, std::uint32_t unit);
std::int32_t sight_toward(const TargetCtx& ctx, std::uint32_t seeker, std::uint32_t candidate);
// sight_toward with the seeker's catalogue row, as the caller has it in hand.
std::int32_t sight_toward(const TargetCtx& ctx, std::uint32_t seeker, const card::CardDef& row,
                          std::uint32_t candidate);
// The reach rule with the ledger's flags, between two slots; `own_radius` replaces the seeker's.
bool reaches(const TargetCtx& ctx, std::uint32_t seeker, std::int32_t reach,
             std::int32_t own_radius, std::uint32_t candidate);
bool keeps_fired(const TargetCtx& ctx, std::uint32_t seeker, std::uint32_t target);

// keeps_fired with the seeker's catalogue row, as the caller has it in hand.
bool keeps_fired(const TargetCtx& ctx, std::uint32_t seeker, const card::CardDef& row,
                 std::uint32_t target);
bool walking_now(const Entities& ents, std::uint32_t unit);
bool walks_away(const TargetCtx& ctx, std::uint32_t seeker, std::uint32_t candidate);
// The radius a walking unit's reach counts, by the walking-reach law.
std::int32_t walking_radius(const state::Calib& calib, std::int32_t radius,
                            const card::CardDef& row);
std::int32_t keep_own_radius(const Entities& ents, const state::Calib& calib, std::uint32_t unit,
                             const card::CardDef& row);
bool dropped_for_doom(const TargetCtx& ctx, std::uint32_t seeker, EntityId target);
bool holds_past_reach(const Entities& ents, bool scope, bool windup_only, std::uint32_t unit);
// The keeping reach's extension for a projectile held past it.
inline constexpr std::int32_t HELD_EXTENSION = 9000;
// `row` is the seeker's catalogue row, as the caller has it in hand.
inline bool past_chase_limit(state::ChaseDropMeasure law, const card::CardDef& row,
                             const Entities& e, std::uint32_t seeker, std::uint32_t candidate) {
  const std::int64_t limit =
      fixed::sub(fixed::add(fixed::add<std::int64_t>(row.sight_range, e.radius[seeker]),
                            std::int64_t{e.radius[candidate]}),
                 std::int64_t{CHASE_DROP_MARGIN});
  const Vec2 d = e.pos[candidate] - e.pos[seeker];
  const auto abs64 = [](std::int32_t v) { return v < 0 ? -std::int64_t{v} : std::int64_t{v}; };
  const std::int64_t measure =
      law == state::ChaseDropMeasure::MaxAbs ? std::max(abs64(d.x), abs64(d.y)) : abs64(d.y);
  return measure > limit;
}
// Inline: the write-back asks it of every troop that takes a troop.
inline bool past_chase_limit(state::ChaseDropMeasure law, const card::CardDb& cards,
                             const Entities& e, std::uint32_t seeker, std::uint32_t candidate) {
  return past_chase_limit(law, cards.row(e.card[seeker]), e, seeker, candidate);
}
bool drops_when_doomed(const TargetCtx& ctx, std::uint32_t seeker, std::uint32_t candidate,
                       bool fired_keeps);
// Inline: the write-back asks it of every unit that takes a target.
inline bool chase_drop_applies(const Entities& e, bool law_flag, std::uint32_t seeker,
                               std::uint32_t target) {
  return law_flag && e.kind[seeker] == EntityKind::Troop && e.kind[target] == EntityKind::Troop;
}
std::int32_t locked_hold_beyond(const Entities& ents, const state::Calib& calib,
                                std::uint32_t unit);
bool enemy_in_wake_range(const TargetCtx& ctx, std::uint32_t hiding,
                         std::vector<std::uint32_t>& buffer);
namespace detail {
bool inside_minimum(const TargetCtx& ctx, std::uint32_t seeker, std::uint32_t candidate,
                    std::int32_t minimum);
}  // namespace detail
// Inline, as the decision and the scans ask it of every target held and every candidate, and
// most rows have no minimum range.
// `row` is the seeker's catalogue row, as the caller has it in hand.
inline bool inside_minimum_range(const TargetCtx& ctx, std::uint32_t seeker,
                                 const card::CardDef& row, std::uint32_t candidate) {
  const std::int32_t min = row.minimum_range;
  if (min <= 0 || ctx.calib.minimum_range == state::MinimumRange::NotRead) return false;
  return detail::inside_minimum(ctx, seeker, candidate, min);
}
inline bool inside_minimum_range(const TargetCtx& ctx, std::uint32_t seeker,
                                 std::uint32_t candidate) {
  return inside_minimum_range(ctx, seeker, ctx.cards.row(ctx.ents.card[seeker]), candidate);
}
bool walker_refuses_doomed_princess(const TargetCtx& ctx, std::uint32_t seeker,
                                    std::uint32_t candidate);
RankKey key(const TargetCtx& ctx, std::uint32_t seeker, std::uint32_t candidate);
inline constexpr std::int32_t WHOLE_REACH = std::numeric_limits<std::int32_t>::max();
// `sure`, when a slot, is a row the caller knows in the seeker's sight and one can_target passes
// without a shot lock: its two tests are not asked again.
inline constexpr std::uint32_t NO_SLOT = std::numeric_limits<std::uint32_t>::max();
// `known_row`, when given, is the seeker's catalogue row, as the caller has looked it up.
std::optional<EntityId> scan_with(const TargetCtx& ctx, std::uint32_t seeker,
                                  std::vector<std::uint32_t>& buffer,
                                  std::optional<EntityId> barred, bool drop_tick,
                                  std::int32_t within = WHOLE_REACH, std::uint32_t sure = NO_SLOT,
                                  const card::CardDef* known_row = nullptr);
// A scan's two ways, which scan and the chase's rescan pick by crowded(); both find the same
// best, and the check beside the battle takes the plain one. The plain scan (scan_with) orders
// every candidate in reach. The other gathers them ring by ring outward from the seeker, stopping
// at the first ring past the best. Both need every row filed in the hash where it stands, as it is
// through a Target phase. Either takes only the candidates `within` that distance of the seeker.
std::optional<EntityId> scan_rings(const TargetCtx& ctx, std::uint32_t seeker,
                                   std::optional<EntityId> barred, bool drop_tick,
                                   std::int32_t within = WHOLE_REACH, std::uint32_t sure = NO_SLOT);
// Beyond this many enemy troops a troop's scan takes them ring by ring: a plain scan orders every
// one in reach, the rings only those up to the best.
inline constexpr std::uint32_t CROWD = 24;
inline bool crowded(const TargetCtx& ctx, std::uint32_t seeker) {
  const Entities& e = ctx.ents;
  if (ctx.hash.troops_most <= CROWD) [[likely]]
    return false;
  return ctx.hash.troops[e.team[seeker] == Team::Blue ? 1 : 0] > CROWD &&
         e.kind[seeker] == EntityKind::Troop && !ctx.plain;
}

// How far a scan reaches: every candidate lies within this of the seeker. `add` sums two terms in
// turn: fixed::add, or, for a test that must not fault where no scan is asked, a sum that notes
// the overflow where that one faults.
// Always inline: a call would cost as much as the sums.
template <class Add>
[[gnu::always_inline]] inline std::int32_t scan_reach_by(const TargetCtx& ctx, std::uint32_t seeker,
                                                         const card::CardDef& row, Add&& add) {
  const state::Calib& k = ctx.calib;
  std::int32_t r = add(add(add(row.sight_range, std::max(0, k.extra_sight_range_to_crown_towers)),
                           std::max(0, k.extra_sight_range_to_building)),
                       ctx.hash.max_radius);
  if (k.scan_reach == state::ScanReach::Client15535PlusOwnRadius)
    r = add(r, ctx.ents.radius[seeker]);
  return std::max(r, std::int32_t{0});
}
inline std::int32_t scan_reach(const TargetCtx& ctx, std::uint32_t seeker,
                               const card::CardDef& row) {
  return scan_reach_by(ctx, seeker, row,
                       [](std::int32_t a, std::int32_t b) { return fixed::add(a, b); });
}
// The reach for a test that must not fault where no scan is asked: `whole` turns false where a
// sum overflows, and the scan is left to fault there.
inline std::int32_t scan_reach_noting(const TargetCtx& ctx, std::uint32_t seeker,
                                      const card::CardDef& row, bool& whole) {
  return scan_reach_by(ctx, seeker, row, [&whole](std::int32_t a, std::int32_t b) {
    std::int32_t r = 0;
    whole = !__builtin_add_overflow(a, b, &r) && whole;
    return r;
  });
}

// The bucket rows one side was filed in at the last rebuild, as bounds on a scan's reach: a
// reach about y that ends below `below` or begins at or past `above` reads none of those rows, so
// either way of scanning finds nothing. Those bucket rows all lie below the side's lowest exactly
// when the reach ends below that row's lower edge, and above its highest when the reach begins
// past its upper edge; the border rows, which also hold the points off the grid, are never passed
// so. Every reach is clear of a side with no row filed, and none of one on a grid that files no
// side (as before its first rebuild).
struct FiledRows {
  enum class Filed : std::uint8_t { Unknown, None, Rows };
  Filed filed = Filed::Unknown;
  std::int64_t below = 0, above = 0;
  bool clear_of(std::int64_t y, std::int64_t reach) const {
    return filed == Filed::None ||
           (filed == Filed::Rows && (y + reach < below || y - reach >= above));
  }
};
inline FiledRows filed_rows(const SpatialHash& hash, Team side) {
  using Filed = FiledRows::Filed;
  if (hash.cell < 1 || hash.rows <= 0 ||
      hash.side_cols.size() != 2 * static_cast<std::size_t>(hash.rows))
    return {Filed::Unknown, 0, 0};
  const SpatialHash::Cols ys = hash.side_rows[team_index(side)];
  if (ys.lo > ys.hi) return {Filed::None, 0, 0};
  return {Filed::Rows,
          ys.lo >= 1 ? std::int64_t{ys.lo} * hash.cell : std::numeric_limits<std::int64_t>::min(),
          ys.hi + 1 < hash.rows ? (std::int64_t{ys.hi} + 1) * hash.cell
                                : std::numeric_limits<std::int64_t>::max()};
}
inline Team other_side(Team t) { return t == Team::Blue ? Team::Red : Team::Blue; }

// The best candidate in sight; `buffer` is the caller's and is left empty (the scan keeps its own).
// Inline, as the choice between the two ways is a test at each caller.
// `known_row`, when given, is the seeker's catalogue row, as scan_with takes it.
inline std::optional<EntityId> scan(const TargetCtx& ctx, std::uint32_t seeker,
                                    std::vector<std::uint32_t>& buffer,
                                    const card::CardDef* known_row = nullptr) {
  require(seeker < ctx.ents.len(), "an entity slot outside the table");
  if (crowded(ctx, seeker)) {
    buffer.clear();
    return scan_rings(ctx, seeker, ctx.ents.chase_dropped[seeker], false);
  }
  return scan_with(ctx, seeker, buffer, ctx.ents.chase_dropped[seeker], false, WHOLE_REACH, NO_SLOT,
                   known_row);
}

// What scan finds, looked for first only where a candidate may rank at or above `guess`, as the
// target chased, most often the best again; over the whole reach when what is found there does
// not settle the best. It needs the hash to stand as the rows do. `takeable`: the guess is in the
// seeker's sight and can_target passes it without a shot lock, as scan_with's `sure`.
// `row` is the seeker's catalogue row.
std::optional<EntityId> scan_guessing(const TargetCtx& ctx, std::uint32_t seeker,
                                      const card::CardDef& row, std::vector<std::uint32_t>& buffer,
                                      std::uint32_t guess, bool takeable = false);

namespace detail {
// still_takes told once for all the seekers of a side and row that share an undoomed target, in a
// frozen pass. Out of line, as few boards are crowded.
bool takes_shared(const TargetCtx& ctx, std::uint32_t seeker, const card::CardDef& row,
                  std::uint32_t target);
}  // namespace detail

// Whether the seeker may keep the target it holds: can_target with keeps_fired's flag. Among few
// units a target is seldom shared, and the look would cost more than it spares. Inline, as the
// Target phase asks it of every fighter.
inline bool still_takes(const TargetCtx& ctx, std::uint32_t seeker, const card::CardDef& row,
                        std::uint32_t target) {
  const bool fired_keeps = keeps_fired(ctx, seeker, row, target);  // asked as ever: it may fault
  if (ctx.frozen_pass == 0 || ctx.hash.troops_most <= CROWD || ctx.doomed[target])
    return can_target(ctx, seeker, row, target, fired_keeps);
  return detail::takes_shared(ctx, seeker, row, target);
}

// ---- target decision ----

// Which unit the attacker should have as target after this pass; reads, never writes.
TargetDecision decide(const TargetCtx& ctx, std::uint32_t unit, std::vector<std::uint32_t>& buffer);
// decide with the unit's catalogue row, as the Target phase has it in hand.
TargetDecision decide(const TargetCtx& ctx, std::uint32_t unit, const card::CardDef& row,
                      std::vector<std::uint32_t>& buffer);

// decide for a unit that holds a live target outside the reach it keeps it in, where the caller
// has told that every way decide takes before the chase passes the unit by: the chase alone.
TargetDecision decide_chase(const TargetCtx& ctx, std::uint32_t unit, const card::CardDef& row,
                            std::vector<std::uint32_t>& buffer);

// Whether decide would give the unit no target and raise no flag, told without deciding: it holds
// no target, has no resume to rescan for and is not hidden, and the other side has no row filed
// near it, so every way through the decision ends with none. `row` is the unit's and `foes` the
// filed_rows of the other side. Inline: the Target phase asks it of every attacker first, and on
// a quiet board it spares the decision.
inline bool decides_nothing(const TargetCtx& ctx, std::uint32_t unit, const card::CardDef& row,
                            const FiledRows& foes) {
  const Entities& e = ctx.ents;
  if (e.target[unit] || e.retarget_on_resume[unit] || e.hide[unit] != HideState::Up) return false;
  // A reach whose sums overflow is left to the decision, which faults only if it scans.
  bool whole = true;
  const std::int32_t reach = scan_reach_noting(ctx, unit, row, whole);
  return whole && foes.clear_of(e.pos[unit].y, reach);
}

// Whether a scan for a unit that holds nothing would find nothing, told by what the scan can
// take where decides_nothing is not sure: no troop of the other side lies in the unit's sight of
// troops, which is shorter than the whole reach, and no building or tower in the reach. `foes` is
// the filed_rows of the other side. Out of line: the Target phase asks it of the troops at rest
// decides_nothing leaves, and the decision of the towers and buildings that would rescan.
bool sees_no_foe(const TargetCtx& ctx, std::uint32_t unit, const card::CardDef& row,
                 const FiledRows& foes);

}  // namespace skirmosim::target

// ---- walk target ----

namespace skirmosim::target {

// The enemy crown tower a unit without a target walks to: the tower of its spawn lane while its
// window is open, else of the lane it stands in, the king when that one is gone; none when no
// enemy tower stands. Towers `ctx.lane_doomed` marks may count as fallen.
std::optional<EntityId> default_tower(const TargetCtx& ctx, std::uint32_t unit);

}  // namespace skirmosim::target

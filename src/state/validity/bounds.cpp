/*
 * Tests single values of a battle state against the battle's own limits: the entity table's slots,
 * the catalogue's rows, the clock and the arena. A test reads the battle through a const reference
 * and answers an empty Status or a refusal that names the member. The overloads for optional
 * values pass an empty one and hand a filled one to the plain test. Wider tests build on narrower
 * ones: point comes first in travel, leads, travel_after and reach, and within settles amounts,
 * timers and the slide radius.
 */
#include "state/validity/bounds.hpp"

#include <algorithm>
#include <limits>

#include "state/validity/footprint.hpp"
#include "state/validity/refusal.hpp"

namespace skirmosim::state::validity {

namespace {

std::string id_text(EntityId v) {
  std::string out = "(";
  out.append(str(v.index)).append(", generation ").append(str(v.generation)).append(")");
  return out;
}

std::string point_text(Vec2 p) {
  std::string out = "(";
  out.append(str(p.x)).append(", ").append(str(p.y)).append(")");
  return out;
}

}  // namespace

Status Bounds::id(const Name& m, EntityId v) const {
  // A stale generation only reads as a unit gone; a slot beyond the table is read out of it.
  const Entities& e = s_.ents;
  // Slots count from 0, so an index equal to the length is already outside: with 8 slots, 7 passes
  // and 8 is refused.
  if (v.index >= e.len())
    return refuse(m, id_text(v) + " is not a slot of the entity table (" + str(e.len()) + ")");
  return {};
}

Status Bounds::id(const Name& m, const std::optional<EntityId>& v) const {
  return v ? id(m, *v) : Status{};
}

Status Bounds::ids(const Name& m, const std::vector<EntityId>& v) const {
  // A longer list must repeat a slot or name one outside the table, so its size settles it before
  // any id is read. Finding a repeat in a shorter list is left to distinct.
  if (v.size() > s_.ents.len())
    return refuse(m, "holds " + str(static_cast<std::int64_t>(v.size())) +
                         " units, more than the entity table has slots");
  for (std::size_t k = 0; k < v.size(); ++k) SK_TRY(id(m[k], v[k]));
  return {};
}

Status Bounds::distinct(const Name& m, const std::vector<EntityId>& v) const {
  std::vector<std::uint64_t> keys;
  keys.reserve(v.size());
  // With the index in the high half and the generation in the low half, equal keys mean equal ids:
  // slot 3 at generation 2 becomes 3 * 2^32 + 2. One slot at two generations gives two keys and
  // counts as two units.
  for (const EntityId a : v) keys.push_back(std::uint64_t{a.index} << 32 | a.generation);
  // adjacent_find compares neighbours alone, so equal keys must be sorted together first.
  std::sort(keys.begin(), keys.end());
  const auto twice = std::adjacent_find(keys.begin(), keys.end());
  if (twice != keys.end())
    return refuse(m, "holds the unit " +
                         id_text({static_cast<std::uint32_t>(*twice >> 32),
                                  static_cast<std::uint32_t>(*twice)}) +
                         " twice");
  return {};
}

Status Bounds::row(const Name& m, std::uint16_t card) const {
  if (card >= s_.cards().rows.size()) return refuse(m, str(card) + " is not a catalogue row");
  return {};
}

Status Bounds::row(const Name& m, const std::optional<std::uint16_t>& card) const {
  return card ? row(m, *card) : Status{};
}

Status Bounds::level(const Name& record, std::uint16_t card, std::int32_t level) const {
  // The row goes first, so check_levels is asked only about a card the catalogue has.
  SK_TRY(row(record.dot("card"), card));
  if (auto ok = s_.cards().check_levels(card, level); !ok.ok())
    return refuse_as(record.dot("level"), ok.error());
  return {};
}

Status Bounds::past(const Name& m, std::uint32_t stamp) const {
  if (stamp > s_.tick) return refuse(m, str(stamp) + " is past the battle's tick " + str(s_.tick));
  return {};
}

Status Bounds::past(const Name& m, const std::optional<std::uint32_t>& stamp) const {
  return stamp ? past(m, *stamp) : Status{};
}

Status Bounds::ahead(const Name& m, std::uint32_t stamp) const {
  // A tick length below 1 ms counts as 1, as it divides below. At 50 ms the furthest stamp is
  // 2147483647 / 50 + 2 = 42949674 ticks ahead, summed in 64 bits because a late clock could carry
  // it past a 32-bit stamp.
  const std::int64_t tick_ms = std::max<std::int64_t>(s_.calib().tick_ms, 1);
  // Two ticks over the longest duration: a due tick may count the tick it was set in and the next.
  const std::int64_t last =
      std::int64_t{s_.tick} + std::numeric_limits<std::int32_t>::max() / tick_ms + 2;
  if (stamp > last)
    return refuse(m, str(stamp) + " is further ahead of the battle's tick " + str(s_.tick) +
                         " than any duration");
  return {};
}

Status Bounds::ahead(const Name& m, const std::optional<std::uint32_t>& stamp) const {
  return stamp ? ahead(m, *stamp) : Status{};
}

Status Bounds::plus_one(const Name& m, const std::optional<std::uint32_t>& stamp) const {
  // Tested before ahead, which lets the top tick through once the clock is near enough to it.
  if (stamp && *stamp == std::numeric_limits<std::uint32_t>::max())
    return refuse(m, str(*stamp) + " is the top tick, which no run records");
  return ahead(m, stamp);
}

Status Bounds::per_tick(const Name& m, std::uint32_t count) const {
  if (count > s_.tick)
    return refuse(m, str(count) + " is more than the battle's " + str(s_.tick) + " ticks");
  return {};
}

Status Bounds::point(const Name& m, Vec2 p) const {
  if (!s_.arena().is_near(p.x, p.y)) return refuse(m, point_text(p) + " lies far off the arena");
  return {};
}

Status Bounds::point(const Name& m, const std::optional<Vec2>& p) const {
  return p ? point(m, *p) : Status{};
}

Status Bounds::beside(const Name& m, Vec2 p, std::int64_t d) const {
  const Arena& a = s_.arena();
  // Each coordinate moved up to `d` toward the near band.
  const auto toward = [d](std::int64_t v, std::int64_t lo, std::int64_t hi) {
    // The move stops at the band's edge and never crosses it. With a width of 100 the band is -100
    // to 200: for d = 30, 220 becomes 200, while 250 becomes 220 and stays outside.
    return v > hi ? std::max(v - d, hi) : v < lo ? std::min(v + d, lo) : v;
  };
  const std::int64_t w = a.width, h = a.height;
  if (!a.is_near(toward(p.x, -w, 2 * w), toward(p.y, -h, 2 * h)))
    return refuse(m, point_text(p) + " lies far off the arena");
  return {};
}

Status Bounds::travel(const Name& m, Vec2 p, std::int64_t rest) const {
  SK_TRY(point(m, p));
  // A negative rest counts as none, so both ends fall on the point itself. The 64-bit d also
  // widens the sums below.
  const std::int64_t d = std::max<std::int64_t>(rest, 0);
  if (!s_.arena().is_near(p.x, p.y - d) || !s_.arena().is_near(p.x, p.y + d))
    return refuse(m, point_text(p) + " with " + str(d) + " still to travel runs far off the arena");
  return {};
}

Status Bounds::leads(const Name& m, Vec2 p, Vec2 to, std::string_view how) const {
  SK_TRY(point(m, p));
  if (!s_.arena().is_near(to.x, to.y))
    return refuse(
        m, point_text(p) + " " + std::string(how) + " " + point_text(to) + ", far off the arena");
  return {};
}

Status Bounds::travel_after(const Name& m, Vec2 p, std::int64_t dy, std::int64_t rest) const {
  SK_TRY(point(m, p));
  // The way left is measured from the moved point: y 1000 with dy 500 and rest 200 tests 1300 and
  // 1700.
  const std::int64_t y = std::int64_t{p.y} + dy, d = std::max<std::int64_t>(rest, 0);
  if (!s_.arena().is_near(p.x, y - d) || !s_.arena().is_near(p.x, y + d))
    return refuse(m, point_text(p) + " moves " + str(dy) + " along y, then " + str(d) +
                         " either way: far off the arena");
  return {};
}

Status Bounds::reach(const Name& m, Vec2 p, std::int64_t reach) const {
  SK_TRY(point(m, p));
  const std::int64_t d = std::max<std::int64_t>(reach, 0);
  // These two corners hold the lowest and highest x and y of the square, so the other two would
  // add no new coordinate.
  if (!s_.arena().is_near(p.x - d, p.y - d) || !s_.arena().is_near(p.x + d, p.y + d))
    return refuse(m, point_text(p) + " sends things " + str(d) + " out, far off the arena");
  return {};
}

Status Bounds::carry(const Name& m, Vec2 frac) const {
  // Both ends are refused: 65535 is still a fraction, 65536 a whole step.
  if (frac.x <= -CARRY || frac.x >= CARRY || frac.y <= -CARRY || frac.y >= CARRY)
    return refuse(m, point_text(frac) + " is more than the fraction of a step");
  return {};
}

Status Bounds::amount(const Name& m, std::int64_t v) const {
  return within(m, v, -AMOUNT_CEILING, AMOUNT_CEILING);
}

Status Bounds::countdown(const Name& m, std::int64_t v) const {
  return within(m, v, TIMER_FLOOR, I32_MAX);
}

Status Bounds::timer(const Name& m, std::int64_t v) const {
  // The lower top leaves room for a period of up to 2^30 - 1: 1073741824 + 1073741823 is exactly
  // the 32-bit top.
  return within(m, v, TIMER_FLOOR, TIMER_CEILING);
}

Status Bounds::slide_radius(const Name& m, std::int64_t v) const {
  return within(m, v, 0, std::int64_t{s_.arena().width} + s_.arena().height);
}

Status Bounds::within(const Name& m, std::int64_t v, std::int64_t lo, std::int64_t hi) const {
  // Both limits belong to the range, so a value equal to lo or hi passes.
  if (v < lo || v > hi) return refuse(m, str(v) + " is not between " + str(lo) + " and " + str(hi));
  return {};
}

}  // namespace skirmosim::state::validity

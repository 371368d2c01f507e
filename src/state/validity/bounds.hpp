#pragma once
// The tests every record of the flight lists and the boards shares: references into the entity
// table and the catalogue, tick stamps, points, carries, amounts and timers, each answering the
// refusal that names the member ("snapshot: {member} {why}").

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "core/result.hpp"
#include "state/battle_core.hpp"
#include "state/validity/refusal.hpp"

namespace skirmosim::state::validity {

inline constexpr std::int64_t I32_MIN = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int64_t I32_MAX = std::numeric_limits<std::int32_t>::max();
// Countdowns run a tick at a time from a card duration and stop within a few ticks of zero; no
// rule writes one far below that, and a tick's subtraction must hold.
inline constexpr std::int64_t TIMER_FLOOR = -(std::int64_t{1} << 30);
// A pulse period is added to a pulse countdown that has room for it.
inline constexpr std::int64_t TIMER_CEILING = std::int64_t{1} << 30;
// A hit's parts (its amount, bonus and crown share) are summed and multiplied by whole pulses in
// 32 bits; three of this size still fit.
inline constexpr std::int64_t AMOUNT_CEILING = std::int64_t{1} << 29;
// A heading: the 16402 contact pass takes the dot product of two in 32 bits.
inline constexpr std::int32_t HEADING = 32767;
// A Q16 carry holds the fraction of one step.
inline constexpr std::int64_t CARRY = std::int64_t{1} << 16;

class Bounds {
 public:
  explicit Bounds(const BattleCore& s) : s_(s) {}
  const BattleCore& battle() const { return s_; }

  // An id a battle holds names a slot of the table.
  Status id(const Name& m, EntityId v) const;
  Status id(const Name& m, const std::optional<EntityId>& v) const;
  // Distinct units, so no more of them than the table has slots.
  Status ids(const Name& m, const std::vector<EntityId>& v) const;
  // The same unit at most once.
  Status distinct(const Name& m, const std::vector<EntityId>& v) const;
  Status row(const Name& m, std::uint16_t card) const;
  Status row(const Name& m, const std::optional<std::uint16_t>& card) const;
  // A record's catalogue row (its `.card`) at a level (its `.level`) the row has, with the units
  // it puts down.
  Status level(const Name& record, std::uint16_t card, std::int32_t level) const;
  // A stamp of something that happened: no later than the clock.
  Status past(const Name& m, std::uint32_t stamp) const;
  Status past(const Name& m, const std::optional<std::uint32_t>& stamp) const;
  // A stamp of something due: a card duration (32-bit milliseconds) ahead of the clock at most.
  Status ahead(const Name& m, std::uint32_t stamp) const;
  Status ahead(const Name& m, const std::optional<std::uint32_t>& stamp) const;
  // A stamp the state hash feeds plus one, so that its top value would read as none.
  Status plus_one(const Name& m, const std::optional<std::uint32_t>& stamp) const;
  // A count that grows by one a tick at most.
  Status per_tick(const Name& m, std::uint32_t count) const;
  // On the arena or near it: what moves starts on the arena and goes at most its size past it.
  Status point(const Name& m, Vec2 p) const;
  Status point(const Name& m, const std::optional<Vec2>& p) const;
  // A point at most `d` along either axis from one near the arena.
  Status beside(const Name& m, Vec2 p, std::int64_t d) const;
  // A point that still travels `rest` along y, either way: where it ends lies near the arena too.
  Status travel(const Name& m, Vec2 p, std::int64_t rest) const;
  // A point near the arena from which something goes to `to`, near the arena too; the refusal
  // says how it gets there ("(x, y) {how} (x, y), far off the arena").
  Status leads(const Name& m, Vec2 p, Vec2 to, std::string_view how) const;
  // A point that first moves `dy` along y, then travels `rest` from there as above.
  Status travel_after(const Name& m, Vec2 p, std::int64_t dy, std::int64_t rest) const;
  // A point that things fly out from up to `reach` in any direction: they land near the arena.
  Status reach(const Name& m, Vec2 p, std::int64_t reach) const;
  Status carry(const Name& m, Vec2 frac) const;
  Status amount(const Name& m, std::int64_t v) const;
  // A countdown a tick is taken off.
  Status countdown(const Name& m, std::int64_t v) const;
  // A countdown that a period is also added to.
  Status timer(const Name& m, std::int64_t v) const;
  // None or a card's death slide radius: within the arena's size.
  Status slide_radius(const Name& m, std::int64_t v) const;
  Status within(const Name& m, std::int64_t v, std::int64_t lo, std::int64_t hi) const;

 private:
  const BattleCore& s_;
};

// A list that keeps one run a hero: a new run of the hero replaces its last.
template <class Run, class Key>
Status one_a_hero(const Bounds& b, const Name& m, const std::vector<Run>& list, Key key) {
  std::vector<EntityId> heroes;
  heroes.reserve(list.size());
  for (const Run& r : list) heroes.push_back(key(r));
  return b.distinct(m, heroes);
}

inline constexpr auto by_id = [](const auto& r) { return r.id; };

}  // namespace skirmosim::state::validity

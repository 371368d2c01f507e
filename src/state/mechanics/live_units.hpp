#pragma once
// The units on the board as the per-unit passes read them: their slots in a plain list, and the
// abilities of their card rows in one mask, so that a pass over the units of one ability costs
// nothing on a board where no unit has it.

#include <algorithm>
#include <cstdint>
#include <span>

#include "state/battle_core.hpp"

namespace skirmosim::state {

namespace trait {
inline constexpr std::uint32_t TRANSFORM_AT_HP = 1u << 0;
inline constexpr std::uint32_t IDLE_BUFF = 1u << 1;
inline constexpr std::uint32_t BARREL = 1u << 2;
inline constexpr std::uint32_t MANA_COLLECT = 1u << 3;
inline constexpr std::uint32_t SPAWNER = 1u << 4;
inline constexpr std::uint32_t ENCHANT = 1u << 5;
inline constexpr std::uint32_t LIFE_STATE = 1u << 6;
inline constexpr std::uint32_t CHARGE = 1u << 7;
inline constexpr std::uint32_t ATTACH = 1u << 8;
inline constexpr std::uint32_t HIDE = 1u << 9;
}  // namespace trait

// The traits one card row carries.
std::uint32_t row_traits(const card::CardDef& d);

// The live units, read again once a unit has been made or removed since the last read. Inside a
// tick the reading is kept; outside one every call reads afresh, so a test or a loaded snapshot
// that rewrites the units between ticks is never misread.
const LiveUnits& read_live_units(BattleCore& s);
inline const LiveUnits& live_units(BattleCore& s) {
  const LiveUnits& k = s.scratch.live_units;
  // A unit made moves the creation counter; one removed lengthens the free list.
  if (k.kept && k.creations == s.ents.creation_counter && k.freed == s.ents.free.size()) return k;
  return read_live_units(s);
}

// The live slots in ascending order, as `Entities::live_indices` gives them. Only for a loop that
// makes and removes no unit while it runs.
inline std::span<const std::uint32_t> live_slots(BattleCore& s) { return live_units(s).slots; }

// Whether some live unit's row carries one of the traits. A unit that changes its row adds the
// new row's traits at once.
inline bool any_live(BattleCore& s, std::uint32_t traits) {
  return (live_units(s).traits & traits) != 0;
}

// Whether some buff slot of the store, of a live row or not, satisfies `pred`: one walk down one
// column, far cheaper than a pass over the live units' slots that would find none to act on.
template <class Pred>
bool any_buff_slot(const Entities& e, Pred pred) {
  return std::any_of(e.buffs.begin(), e.buffs.end(), pred);
}

// Keeps the reading for the length of one tick.
class KeepLiveUnits {
 public:
  explicit KeepLiveUnits(BattleCore& s);
  ~KeepLiveUnits();
  KeepLiveUnits(const KeepLiveUnits&) = delete;
  KeepLiveUnits& operator=(const KeepLiveUnits&) = delete;

 private:
  BattleCore& s_;
};

}  // namespace skirmosim::state

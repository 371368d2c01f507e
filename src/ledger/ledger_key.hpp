#pragma once
// A ledger entry's value, named the way people write it: `section.KEY`, optionally with one
// member of the entry's `value` object (`combat.TOWER_HITPOINT_LADDER.value.cap_level`).

#include <string>
#include <string_view>

namespace skirmosim::state {

struct LedgerKey {
  std::string_view section;
  std::string_view key;
  std::string_view member = {};  // empty: the value itself

  // The path the readers walk, written in full as messages show it:
  // "time.TICK_MS.value", "pathfinding.DIAGONAL_COST_RATIO.value.num".
  std::string path() const {
    std::string p;
    p.reserve(section.size() + key.size() + member.size() + 8);
    p.append(section).append(".").append(key).append(".value");
    if (!member.empty()) p.append(".").append(member);
    return p;
  }

  bool operator==(const LedgerKey&) const = default;
};

}  // namespace skirmosim::state

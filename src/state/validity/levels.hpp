#pragma once
// The level checks of one pass over a battle: each card row at each level, and each crown-tower
// level, asked of the catalogue once however many members hold it.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "state/battle_core.hpp"

namespace skirmosim::state::validity {

class LevelChecks {
 public:
  explicit LevelChecks(const BattleCore& s) : s_(s) {}
  // A row at a level, and the units it puts down at theirs.
  Status card(std::uint16_t row, std::int32_t level);
  // A crown-tower level as a reset checks it.
  Status tower(std::int32_t level);
  // A crown-tower level the construction created its towers at, and so asked already.
  void created_towers_at(std::int32_t level) { towers_.push_back(level); }
  // What the walks have met, for a deck check of the same pass to walk on from.
  std::vector<std::pair<std::uint16_t, std::int32_t>>& met() { return visited_; }

 private:
  const BattleCore& s_;
  // What the walks have met. A refusal ends the pass, so everything met so far has passed.
  std::vector<std::pair<std::uint16_t, std::int32_t>> visited_;
  std::vector<std::int32_t> towers_;
};

}  // namespace skirmosim::state::validity

/*
 * Asks whether levels are allowed, keeping what one pass has met; a tower level asked here is
 * remembered only once its check passes.
 */
#include "state/validity/levels.hpp"

#include <algorithm>

#include "state/validity/setup.hpp"

namespace skirmosim::state::validity {

Status LevelChecks::card(std::uint16_t row, std::int32_t level) {
  return s_.cards().check_levels_at(row, level, visited_);
}

Status LevelChecks::tower(std::int32_t level) {
  if (std::find(towers_.begin(), towers_.end(), level) != towers_.end()) return {};
  SK_TRY(tower_level_ok(s_, level));
  towers_.push_back(level);
  return {};
}

}  // namespace skirmosim::state::validity

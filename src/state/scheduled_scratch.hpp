#pragma once
// The working lists of one run of the scheduled actions, kept in the battle's scratch so their
// storage is reused.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/lib.hpp"
#include "state/scheduled.hpp"

namespace skirmosim::state {

struct ScheduledScratch {
  std::vector<EntityId> dash_ending;                   // heroes whose dash ends now
  std::vector<std::pair<EntityId, bool>> started;      // (hero, waited)
  std::vector<ScheduledAction> due;                    // in list order
  std::vector<std::pair<Team, std::int32_t>> refunds;  // (side, elixir)
  std::vector<Scheduled> kept;
};

}  // namespace skirmosim::state

#include "state/valid_battle.hpp"

#include "state/validity/boards.hpp"
#include "state/validity/flight.hpp"

namespace skirmosim::state {

Status check_battle(const BattleState& s) {
  SK_TRY(validity::check_flight(s));
  return validity::check_boards(s);
}

}  // namespace skirmosim::state

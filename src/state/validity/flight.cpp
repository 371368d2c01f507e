#include "state/validity/flight.hpp"

#include "state/validity/refusal.hpp"

namespace skirmosim::state::validity {

Status check_flight(const BattleState&) { return {}; }

}  // namespace skirmosim::state::validity

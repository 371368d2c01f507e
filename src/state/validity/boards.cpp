#include "state/validity/boards.hpp"

#include "state/validity/refusal.hpp"

namespace skirmosim::state::validity {

Status check_boards(const BattleState&) { return {}; }

}  // namespace skirmosim::state::validity

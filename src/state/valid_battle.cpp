#include "state/valid_battle.hpp"

#include "state/battle_state.hpp"
#include "state/validity/boards.hpp"
#include "state/validity/entities.hpp"
#include "state/validity/flight.hpp"
#include "state/validity/footprint.hpp"
#include "state/validity/levels.hpp"
#include "state/validity/setup.hpp"

namespace skirmosim::state {

Status check_battle(const BattleState& s, SetupOrigin setup) {
  // A calibration the ledger cannot give or the engine cannot run (a zero tick length, say)
  // bounds nothing below it; a construction refused one already.
  if (setup == SetupOrigin::Brought)
    if (Status v = s.config.calib.check_as_read(); !v.ok()) return err("snapshot: " + v.error());
  validity::LevelChecks levels(s);
  SK_TRY(validity::check_setup(s, setup, levels));
  SK_TRY(validity::check_entities(s, levels));
  SK_TRY(validity::check_footprints(s));
  SK_TRY(validity::check_flight(s, levels));
  return validity::check_boards(s);
}

}  // namespace skirmosim::state

#pragma once
// Every law of the ledger: one small enumeration per rule question, with its ledger table.

#include <span>

#include "state/law_table.hpp"
#include "state/laws_combat.hpp"
#include "state/laws_economy.hpp"
#include "state/laws_formation.hpp"
#include "state/laws_match.hpp"
#include "state/laws_movement.hpp"
#include "state/laws_placement.hpp"
#include "state/laws_spawner.hpp"
#include "state/laws_status.hpp"
#include "state/laws_targeting.hpp"

namespace skirmosim::state {

// All 356 laws, grouped by ledger section in the order the ledger lists them.
std::span<const LawInfo> all_laws();

}  // namespace skirmosim::state

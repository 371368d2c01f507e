#pragma once
// The written names of every law, one header per group of ledger sections as the law types are.

#include "state/law_names_combat.hpp"
#include "state/law_names_economy.hpp"
#include "state/law_names_formation.hpp"
#include "state/law_names_match.hpp"
#include "state/law_names_movement.hpp"
#include "state/law_names_placement.hpp"
#include "state/law_names_spawner.hpp"
#include "state/law_names_status.hpp"
#include "state/law_names_table.hpp"
#include "state/law_names_targeting.hpp"

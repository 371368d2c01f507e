#pragma once
// The law types of laws_match.def: each row's enumeration with its ledger and written-name tables.

#include "state/ledger/law_row.hpp"

namespace skirmosim::state {

#define LAW SKIRMOSIM_DECLARE_LAW
#include "state/ledger/laws_match.def"
#undef LAW

}  // namespace skirmosim::state

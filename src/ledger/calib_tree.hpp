#pragma once
// Loading the calibration record from a ledger already parsed, for callers that change the tree
// first (the constructor's overrides) and so need not write it out and read it back.

#include "core/result.hpp"
#include "json/value.hpp"
#include "ledger/calib.hpp"

namespace skirmosim::state {

// Calib::from_json on a parsed document: the same reads in the same order, the same refusals.
Result<Calib> calib_from_tree(const json::Value& root);

}  // namespace skirmosim::state

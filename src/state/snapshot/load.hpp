#pragma once
// Loading a snapshot document into a new battle: the format probe, the reading (a format-3
// document upgraded first), the card values under the document's own calibration, the
// fingerprints, the shape and consistency of the entity table, the rebuilt derived state and the
// self-check of the state hash. Nothing outside the result changes; an error is one text.

#include <string_view>

#include "core/arena.hpp"
#include "core/result.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

Result<BattleState> load_with(std::string_view document, const CatalogueHandle& cards, Arena arena);

}  // namespace skirmosim::state

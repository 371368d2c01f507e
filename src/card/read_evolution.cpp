/*
 * Converts a JSON tree into a RawEvolution, handing back from_tree's Result unchanged.
 */
#include "card/read_evolution.hpp"

#include <utility>

namespace skirmosim::card {

Result<RawEvolution> read_evolution(json::Value row) {
  return json::from_tree<RawEvolution>(std::move(row));
}

}  // namespace skirmosim::card

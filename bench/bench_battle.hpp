#pragma once
// The battle the benchmarks start from: four cards on the compiled-in table, reset.

#include <string>
#include <vector>

#include "engine_support.hpp"
#include "fault.hpp"
#include "state/engine.hpp"

namespace bench {

inline skirmosim::state::Battle started() {
  using namespace skirmosim::state;
  Battle b = build_battle(engine_test::build_args(std::vector<std::string>{
                              "Knight", "Archer", "Goblins", "Barbarians"}))
                 .battle.value();
  if (!reset(b, engine_test::same_decks(3, {0, 1, 2, 3})).ok())
    skirmosim::fault("the bench battle does not reset");
  return b;
}

}  // namespace bench

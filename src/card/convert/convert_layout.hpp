#pragma once
// Where the units of one play stand: a regular layout (radius, width, delays, angles, a second
// summon) or members at fixed offsets, with the combinations the engine does not simulate
// beside an underground walk or a deploy spawn area refused.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "card/convert/convert_blocks.hpp"
#include "card/table/raw_card.hpp"
#include "core/result.hpp"

namespace skirmosim::card {

struct SummonLayout {
  FormationDef formation;
  std::optional<std::vector<SummonMemberDef>> members;
  std::optional<std::string> second_summon;                        // its unit, when kept
  std::vector<std::pair<std::uint8_t, std::string>> member_units;  // members after the first
  std::optional<std::string> deploy_spawn_area;
};

// `riders`: the row has attached riders; `pathfind`: its underground walk, or null.
Result<SummonLayout> summon_layout(const RawCard& row, bool riders, const SpawnPathfind* pathfind);

}  // namespace skirmosim::card

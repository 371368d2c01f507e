#pragma once
// Requests for the units made at the end of the Reap phase besides the released ones: the copies
// Clone areas ask for, the duplication copies of evolved units and the Spectrals of fallen army
// soldiers.

#include <cstdint>

#include "card/spell_def.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"

namespace skirmosim::state {

// A copy an evolved unit's hit asked for.
struct EvoCopyRequest {
  EntityId source;
  Vec2 point;
  std::uint32_t group = 0;
  std::int32_t level = 0;
  std::uint16_t card = card::NO_ROW;  // the row to create
  Team team = Team::Blue;
  bool granted = false;  // the copy was granted at the hit
  friend bool operator==(const EvoCopyRequest&, const EvoCopyRequest&) = default;
};

// A Spectral to raise where an army soldier fell.
struct SpectralToMake {
  std::int32_t level = 0;
  Vec2 point;
  std::uint32_t group = 0;
  std::int32_t radius = 0;  // the fallen soldier's
  std::uint16_t card = card::NO_ROW;
  Team team = Team::Blue;
  bool flying = false;
  friend bool operator==(const SpectralToMake&, const SpectralToMake&) = default;
};

// Where a tomb press killed, for the side's units released in the same tick.
struct TombPressKill {
  Team team = Team::Blue;
  Vec2 pos;
  friend bool operator==(const TombPressKill&, const TombPressKill&) = default;
};

}  // namespace skirmosim::state

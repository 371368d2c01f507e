#pragma once
// The working lists of the Reap phase, kept in the battle's scratch so their storage is reused.

#include <cstdint>
#include <tuple>
#include <vector>

#include "combat/effect_buffer.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "state/records.hpp"

namespace skirmosim::state {

// A parent's body that its new units first step around (native units).
struct ParentBlocker {
  Vec2 pos;
  std::int32_t radius = 0;
  bool flying = false;
  Team team = Team::Blue;
  bool pushes = false;
  friend bool operator==(const ParentBlocker&, const ParentBlocker&) = default;
};

// One queued unit of a wave: sorted by (team, parent's team sequence, member).
struct WaveSpawn {
  Team team = Team::Blue;
  std::uint32_t team_seq = 0;
  std::uint32_t member = 0;
  PendingSpawn spawn;
};

struct ReapScratch {
  std::vector<EntityId> dead;  // the wave's dead
  std::vector<std::uint32_t> parents;
  std::vector<WaveSpawn> spawns;
  std::vector<PendingSpawn> members;  // of one death spawn
  std::vector<EntityId> kamikaze;     // leave no death spawn this wave
  std::vector<std::uint32_t> near;
  std::vector<EntityId> struck;  // by a death blow landed at once
  std::vector<EntityId> blow_victims;
  EffectBuffer knocks;  // the wave's death pushes, knocks only
  std::vector<ParentBlocker> parent_blockers;
  std::vector<std::uint32_t> created;  // released units due a first update
  std::vector<PendingSpawn> taken;     // the released list being created
};

}  // namespace skirmosim::state

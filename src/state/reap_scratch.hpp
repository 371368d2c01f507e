#pragma once
// The working lists of the Reap phase, kept in the battle's scratch so their storage is reused.

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "combat/effect_buffer.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "state/key_set.hpp"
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

// What a wave's fallen flag heroes of one form and side ask.
struct FlagHeld {
  std::uint16_t form = 0;
  Team side = Team::Blue;
  std::optional<std::uint32_t> latest;  // the tick of the side's latest play of the form
  bool held = false;                    // a unit of the form stands for the side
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
  std::vector<std::uint8_t> blow_marks;  // per slot: among blow_victims (which are live)
  EffectBuffer knocks;                   // the wave's death pushes, knocks only
  std::vector<ParentBlocker> parent_blockers;
  std::vector<std::uint32_t> created;  // released units due a first update
  std::vector<PendingSpawn> taken;     // the released list being created
  // The lists the wave's passes ask of each member, as key sets.
  KeySet<std::uint64_t> dying;      // the wave's dead as it began, by id_key
  KeySet<std::uint64_t> kamikazes;  // the wave's kamikaze list
  KeySet<std::uint32_t> parent_set;
  KeySet<std::uint64_t> mounts;  // what the parents ride
  KeySet<std::uint64_t> kings;   // the soul counts, by unit
  KeySet<std::uint64_t> army_ids;
  KeySet<std::uint32_t> army_groups;
  KeySet<std::uint32_t> copy_groups;     // of the evolved copies
  KeySet<std::uint64_t> thrown;          // the tick's thrown units, while any
  std::vector<std::uint8_t> army_marks;  // per army record, of its unit or its group
  std::vector<FlagHeld> flag_held;
  KeySet<std::uint64_t> cage_runs;
  std::vector<std::uint32_t> cage_taken;  // per run: released (bit 0); on a cage's first, its count
};

}  // namespace skirmosim::state

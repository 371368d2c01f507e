#pragma once
// What stepping the spells leaves for the Projectile phase to turn into lasting state: units,
// timetabled units, new spell objects and shots, clones, death-bomb units and captive moves.

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "card/spawn_offset.hpp"
#include "combat/projectile.hpp"
#include "combat/releases.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "spell/spell.hpp"

namespace skirmosim::spell {

// A flight's delay once its death-bomb units were put down at the fuse's end: its landing puts
// down none.
inline constexpr std::int32_t FUSE_RELEASED = std::numeric_limits<std::int32_t>::min();

// A timetable entry of a scheduled area that came due.
struct ScheduledRelease {
  card::SpawnOffset offset;
  std::optional<std::int32_t> deploy_time_ms;
  std::int32_t level = 0;
  Vec2 pos;  // the area's point, which the offset is taken from
  std::uint16_t unit = 0;
  std::uint16_t card = 0;
  Team team = Team::Blue;
  card::SpawnVia via = card::SpawnVia::Action;
  friend bool operator==(const ScheduledRelease&, const ScheduledRelease&) = default;
};

// A unit a clone area copies.
struct CloneRequest {
  EntityId unit;
  std::int32_t level = 0;
  std::uint16_t card = 0;
  friend bool operator==(const CloneRequest&, const CloneRequest&) = default;
};

// The death-spawn units of a card are due at a point.
struct FuseEnd {
  std::int32_t level = 0;
  Vec2 pos;
  std::uint16_t card = 0;
  Team team = Team::Blue;
  friend bool operator==(const FuseEnd&, const FuseEnd&) = default;
};

// Each list in the order produced; the phase empties them before the step.
struct ReleaseOutputs {
  std::vector<combat::UnitRelease> units;
  std::vector<ScheduledRelease> scheduled;
  std::vector<state::Spell> spells;
  std::vector<state::Projectile> projectiles;
  std::vector<CloneRequest> clones;
  std::vector<FuseEnd> fuse_ends;
  std::vector<std::pair<EntityId, Vec2>> captive_moves;

  void clear() {
    units.clear();
    scheduled.clear();
    spells.clear();
    projectiles.clear();
    clones.clear();
    fuse_ends.clear();
    captive_moves.clear();
  }
};

}  // namespace skirmosim::spell

#pragma once
// The per-unit result of a Target phase's decision, kept apart so that the battle's scratch can
// hold a list of them without the rules.

#include <cstdint>
#include <optional>

#include "core/lib.hpp"

namespace skirmosim::target {

struct TargetDecision {
  std::uint32_t unit = 0;
  std::optional<EntityId> target;
  bool chase_dropped = false;
  EntityId dropped;  // meaningful when chase_dropped
  bool cancel_attack = false;
  bool resumed = false;
  friend bool operator==(const TargetDecision&, const TargetDecision&) = default;
};

}  // namespace skirmosim::target

/*
 * One macro list is expanded twice, first into the enumerators and then into their exported
 * strings, so both come out in the same order and code() of a reason is also the index of its
 * text. The helper macros are undefined after use and don't leak into files that include this one.
 */
#pragma once
// The reason codes a host reads for a command, with the names it exports as DEPLOY_REASONS: a
// code is its row's position in the table.

#include <array>
#include <cstdint>
#include <string_view>

namespace skirmosim::state {

// Row order is the numbering: Ok is 0, BadTeam 1 and CardPending 18. A row inserted in the middle
// renumbers those after it; one added last leaves the existing codes alone.
#define SKIRMOSIM_DEPLOY_REASONS(X)       \
  X(Ok, "OK")                             \
  X(BadTeam, "BAD_TEAM")                  \
  X(BadSlot, "BAD_SLOT")                  \
  X(EmptySlot, "EMPTY_SLOT")              \
  X(NotEnoughElixir, "NOT_ENOUGH_ELIXIR") \
  X(OutOfArena, "OUT_OF_ARENA")           \
  X(Water, "WATER")                       \
  X(NoDeploy, "NO_DEPLOY")                \
  X(OutOfTerritory, "OUT_OF_TERRITORY")   \
  X(Occupied, "OCCUPIED")                 \
  X(GameOver, "GAME_OVER")                \
  X(DuplicateTeam, "DUPLICATE_TEAM")      \
  X(EngineError, "ENGINE_ERROR")          \
  X(TooEarly, "TOO_EARLY")                \
  X(NothingToMirror, "NOTHING_TO_MIRROR") \
  X(NoHero, "NO_HERO")                    \
  X(AbilityNotReady, "ABILITY_NOT_READY") \
  X(AbilitySpent, "ABILITY_SPENT")        \
  X(CardPending, "CARD_PENDING")

enum class DeployReason : std::uint8_t {
#define SKIRMOSIM_ENUMERATOR(e, text) e,
  SKIRMOSIM_DEPLOY_REASONS(SKIRMOSIM_ENUMERATOR)
#undef SKIRMOSIM_ENUMERATOR
};

inline constexpr auto DEPLOY_REASONS = std::to_array<std::string_view>({
#define SKIRMOSIM_TEXT(e, text) text,
    SKIRMOSIM_DEPLOY_REASONS(SKIRMOSIM_TEXT)
#undef SKIRMOSIM_TEXT
});

#undef SKIRMOSIM_DEPLOY_REASONS

constexpr std::uint8_t code(DeployReason r) { return static_cast<std::uint8_t>(r); }

}  // namespace skirmosim::state

#pragma once
// Chain and bounce hops: the choice of a chain's next victim and the follow-up shots a landing
// sends on.

#include <cstdint>
#include <optional>

#include "card/card_db.hpp"
#include "combat/projectile.hpp"
#include "core/entity.hpp"
#include "ledger/laws.hpp"

namespace skirmosim::state {
struct BattleState;
}

namespace skirmosim::combat {

inline constexpr std::uint8_t CHAIN_HOP_WAIT_TICKS = 3;
inline constexpr std::uint8_t EVO_CHAIN_HOP_WAIT_TICKS = 2;

// The nearest enemy of `team` within the hop radius of slot `from` that the chain has not struck
// and that is visible; ties by creation order, then slot.
std::optional<EntityId> chain_next(const Entities& ents, const card::CardDb& cards,
                                   std::int32_t tick_ms, state::Invisibility law,
                                   std::uint32_t tick, Team team, std::uint32_t from,
                                   const state::ChainHop& chain, bool hits_air, bool hits_ground);

// As chain_next for an evolved chain: it avoids the last `remember` victims while another
// candidate is in reach, and may pass crown towers or invisible units by.
std::optional<EntityId> chain_next_remember(const Entities& ents, const card::CardDb& cards,
                                            const state::BattleState& bs, std::uint32_t tick,
                                            Team team, std::uint32_t from,
                                            const state::ChainHop& chain, std::uint8_t remember,
                                            bool towers, bool invisible, bool hits_air,
                                            bool hits_ground);

// The chain shot that follows a single-target landing on `struck`, if any.
std::optional<state::Projectile> chain_hop(const state::BattleState& bs,
                                           const state::Projectile& shot, std::uint32_t struck);

// The bounce that follows a splash landing; `landed` are the targets of its remaining hits.
std::optional<state::Projectile> bounce_hop(const state::Projectile& shot,
                                            std::span<const state::Hit> landed);

}  // namespace skirmosim::combat

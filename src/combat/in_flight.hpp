#pragma once
// What the shots already in flight will do: which units they will kill on arrival (the doomed
// list) and which throwers still have a thrown shot out. Both only read.

#include <cstdint>
#include <span>
#include <vector>

#include "card/card_db.hpp"
#include "entity.hpp"
#include "state/ledger/laws.hpp"
#include "state/projectile.hpp"

namespace skirmosim::state {
struct BattleState;
}

namespace skirmosim::combat {

inline constexpr std::int32_t DOOMED_ETA_LIMIT_MS = 600;
// Replays longer than this count as never arriving (a shot of speed 0).
inline constexpr std::int32_t LANDING_REPLAY_CAP = 100000;

// The shot counts toward its target's doom: a plain shot at a live target, from a homing firer
// row when a catalogue is given.
bool shots_in_flight_at(const Entities& ents, const state::Projectile& shot,
                        const card::CardDb* homing_only);
// Ticks until the shot reaches `dest`, replaying its own movement (its wait for a fresh shot).
std::int32_t ticks_to_land(const state::Projectile& shot, Vec2 dest, bool native_steps);

// One flag per slot: the counted shots carry the unit's hitpoints and shield and the last of them
// lands within DOOMED_ETA_LIMIT_MS.
std::vector<bool> doomed_by_shots_in_flight(const Entities& ents,
                                            std::span<const state::Projectile> shots,
                                            state::CrownRounding rounding, std::int32_t tick_ms,
                                            bool native_steps, const card::CardDb* homing_only);

// The same over the battle's first `shots` projectiles (all of them when it is larger), with the
// battle's laws: the catalogue is read only under the homing-only rule.
std::vector<bool> doomed_by_shots_in_flight(const state::BattleState& bs, std::size_t shots);

// One flag per slot for the throwers whose thrown straight shot is still out; empty when none.
std::vector<bool> throwers_out(const Entities& ents, std::span<const state::Projectile> shots);

}  // namespace skirmosim::combat

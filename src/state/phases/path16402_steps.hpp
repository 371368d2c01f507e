#pragma once
// The stages of one 16402 path phase call, shared by its source files: the contact board, the
// plan, the walk step, the moves without a walk, and dashes and jumps.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "state/battle_state.hpp"
#include "target/target.hpp"

namespace skirmosim::state::p16402 {

using fixed::native;
using fixed::subtiles;

bool attacking(const BattleState& s, std::uint32_t i);
bool stands(const BattleState& s, std::uint32_t i);

// ---- board (path16402_board.cpp) ----
void build_masks(BattleState& s);
void build_board(BattleState& s);
// Files the board once it is whole: again only the bodies the build moved, where it could tell.
void file_board(BattleState& s);
// The body a build gives live slot i as the battle now stands.
void rebuild_body(const BattleState& s, std::uint32_t i, move16402::Body& b);

// ---- plan (path16402_plan.cpp) ----
std::int32_t walk_radius(const BattleState& s, std::uint32_t i);
// The context of the walk-target pick. One serves a whole pass: it copies only the tick and the
// kings' waking, which no pass moves, and reads the rest where it stands.
target::TargetCtx walk_context(const BattleState& s);
std::optional<EntityId> goal_target(const BattleState& s, std::uint32_t i,
                                    const target::TargetCtx& walk);
std::optional<EntityId> goal_target(const BattleState& s, std::uint32_t i);
// The stops, the goal cell and the route; false when the unit stops (it then walks standing).
void plan(BattleState& s, std::uint32_t i, UnitStep& u);
void plan_at_birth(BattleState& s, std::uint32_t i);
// A recoiling ram with an emptied route searches afresh to its goal cell.
void replan_recoil(BattleState& s, std::uint32_t i);

// ---- walk (path16402_walk.cpp) ----
void walk_step(BattleState& s, std::uint32_t i, UnitStep& u);
// The walk step of a standing unit with no route, no plan and no dash facing.
void stand_step(BattleState& s, std::uint32_t i, const UnitStep& u);
// The walk step of any unit.
inline void step_of(BattleState& s, std::uint32_t i, UnitStep& u) {
  if (u.standing && !u.planned && !u.dash_face && s.ents.route[i].empty())
    return stand_step(s, i, u);
  walk_step(s, i, u);
}

// ---- moves without a walk (path16402_contact.cpp) ----
void ladder_tick(BattleState& s, std::uint32_t i);
void death_slide(BattleState& s, std::uint32_t i);
void pull_only(BattleState& s, std::uint32_t i, bool water_stop);
void idle(BattleState& s, std::uint32_t i);
void cancel_dash(BattleState& s, std::uint32_t i);

// ---- dashes, warps and jumps (path16402_dash.cpp) ----
// True when the dash moved the unit in place of the rest of its update.
bool dash_block(BattleState& s, std::uint32_t i, UnitStep& u);
// A running dash chain; true when its dash moved the unit in place of the rest of its update.
bool chain_step(BattleState& s, std::uint32_t i, UnitStep& u);
bool warp_step(BattleState& s, std::uint32_t i);
void leap(BattleState& s, std::uint32_t i, const UnitStep& u);
void after_pass(BattleState& s);

}  // namespace skirmosim::state::p16402

namespace skirmosim::state::p16402 {

// Per-slot columns of the pass, all zero and n long. Most ticks they are already n long, and the
// library's assign would take an out-of-line call each to clear a handful of slots. Kept inline:
// out of line, its call and tests cost more than the clearing on a small board.
template <class... T>
[[gnu::always_inline]] inline void zero(std::size_t n, std::vector<T>&... v) {
  static_assert((std::is_trivially_copyable_v<T> && ...));
  if (((v.size() != n) || ...))
    (v.assign(n, T{}), ...);
  else if (n != 0)
    (std::memset(static_cast<void*>(v.data()), 0, n * sizeof(T)), ...);
}

// The board position becomes the unit's; its displacement of the tick follows. Inline: every
// unit stepped takes it, and its call costs more than its two stores.
inline void put(BattleState& s, std::uint32_t i, Vec2 pos) {
  s.scratch.pass16402.board[i].pos = pos;
  s.scratch.moves[i] = subtiles(pos).sub(s.ents.pos[i]);
}

// The unit's card row: the one its update has read, or read here for a step made elsewhere.
inline const card::CardDef& row_of(const BattleState& s, std::uint32_t i, const UnitStep& u) {
  return u.row != nullptr ? *u.row : s.row(s.ents.card[i]);
}

// The unit takes no separation push: an avoidance obstacle under the tagging law.
inline bool obstacle_tagged(const BattleState& s, std::uint32_t i) {
  return s.calib().avoidance_obstacle_tag == AvoidanceObstacleTag::Client15535UnpushedObstacle &&
         s.row(s.ents.card[i]).avoidance_as_obstacle;
}

}  // namespace skirmosim::state::p16402

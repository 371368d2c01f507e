#pragma once
// The working lists of one call of the 16402 path phase. They live in the battle's scratch so
// that a tick reuses their capacity; nothing in them carries from one call to the next but the
// kept board with the record of the slots it filled, which lets the next build empty only those
// and write again only what changed, the dimensions the index's grid was worked out for, and
// whether the masks hold a mark, without which the next build need not clear them.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "movement/move16402.hpp"

namespace skirmosim::card {
struct CardDef;
}  // namespace skirmosim::card

namespace skirmosim::state {

// A dash that lands this tick: the dasher, whether it struck, its target and the landing point.
struct DashLanding {
  std::uint32_t slot = 0;
  bool struck = false;
  std::optional<EntityId> target;
  Vec2 at;  // subtiles
};

// What a unit's update learns before its walk step.
struct UnitStep {
  const card::CardDef* row = nullptr;  // the unit's card row, once its update has read it
  bool standing = false;
  bool held = false;
  bool deploying = false;
  bool planned = false;
  bool plan_empty = false;  // the plan found no goal cell or no path
  std::optional<EntityId> goal;
  Vec2 centre;  // the goal target's centre, native
  std::int32_t walk_radius = 0;
  bool dash_stand = false;
  std::optional<Vec2> dash_face;  // native: the point a standing dasher faces
};

// The bodies of the last board build and the columns its plain bodies were made from, kept so
// that the next build writes again only what changed.
struct KeptBoard {
  bool whole = false;  // the last build kept them: `built` holds its every slot's body
  std::vector<move16402::Body> built;
  std::vector<std::uint8_t> plain;  // per slot: its body is the plain one of the columns below
  std::vector<Vec2> facing;
  std::vector<Vec2> pos;
  std::vector<std::int32_t> radius;
  std::vector<std::optional<std::int32_t>> mass;
  std::vector<std::int32_t> offset;
  std::vector<std::uint32_t> seq;
  std::vector<Team> team;
  std::vector<EntityKind> kind;
  std::vector<AttackPhase> phase;
  std::vector<std::int16_t> wait;
};

// A standing unit's last move on the spot: the push and pull it was made from, and where they took
// it; and its last separation scan, of the pass `scanned`, with what it asked.
struct StoodMove {
  bool kept = false;
  bool water_stop = false;
  std::int32_t count = 0;
  Vec2 pos, push, pull;
  Vec2 to, mean;
  std::uint64_t scanned = 0;
  bool separate = false;
  std::uint8_t ignore = 0;
  std::int32_t scan_count = 0;
  Vec2 scan_push;
};

// A unit's standing step: the last pass in which it stood plainly (see the phase's
// `stands_plainly`), and the last still pass in which it did, with the push and count it gave,
// which the same step on the same board gives again.
struct StillStep {
  std::uint64_t plain = 0;
  std::uint64_t pass = 0;
  Vec2 push;
  std::int32_t count = 0;
};

struct Pass16402 {
  std::vector<move16402::Body> board;
  std::size_t board_slots = 0;  // the slots of the last build; bodies past them were added
  KeptBoard kept;
  std::vector<std::uint32_t> filled;  // the slots the last build gave a body
  // The slots whose bodies may be filed otherwise than the last build's were: while `listed`,
  // every other slot's is filed as it was, and theirs differ from it only in their start.
  std::vector<std::uint32_t> moved;
  std::size_t moves = 0;  // the entries of `moved` that hold them
  bool listed = false;
  std::uint8_t unlisted = 0;  // the builds still to file whole before moves are counted again
  bool filed = false;         // the index was filed from the last build's board
  move16402::Index index;
  // The arena's cell columns and rows the index's grid was last worked out for, and that grid's.
  std::array<std::int32_t, 4> covered{-1, -1, -1, -1};
  std::vector<std::uint32_t> near;   // the units an area dash blow struck, kept for their push
  std::vector<std::uint32_t> order;  // its first entries are the units stepped, by creation
  std::vector<Vec2> pull;            // native
  std::vector<std::int32_t> pull_sources;
  std::vector<std::uint8_t> carried;
  std::vector<std::uint8_t> deflected;
  std::vector<std::uint8_t> off_board;
  std::vector<std::uint8_t> no_ally_push;
  std::vector<std::uint8_t> no_enemy_push;
  std::vector<std::uint8_t> warping;  // a warp run that has not arrived names the slot
  std::vector<StoodMove> stood;       // per slot, kept from tick to tick
  // The passes so far; whether the last one changed no body (its board then kept in
  // `still_board`); whether this one began on that same board. The standing steps that changed
  // nothing, of all passes and before this one: while the two differ by the units stepped before
  // the one stepping, no body has changed in this pass.
  std::uint64_t passes = 0;
  bool still = false;
  std::vector<move16402::Body> still_board;
  bool same_board = false;
  bool watching = false;  // the pass keeps count of its standing steps that changed nothing
  std::uint64_t still_base = 0;
  std::uint64_t still_steps = 0;    // the standing steps that changed nothing
  std::vector<StillStep> still_of;  // per slot, kept from tick to tick
  std::uint64_t replayed = 0;       // the plain standing steps given again, of all passes
  bool marked = false;              // some mask or pull above holds a mark of the last build
  std::vector<std::uint32_t> landings;
  std::vector<DashLanding> dash_landings;
  std::vector<std::pair<std::uint32_t, EntityId>> chain_landings;
  std::vector<std::pair<std::uint32_t, EntityId>> warp_arrivals;
  std::vector<std::uint32_t> ended_dashes;
  std::vector<std::int32_t> cells;  // a kept route's cells
  bool strike_order = false;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> strikes;  // (striker's seq, victim slot)
  std::size_t strikes_taken = 0;
  // Of a pass that steps its units apart: whether each unit of the order is in contact as the
  // build made its body.
  std::vector<std::uint8_t> apart_contact;
};

}  // namespace skirmosim::state

#pragma once
// The integer movement routines of the 16402 locomotion: normalisation, steps toward a point, the
// cell-edge stop, the contact board with its bucket index, the avoidance and separation scans,
// the arming of a pushback ladder and death slides. Lengths are native units (subtiles / 18); a
// cell is 500 of them and a heading has length 256. Pure functions of their arguments.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/arena.hpp"
#include "core/fixed.hpp"

namespace skirmosim::move16402 {

inline constexpr std::int32_t CELL = 500;
inline constexpr std::int32_t HEADING = 256;
inline constexpr std::int32_t BUCKET_SHIFT = 10;  // index buckets of 1,024 native units
inline constexpr std::int32_t DEATH_SLIDE_STEP = 250;
inline constexpr std::int32_t TUNNEL_SUBSTEP = 250;
inline constexpr std::int32_t MAX_WALK = 250;       // a walking step never exceeds it
inline constexpr std::int32_t MAX_MEAN_PUSH = 150;  // the applied mean separation push
inline constexpr std::int32_t MAX_OFFSET = 200;     // the avoidance offset stays within +-it
inline constexpr std::int32_t LADDER_STEP = 25;     // speed a pushback ladder loses a tick

// One entry of the contact board.
struct Body {
  Vec2 heading;             // length 256, or zero
  Vec2 pos;                 // updated in place as the board's units move
  Vec2 start;               // where the index files the body
  std::int32_t radius = 0;  // 0: no query finds it and it separates from nothing
  std::int32_t mass = 0;
  std::int32_t offset = 0;  // running avoidance offset
  std::uint32_t seq = 0;    // creation order: the index's tie-break
  std::uint8_t team = 0;
  bool flying = false;  // bodies meet only bodies of their own layer
  bool troop = false;
  bool alive = false;
  bool collidable = false;
  bool heading_counts = false;
  bool avoid_static = false;  // a static obstacle to avoidance even while it walks
  bool group_walker = false;
};

// The same body, byte for byte (a body has no padding), in a few wide compares.
inline bool same_bytes(const Body& a, const Body& b) {
  static_assert(sizeof(Body) == 48 && std::is_trivially_copyable_v<Body>);
  std::uint64_t x[6], y[6];
  std::memcpy(x, &a, sizeof x);
  std::memcpy(y, &b, sizeof y);
  std::uint64_t d = 0;
  for (int k = 0; k < 6; ++k) d |= x[k] ^ y[k];
  return d == 0;
}

// The per-unit accumulator of the scans, consumed by move_towards_extra.
struct Contact {
  Vec2 push;
  std::int32_t count = 0;
  std::int32_t offset = 0;
};

// The bucket grid over the board: `cols` x `rows` buckets of 1,024 native units.
struct Index {
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  // The bucket range of a body's index circle on each axis; lo > hi: filed nowhere.
  struct Spans {
    std::int32_t x_lo = 0, x_hi = -1, y_lo = 0, y_hi = -1;
  };
  // Once `file` has run over a board: each body's spans, and a bit set of bodies (by board
  // index, `words` words each) for every bucket column and then every bucket row, holding the
  // bodies whose spans cover it. A query ANDs the column bits across its span with the row bits
  // down it, which leaves exactly the bodies sharing a bucket with it, each once, for a few
  // words read however many buckets the bodies cover. `words` counts the words up to the last
  // that holds a filed body: a query reads no others.
  std::vector<Spans> spans;
  std::vector<std::uint64_t> bits;
  std::size_t words = 0;
  std::size_t filed_bodies = 0;
  std::int32_t widest = 0;  // no radius filed is larger

  // Sized to cover a grid of cells.
  static Index covering(std::int32_t cell_cols, std::int32_t cell_rows);
  // Files every body under the buckets it covers; the bodies' start points and radii must not
  // change while the filing is used.
  void file(std::span<const Body> bodies);
  // The same filing of a board where every body before `from` that the ascending `slots` does
  // not name has no radius: where most of those slots are empty, only the named ones and those
  // from `from` on are read.
  void file(std::span<const Body> bodies, std::span<const std::uint32_t> slots, std::size_t from);
  // The same filing again, of a board that differs from the one last filed only in the bodies
  // `moved` names (in what the filing reads of them: start, radius, kind and flags): those leave
  // their buckets and are filed anew, the rest keep theirs. `radii`: none of them changed its
  // radius. Where the last filing no longer stands whole, or most bodies moved, every body is
  // filed as `file` does.
  void refile(std::span<const Body> bodies, std::span<const std::uint32_t> slots, std::size_t from,
              std::span<const std::uint32_t> moved, bool radii);
  // The board length and grid of the last filing, whose bits a pass leaves as it found them.
  std::size_t kept_bodies = 0;
  std::int32_t kept_cols = 0, kept_rows = 0;
  // Coincident bodies alike in all but their creation order stand as one group, filed under its
  // lead alone with the count of its members, so that a crowd on one point costs a scan about
  // what one body does. Groups live between `group` and `ungroup`, while a pass steps the board
  // it filed: a body leaves its group before it changes (`touch`), and once changed joins a group
  // it now matches (`settle`), so that every member always reads as its lead.
  static constexpr std::uint32_t UNFILED = 0xffffffff;
  static constexpr std::uint32_t ALONE = 0xfffffffe;
  struct Group {
    std::uint32_t lead = 0, count = 0, first = 0;
    std::uint64_t last = 0;  // the largest (seq << 32 | index) of its members
  };
  std::vector<std::uint32_t> group_of;  // per body: its group, ALONE, or UNFILED
  std::vector<std::uint32_t> next_member, prev_member;
  std::vector<Group> groups;
  std::vector<std::uint32_t> by_pos;  // open addressing: bodies by position
  std::size_t by_pos_used = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> joins;
  bool grouped = false;  // some group of two or more stands
  // The separation pushes of the last pass's walking steps, which its caller adds up: where they
  // are many, the next pass looks for bodies alike.
  std::uint64_t pushes = 0;

  // The separation scans of standing bodies, remembered: a body whose own reading is what it was
  // at its last scan, and under whose query no filed body has changed in anything the scan reads
  // since, gets that scan's answer again. Each bucket holds the clock of the last change of a
  // body filed under it: on a new filing, bodies that differ from the board the last pass left
  // stamp their old and new buckets; within a pass, `note` stamps a body's buckets once it has
  // changed. A pass recalls only after one in which few bodies moved: on a board where most
  // move, the stamps would cost more than the few scans they spare.
  struct Recall {
    bool kept = false;
    bool flying = false, collidable = false;
    std::uint8_t team = 0, ignore = 0;
    Vec2 pos;
    std::int32_t radius = 0, mass = 0;
    Vec2 push;
    std::int32_t count = 0;
    std::uint64_t at = 0;  // the clock when it was scanned
  };
  std::vector<Recall> recalls;
  std::vector<std::uint64_t> stamps;  // per bucket, row by row
  std::uint64_t clock = 0;
  std::uint64_t last_stamp = 0;  // the latest stamp on any bucket
  std::vector<Body> seen;        // the board as the last recalling pass left it
  bool seen_whole = false;       // seen is that board, and every change up to it is stamped
  bool recalling = false;        // this pass answers from the recalls
  // This pass recalls on the board the last one left, to the byte, and has noted no change to it.
  bool unchanged = false;
  // Of the pass, to choose whether the next recalls: the units stepped, and the walks that moved
  // and the bodies changed since the last pass.
  std::uint32_t steps = 0, changes = 0;

  // After a filing: chooses whether the pass recalls, and if so stamps the buckets of the bodies
  // that differ from `seen`. `plain`: none recalls, and every scan runs.
  void compare(std::span<const Body> bodies, bool plain);
  // Body i, as it was before a step that may have changed it, while the pass recalls.
  void note(std::span<const Body> bodies, std::uint32_t i, const Body& before) {
    if (!same_bytes(before, bodies[i])) changed(bodies, i, before);
  }
  void changed(std::span<const Body> bodies, std::uint32_t i, const Body& before);
  // At the end of a pass.
  void keep(std::span<const Body> bodies);

  // Groups the bodies of the last filing (with the same slots and `from`): on the index's first
  // board, and after a crowded pass. `plain`: every body stays alone.
  void group(std::span<const Body> bodies, std::span<const std::uint32_t> slots, std::size_t from,
             bool plain);
  void touch(std::span<const Body> bodies, std::uint32_t i) {
    if (grouped) leave(bodies, i);
  }
  void settle(std::span<const Body> bodies, std::uint32_t i) {
    if (grouped) rejoin(bodies, i);
  }
  void leave(std::span<const Body> bodies, std::uint32_t i);
  void rejoin(std::span<const Body> bodies, std::uint32_t i);
  // Every body filed alone again, as `file` left it.
  void ungroup();
  // Body i, alone, made over between two steps of a pass, its start too (`before`: as it was):
  // filed under its new buckets, and, while the pass recalls, the buckets it left and those it
  // takes marked changed.
  void refile_one(std::span<const Body> bodies, std::uint32_t i, const Body& before);

  // The bodies within r of c (strictly), in the order a column-major bucket scan meets them.
  void query(std::span<const Body> bodies, Vec2 c, std::int32_t r,
             std::vector<std::uint32_t>& out) const;
  // The same bodies in no set order, for a caller whose result does not depend on it.
  void query_any_order(std::span<const Body> bodies, Vec2 c, std::int32_t r,
                       std::vector<std::uint32_t>& out) const;
};

inline constexpr std::int32_t SATURATED = 2147483647;
inline constexpr std::int32_t SAT_COMPONENT = 46340;
// |v|^2, saturated at the i32 maximum when a component passes +-46,340 or the sum would.
inline std::int32_t saturating_len2(Vec2 v) {
  const std::int64_t x = v.x, y = v.y;
  if (x > SAT_COMPONENT || x < -SAT_COMPONENT || y > SAT_COMPONENT || y < -SAT_COMPONENT)
    return SATURATED;
  const std::int64_t q = x * x + y * y;
  return static_cast<std::int32_t>(q < SATURATED ? q : SATURATED);
}
// Floor of the saturated length.
std::int32_t saturating_len(Vec2 v);

// Scales v to length len in place; answers its floor length before (0, unchanged, for zero).
std::int32_t normalize_to(Vec2& v, std::int32_t len);
Vec2 segment_dir(Vec2 from, Vec2 to);
// The point len from b on the line toward a; straight up from b when they coincide.
Vec2 direct_aim(Vec2 a, Vec2 b, std::int32_t len);

struct Stepped {
  Vec2 pos;
  bool turned = false;
  Vec2 heading;
};
// A step of at most `step` toward `to`, never past it.
Stepped tunnel_step(Vec2 from, Vec2 to, std::int32_t step);

struct Slid {
  Vec2 pos;
  bool done = false;
};
Slid dash_half_step(Vec2 from, Vec2 to, std::int32_t step);
Slid death_slide_toward(Vec2 pos, Vec2 end);
// Outward along the ray from the centre, stopping on the circle of the radius.
Slid death_slide_to(Vec2 pos, Vec2 centre, std::int32_t radius, std::uint32_t step);

struct Pushback {
  Vec2 target;
  std::int32_t speed = 0;  // the ladder's first speed, a multiple of 25
};
// None when there is no direction (pos on source, no zero_dir) or no length.
std::optional<Pushback> start_pushback(Vec2 pos, Vec2 source, std::int32_t strength,
                                       std::int32_t max_len, std::optional<Vec2> zero_dir);

// Cell bits of (col, row) when it lies on the arena's own grid, else 0.
std::uint8_t cell_bits_or_none(const Arena& arena, std::int32_t col, std::int32_t row);
// Applies a step axis by axis, stopping at the edge of the point's cell rather than entering a
// cell off the cols x rows grid (or a water cell, with water_stop).
Vec2 grid_move(Vec2 pos, Vec2 step, bool water_stop, const Arena& arena, std::int32_t cols,
               std::int32_t rows);
// A body standing off the grid or on water goes to the nearest dry cell point around it.
Vec2 eject_from_water(Vec2 pos, const Arena& arena, std::int32_t cols, std::int32_t rows);

struct Walked {
  bool turned = false;
  Vec2 heading;
  Vec2 pos;
  std::int32_t dist = 0;  // the floor length of to - pos, from where the step began
  Vec2 push;              // the mean push applied
  std::int32_t push_count = 0;
  bool reached = false;
};
// One walking step: toward `to` by min(speed, distance, 250), turned by the contact's offset,
// plus its mean push (which it resets) and `extra`; `reached` measures along `seg`.
Walked move_towards_extra(Vec2 pos, Vec2 to, std::int32_t speed, bool set_dir, Contact& contact,
                          Vec2 seg, bool water_stop, const Arena& arena, std::int32_t cols,
                          std::int32_t rows, Vec2 extra);

struct Pushed {
  Vec2 pos;
  Vec2 push;  // the mean push applied
};

namespace detail {

// The body of grid_move, kept inline in the walking and standing steps, which every unit takes a
// tick.
[[gnu::always_inline]] inline Vec2 moved_on_grid(Vec2 pos, Vec2 step, bool water_stop,
                                                 const Arena& arena, std::int32_t cols,
                                                 std::int32_t rows) {
  using fixed::add;
  const std::int32_t cx = pos.x / CELL, cy = pos.y / CELL;
  auto forbidden = [&](std::int32_t c, std::int32_t r) {
    if (c < 0 || r < 0 || c >= cols || r >= rows) return true;
    return water_stop && (cell_bits_or_none(arena, c, r) & arena.bit_water) != 0;
  };
  // One axis: the neighbour cell a step would enter stops it at the edge of its own cell.
  auto axis = [](std::int32_t p, std::int32_t s, std::int32_t cell, auto blocked) {
    const std::int32_t low = cell * CELL, f = p - low;
    if (s > 0 && add(f, s) > CELL - 1 && blocked(cell + 1)) return add(low, CELL - 1);
    if (s < 0 && add(f, s) < 0 && blocked(cell - 1)) return low;
    return add(p, s);
  };
  // The row of y's neighbour is tested in the starting column, not the new one.
  const std::int32_t x = axis(pos.x, step.x, cx, [&](std::int32_t c) { return forbidden(c, cy); });
  const std::int32_t y = axis(pos.y, step.y, cy, [&](std::int32_t r) { return forbidden(cx, r); });
  return {x, y};
}

// The mean of the contact's pushes, cut to 150, which it resets; for a count above 0, which makes
// the plain quotients the checked ones.
[[gnu::always_inline]] inline Vec2 mean_push(Contact& contact) {
  Vec2 push{contact.push.x / contact.count, contact.push.y / contact.count};
  if (saturating_len2(push) > MAX_MEAN_PUSH * MAX_MEAN_PUSH) normalize_to(push, MAX_MEAN_PUSH);
  contact.push = {};
  contact.count = 0;
  return push;
}

}  // namespace detail

// move_towards_extra's step on the spot (`to` at pos, speed 0), of which a standing step reads
// only where it ends and the mean push: with no distance there is no step for the offset to turn,
// and no heading. Inline in the standing step, which most units of a crowd take.
[[gnu::always_inline]] inline Pushed push_on_spot(Vec2 pos, Contact& contact, bool water_stop,
                                                  const Arena& arena, std::int32_t cols,
                                                  std::int32_t rows, Vec2 extra) {
  Pushed out;
  if (contact.count > 0) out.push = detail::mean_push(contact);
  out.pos = detail::moved_on_grid(pos, out.push.add(extra), water_stop, arena, cols, rows);
  return out;
}

// Turns the walk around what lies ahead by changing contact.offset; answers whether the
// waypoint lies inside a static obstacle met.
bool avoidance_scan(const Index& index, std::span<const Body> bodies, std::uint32_t me,
                    Contact& contact, std::optional<Vec2> waypoint, bool charging);
// Adds the push out of every overlapping live body to acc.
void separation_scan_with(const Index& index, std::span<const Body> bodies, std::uint32_t me,
                          Contact& acc, bool ignore_friends, bool ignore_enemies);

// What one walking step scans for: avoidance (with avoidance_scan's arguments) and separation
// (with separation_scan_with's), either of them or both.
struct WalkScans {
  bool avoid = false;
  std::optional<Vec2> waypoint;
  bool charging = false;
  bool separate = false;
  bool ignore_friends = false;
  bool ignore_enemies = false;
};
// The avoidance scan and then the separation scan of one body, with the same effects and answer
// as those two calls; a filed index gathers the bodies near either once for both.
bool walk_scans(const Index& index, std::span<const Body> bodies, std::uint32_t me,
                Contact& contact, const WalkScans& w);
// walk_scans with the same effects and answer, a separation alone answered from the index's
// recall where nothing it reads has changed.
bool walk_scans_recalling(Index& index, std::span<const Body> bodies, std::uint32_t me,
                          Contact& contact, const WalkScans& w);
inline bool walk_scans_recalled(Index& index, std::span<const Body> bodies, std::uint32_t me,
                                Contact& contact, const WalkScans& w) {
  return index.recalling ? walk_scans_recalling(index, bodies, me, contact, w)
                         : walk_scans(index, bodies, me, contact, w);
}

}  // namespace skirmosim::move16402

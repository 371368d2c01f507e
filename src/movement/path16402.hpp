#pragma once
// The 16402 grid path finder: a weighted A* over the arena's half cells with prices paid for the
// cell entered, an integer octile heuristic, a binary heap keyed on f alone, a fixed neighbour
// order and no reopening of closed cells; the route comes back goal first. Around it: building
// occlusion, the goal-cell choice, the replan test, and the two holders of a search. Positions
// are native units (subtiles / 18); a cell is 500 of them.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/arena.hpp"
#include "core/fault.hpp"
#include "core/fixed.hpp"
#include "movement/path2026.hpp"

namespace skirmosim::path16402 {

using path2026::PathCosts;
using path2026::TerrainGrid;

inline constexpr std::int32_t CELL = 500;
inline constexpr std::int32_t NOT_ENTERABLE = -1;
inline constexpr std::int32_t STRAIGHT = 10;
inline constexpr std::int32_t DIAGONAL = 14;
// The finder's stride over the shipped arena's 36 columns, which most searches run on.
inline constexpr std::int32_t SHIPPED_STRIDE = 2 * 36 + 1;

// One building's box: centre (x, y) and half side r.
struct Occluder {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t r = 0;
  friend bool operator==(const Occluder&, const Occluder&) = default;
};

// The box the grid makes of a building's obstacle, in native units.
Occluder occluder_of(const Shape& shape, std::int32_t radius);

// A rule with a true static `plain` member promises what `PathFinder::Run::expand` reads it for.
template <class Rule>
inline constexpr bool rule_is_plain = [] {
  if constexpr (requires { std::remove_cvref_t<Rule>::plain; })
    return bool{std::remove_cvref_t<Rule>::plain};
  else
    return false;
}();

// The search state of one grid. Its arrays are sized once; a search starts afresh without
// clearing them.
//
// The finder's own arrays frame the grid in a border at least one cell wide, so that a step
// from any cell of the grid lands in the arrays: a cell of the border is closed to every search,
// and a step onto it stops at the closed test, before the rule is asked. Their rows are more
// than twice the grid's width, so that the step between two cells tells their offset in rows
// and columns. A cell's index in the finder is `at(col, row)`; a route comes back in the grid's
// own indices, row * width + col.
struct PathFinder {
  using Mark = std::uint32_t;
  // The border's mark, above the closed mark of every search.
  static constexpr Mark BORDER = 0xffffffffu;

  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t weight = 0;
  std::int32_t stride = 0;  // 2 x width + 1
  // Each cell's g and parent side by side: a step that gains writes both.
  struct Node {
    std::int32_t g = 0;
    std::int32_t parent = 0;
  };
  std::vector<Node> nodes;
  // Each slot's cell and its f side by side: a sift reads and moves both. The entries lie in
  // slots 1 to heap_len, slot k's children in 2k and 2k + 1; slot 0 holds no entry and is never
  // written, so that a sift up stops at slot 1 with no test of its own (nothing passes a key it
  // does not strictly undercut, and nothing undercuts the least key).
  struct Entry {
    std::int32_t cell = 0;
    std::int32_t key = 0;
  };
  std::vector<Entry> heap;
  std::int32_t heap_len = 0;
  // Each cell's mark, stamped by the search that last reached it: `base` plus the cell's heap
  // slot while it is open, `base` plus the heap's size once it is closed; a mark below
  // `base` is left by an earlier search and reads as new. Each search moves `base` past the
  // last one's marks, so that nothing is reset between searches; only when the stamps run out
  // is the whole grid cleared.
  std::vector<Mark> mark;
  Mark base = 1;
  // The weighted heuristic from each offset (row, column) between a cell and the goal:
  // entry stride + 1 + (dr + height - 1) * stride + dc + width - 1. Taken at the first search,
  // shared by every finder of the same size and weight and never written; none when a weighted
  // value would overflow, and the search works each one out as it goes, faulting as it would.
  std::shared_ptr<const std::vector<std::int32_t>> h_table;
  const std::int32_t* h_data = nullptr;  // the table's first entry, read by every search
  bool h_built = false;
  std::vector<std::int32_t> path;  // the last route, goal first, without the start
  std::int32_t path_len = 0;
  std::pair<std::int32_t, std::int32_t> goal{-1, -1};

  static PathFinder create(std::int32_t width, std::int32_t height, std::int32_t weight);

  // 10 x max + 4 x min of the column and row distances.
  static std::int32_t heuristic(std::int32_t goal_col, std::int32_t goal_row, std::int32_t col,
                                std::int32_t row) {
    const std::int32_t dc = std::abs(fixed::sub(goal_col, col));
    const std::int32_t dr = std::abs(fixed::sub(goal_row, row));
    return fixed::sub(fixed::mul(STRAIGHT, fixed::add(dc, dr)), fixed::mul(6, std::min(dc, dr)));
  }
  // The finder's index of a cell of the grid, or of the border around it.
  std::int32_t at(std::int32_t col, std::int32_t row) const { return (row + 1) * stride + col + 1; }
  std::int32_t pop_min();
  // Whether the searches read a heuristic table (made here at the first ask).
  bool has_table() {
    if (!h_built) build_heuristic();
    return h_data != nullptr;
  }

  // A rule maps (col, row) to the price of entering the cell, NOT_ENTERABLE to refuse it. It is
  // asked only about cells on the grid: one off it is refused without asking. A rule may also
  // take (col, row, at(col, row)), which the search then uses. One whole search; the route is a
  // view of `path`, valid until the next search. A finder whose stride is known may name it as
  // STRIDE, so that every step between cells is a constant; it must be the finder's own.
  template <std::int32_t STRIDE = 0, class Rule>
  std::span<const std::int32_t> find_path(std::int32_t start_col, std::int32_t start_row,
                                          std::int32_t goal_col, std::int32_t goal_row,
                                          Rule&& rule);

 private:
  // A search's arrays behind local pointers and its lengths in locals, for the length of a whole
  // search: a store to a cell may alias any member, which would reload them all after every
  // store, and a call per cell would load them all again.
  struct Run {
    Node* nd;
    Entry* hp;
    Mark* slots;  // the marks
    // The heuristic table shifted to this goal, read at a cell's framed index; none without a
    // table. The shift from the table's start is (height - 1 - goal row) rows and
    // (width - 1 - goal column) entries, never negative for a goal on the grid.
    const std::int32_t* h_at;
    std::int32_t s, wt, goal_col, goal_row;
    Mark base, closed;
    std::int32_t len;

    explicit Run(PathFinder& f);
    void keep(PathFinder& f) const { f.heap_len = len; }
    // The heap must hold an entry.
    std::int32_t pop();
    template <std::int32_t STRIDE, class Rule>
    void expand(std::int32_t index, Rule& rule);
  };
  // The nearest enterable cell within the start's distance of an off-grid goal.
  template <class Rule>
  std::optional<std::pair<std::int32_t, std::int32_t>> nearest_enterable(std::int32_t start_col,
                                                                         std::int32_t start_row,
                                                                         std::int32_t goal_col,
                                                                         std::int32_t goal_row,
                                                                         Rule& rule) const;
  void build_heuristic();
  void reset_search(std::int32_t goal_col, std::int32_t goal_row);
  std::span<const std::int32_t> trace(std::int32_t goal_index);
  bool on_grid(std::int32_t col, std::int32_t row) const {
    return col >= 0 && row >= 0 && col < width && row < height;
  }
};

// The price of entering a cell: water keeps its own price (the hover price when hovering), a
// dry cell pays the dearer of terrain and occlusion; only cells off the grid are refused.
std::int32_t cell_cost_for(const TerrainGrid& terrain, std::span<const std::int32_t> occlusion,
                           std::int32_t col, std::int32_t row, bool hover);
// The underground rule: water its walker's price, every dry cell the default price.
std::int32_t cell_cost_spawn_pathfind(const TerrainGrid& terrain, const PathCosts& costs,
                                      std::int32_t col, std::int32_t row);
// Each occluder's box, snapped up to the cell lines, raises the cells it covers to `price`; a
// box not wholly inside the grid stamps nothing.
std::vector<std::int32_t> occlusion(std::int32_t width, std::int32_t height,
                                    std::span<const Occluder> occluders, std::int32_t price);
// The cell a mover heads for to come within reach of the target; none when no cell qualifies.
std::optional<std::pair<std::int32_t, std::int32_t>> choose_goal_cell(
    const TerrainGrid& terrain, std::span<const std::int32_t> occlusion, Vec2 mover, Vec2 target,
    std::int32_t reach, bool avoid_buildings, std::int32_t building_price, bool water_demoted);
// The goal cells of `choose_goal_cell` already worked out, one entry a mover. The answer reads
// the mover only through its squared distance to each cell of the best category in reach, a set
// found from the target, the reach, the flags and the grid alone; while those inputs stay and
// the mover stays where one cell of the set is strictly nearest with no distance saturating,
// that cell is the answer whatever the scan order. An entry keeps the inputs, the cell and the
// ground around its anchor where that cell stays strictly nearest: a box on the mover, and the
// few rivals that could overtake it within the box, each a half-plane. The slot only places an
// entry: any mover is answered by what it holds. Dropped whenever the occlusion changes; the
// terrain never does.
struct GoalMemo {
  // A cell of the set nearer to the answer than the box's edge lets the mover come: the mover p
  // stays nearer to the answer while 2 (dx p.x + dy p.y) < bound, (dx, dy) the rival's centre
  // less the answer's. An unused rival holds everywhere.
  struct Rival {
    std::int64_t dx = 0, dy = 0;
    std::int64_t bound = std::numeric_limits<std::int64_t>::max();
  };
  static constexpr std::size_t RIVALS = 3;
  struct Entry {
    bool set = false;  // the inputs below are those of the last question
    Vec2 target;
    std::int32_t reach = 0;
    std::int32_t building_price = 0;
    bool avoid_buildings = false;
    bool water_demoted = false;
    bool anchored = false;  // the answer below holds for a mover in the box, behind the rivals
    std::uint8_t wait = 0;  // questions to answer in full before the next anchoring
    std::optional<std::pair<std::int32_t, std::int32_t>> cell;
    Vec2 lo, hi;  // the box, inclusive; with no cell it holds everywhere
    std::array<Rival, RIVALS> rival{};
  };
  std::vector<Entry> entries;
  // The cells in reach of an anchoring, its first entries: centre (native) and category. As long
  // as the largest box yet, so that an anchoring writes its cells without testing the room.
  struct Taking {
    std::int32_t x = 0, y = 0;
    int category = 0;
  };
  std::vector<Taking> taking;
  // The check: every question answered in full and no entry made (the entries cleared when it is
  // set), so that none is read.
  bool off = false;

  void clear() { entries.clear(); }
  // `choose_goal_cell` over the grid's terrain and occlusion, as the mover in `slot` asks it.
  std::optional<std::pair<std::int32_t, std::int32_t>> choose(
      std::size_t slot, const TerrainGrid& terrain, std::span<const std::int32_t> occlusion,
      Vec2 mover, Vec2 target, std::int32_t reach, bool avoid_buildings,
      std::int32_t building_price, bool water_demoted) {
    if (slot < entries.size()) {
      const Entry& e = entries[slot];
      if (e.anchored && e.target == target && e.reach == reach &&
          e.building_price == building_price && e.avoid_buildings == avoid_buildings &&
          e.water_demoted == water_demoted && (!e.cell || holds(e, mover)))
        return e.cell;
    }
    return ask(slot, terrain, occlusion, mover, target, reach, avoid_buildings, building_price,
               water_demoted);
  }

 private:
  static bool holds(const Entry& e, Vec2 mover) {
    if (mover.x < e.lo.x || mover.x > e.hi.x || mover.y < e.lo.y || mover.y > e.hi.y) return false;
    // Every rival is asked: an unused one never stops the mover.
    bool behind = true;
#pragma GCC unroll 4
    for (const Rival& r : e.rival)
      behind = behind && 2 * (r.dx * mover.x + r.dy * mover.y) < r.bound;
    return behind;
  }
  std::optional<std::pair<std::int32_t, std::int32_t>> ask(
      std::size_t slot, const TerrainGrid& terrain, std::span<const std::int32_t> occlusion,
      Vec2 mover, Vec2 target, std::int32_t reach, bool avoid_buildings,
      std::int32_t building_price, bool water_demoted);
  // The answer in full, with the entry anchored at the mover when it can be.
  std::optional<std::pair<std::int32_t, std::int32_t>> anchor(
      Entry& e, const TerrainGrid& terrain, std::span<const std::int32_t> occlusion, Vec2 mover);
};

// Whether an occlusion change covers a cell of the kept route or frees one of the fresh one.
bool path_touches_changed_occlusion(std::span<const std::int32_t> prev_occlusion,
                                    std::span<const std::int32_t> occlusion,
                                    std::span<const std::int32_t> route,
                                    std::span<const std::int32_t> fresh);

// The snapshot form of a Grid16402.
struct GridSaved {
  std::array<std::uint32_t, 2> epochs{};
  std::optional<std::vector<Occluder>> cur;
  std::optional<std::vector<Occluder>> prev;
  friend bool operator==(const GridSaved&, const GridSaved&) = default;
};

// The 16402 path phase's grid, kept in the battle between ticks.
struct Grid16402 {
  static constexpr std::uint32_t NEVER = 4294967295u;  // epochs of a grid never refreshed

  TerrainGrid terrain;
  std::vector<std::int32_t> occlusion;
  std::vector<std::int32_t> prev_occlusion;
  PathFinder finder;
  std::optional<std::vector<Occluder>> cur;
  std::optional<std::vector<Occluder>> prev;
  PathCosts costs;
  std::array<std::uint32_t, 2> epochs{NEVER, NEVER};
  // Some cell occluded under `prev_occlusion` is free under `occlusion`.
  bool frees = false;
  // Cell prices under the current occlusion, walking and hovering, each made at its first
  // search and dropped when the occlusion changes: write `occlusion` only through `refresh`.
  // Laid out as the finder's arrays (`PathFinder::at`), the border refused.
  std::array<std::vector<std::int32_t>, 2> prices;
  // Each table's least price, when a straight run at that price is known to be the search's
  // answer (see `find_path`); -1 when it is not.
  std::array<std::int32_t, 2> run_price{-1, -1};
  // Each table refuses no cell of the grid and no search over it can leave i32 (see `find_path`),
  // so that its searches skip those tests.
  std::array<bool, 2> plain_prices{};
  // Routes already searched under these prices. A search reads nothing but its start, its goal,
  // the hover and the prices, so a repeated one is copied from here; dropped with the prices.
  struct RouteMemo {
    static constexpr std::size_t SLOTS = 1024;      // a power of two, kept at most half full
    static constexpr std::size_t CELLS = 1u << 16;  // the routes' cells kept at most
    struct Slot {
      std::uint64_t key = 0;  // 0: empty
      std::uint32_t first = 0;
      std::uint32_t len = 0;
    };
    std::vector<Slot> slots;
    std::vector<std::int32_t> cells;
    std::size_t used = 0;
    void clear();
    // The slot holding `key`, or the empty one where it would go.
    Slot& find(std::uint64_t key);
  };
  RouteMemo memo;
  GoalMemo goals;
  // The check: every search runs in full, neither answered as a straight run nor copied from
  // the memo; and every goal question answered in full (`GoalMemo::off`).
  bool memo_off = false;

  static Grid16402 create(const Arena& arena, const PathCosts& costs);
  static Grid16402 from_saved(const Arena& arena, const PathCosts& costs, const GridSaved& saved);
  GridSaved saved() const;
  // A new occluder set becomes `cur`; the old one and its grid become `prev`.
  void refresh(std::vector<Occluder> occluders, std::array<std::uint32_t, 2> fingerprints);
  // A search under the phase rule for a mover that hovers or not.
  std::span<const std::int32_t> find_path(std::int32_t start_col, std::int32_t start_row,
                                          std::int32_t goal_col, std::int32_t goal_row, bool hover);

 private:
  // Writes the finder's route and returns true when the two cells lie on one row, column or
  // diagonal and the cells after the start cost `least`, or so little more that the run stays
  // the only cheapest route: the search's answer then.
  bool straight_run(std::int32_t start_col, std::int32_t start_row, std::int32_t goal_col,
                    std::int32_t goal_row, std::span<const std::int32_t> priced,
                    std::int32_t least);
};

// The underground route search: terrain and finder built once a battle.
struct TunnelGrid {
  TerrainGrid terrain;
  PathFinder finder;
  PathCosts costs;

  static TunnelGrid create(const Arena& arena, const PathCosts& costs);
  std::span<const std::int32_t> find_path(std::int32_t start_col, std::int32_t start_row,
                                          std::int32_t goal_col, std::int32_t goal_row);
};

// ---- the search -----------------------------------------------------------------------------

inline PathFinder::Run::Run(PathFinder& f)
    : nd(f.nodes.data()),
      hp(f.heap.data()),
      slots(f.mark.data()),
      h_at(f.h_data ? f.h_data + (std::ptrdiff_t{f.stride} + 1) +
                          (std::ptrdiff_t{f.height} - 1) * f.stride + f.width - 1 -
                          f.at(f.goal.first, f.goal.second)
                    : nullptr),
      s(f.stride),
      wt(f.weight),
      goal_col(f.goal.first),
      goal_row(f.goal.second),
      base(f.base),
      closed(f.base + static_cast<Mark>(f.heap.size())),
      len(f.heap_len) {}

inline std::int32_t PathFinder::Run::pop() {
  const std::int32_t top = hp[1].cell;
  const Entry last = hp[len];
  const std::int32_t n = --len;
  // Between equal children the right one moves up; the entry stops above equal keys. A right
  // child at n + 1 is the last entry itself, which never passes its own key, so it needs no
  // test. Indices in pointer width, so that none is widened to address an entry.
  std::ptrdiff_t i = 1;
  const std::ptrdiff_t size = n;
  for (;;) {
    const std::ptrdiff_t left = 2 * i;
    if (left > size) break;  // no child: the right one lies further still
    // The lesser child, the right one on a tie.
    const std::ptrdiff_t best = left + (hp[left + 1].key <= hp[left].key ? 1 : 0);
    if (hp[best].key >= last.key) break;
    // Moved whole, its cell read on its own: no field is taken apart from the pair.
    const std::int32_t moved_cell = hp[best].cell;
    std::memcpy(&hp[i], &hp[best], sizeof(Entry));
    slots[moved_cell] = base + static_cast<Mark>(i);
    i = best;
  }
  if (n > 0) {
    hp[i] = last;
    slots[last.cell] = base + static_cast<Mark>(i);
  }
  return top;
}

template <std::int32_t STRIDE, class Rule>
inline void PathFinder::Run::expand(std::int32_t index, Rule& rule) {
  // An entry passes only a strictly larger key, so equal keys keep their order.
  // Most entries stop at their first comparison, so the key is read alone first.
  const auto sift_up = [&](std::ptrdiff_t slot, Entry e) {
    for (;;) {
      const std::ptrdiff_t up = slot >> 1;
      if (e.key >= hp[up].key) break;
      // Moved whole, its cell read on its own: no field is taken apart from the pair.
      const std::int32_t above_cell = hp[up].cell;
      std::memcpy(&hp[slot], &hp[up], sizeof(Entry));
      slots[above_cell] = base + static_cast<Mark>(slot);
      slot = up;
    }
    hp[slot] = e;
    slots[e.cell] = base + static_cast<Mark>(slot);
  };
  // The cell's column and row on the grid, for the rule (a rule that asks by index alone lets
  // the compiler drop them).
  const std::int32_t row = index / s - 1, col = index - (row + 1) * s - 1;
  // The expanded cell is closed, so its g holds.
  const std::int32_t g_from = nd[index].g;
  // A stride named by the caller makes each neighbour a constant offset from the cell, read at
  // the cell's own index.
  const std::ptrdiff_t step_row = STRIDE != 0 ? STRIDE : s;
  const auto relax = [&](std::int32_t dc, std::int32_t dr, std::int32_t step) {
    // In pointer width, as every array read at it.
    const std::ptrdiff_t next = std::ptrdiff_t{index} + std::ptrdiff_t{dr} * step_row + dc;
    // A closed cell is passed over whatever its price, so the cheaper test goes first; a cell of
    // the border is closed.
    const Mark was = slots[next];
    if (was >= closed) return;
    const std::int32_t nc = col + dc, nr = row + dr;
    // A rule that can take the cell's index is handed the one already at hand.
    std::int32_t price;
    if constexpr (std::is_invocable_v<Rule&, std::int32_t, std::int32_t, std::ptrdiff_t>)
      price = rule(nc, nr, next);
    else
      price = rule(nc, nr);
    // A rule that declares itself plain refuses no cell of the grid, bounds every sum of the
    // search inside i32, and is asked only by a finder holding its heuristic table.
    constexpr bool plain = rule_is_plain<Rule>;
    if (!plain && price == NOT_ENTERABLE) return;
    const std::int32_t g_new =
        plain ? g_from + step * price : fixed::add(g_from, fixed::mul(step, price));
    // An open cell's f is its g plus a heuristic that stays the same all search, so it falls
    // exactly when its g does: the heuristic is looked up only for a cell that gains.
    const bool open = was >= base;
    if (open && g_new >= nd[next].g) return;
    const std::int32_t hw =
        plain || h_at
            ? h_at[next]
            : fixed::mul(heuristic(goal_col, goal_row, static_cast<std::int32_t>(next % s - 1),
                                   static_cast<std::int32_t>(next / s - 1)),
                         wt);
    const std::int32_t f_new = plain ? g_new + hw : fixed::add(g_new, hw);
    nd[next] = {g_new, index};
    if (!open) {
      // The sift marks the cell open with its slot. A cell enters the heap at most once a search
      // (an open one is moved in place, a closed one never reopens) and the start never does,
      // so the heap, a slot for each cell of the grid, never fills.
      sift_up(++len, Entry{static_cast<std::int32_t>(next), f_new});
    } else {
      // The cell's slot is remembered rather than searched for: the same slot either way.
      const auto slot = static_cast<std::int32_t>(was - base);
      require(slot <= len && hp[slot].cell == next, "an open cell missing from the path heap");
      hp[slot].key = f_new;
      if (slot != 1) sift_up(slot, hp[slot]);
    }
  };
  // North, south, west, east, then the diagonals: the order in which equal keys are met. One
  // call site, so that the compiler folds relax into the loop; unrolled, each step's offsets
  // and price become constants.
  struct Step {
    std::int32_t dc, dr, price;
  };
  static constexpr Step STEPS[8] = {{0, -1, STRAIGHT}, {0, 1, STRAIGHT},   {-1, 0, STRAIGHT},
                                    {1, 0, STRAIGHT},  {-1, -1, DIAGONAL}, {-1, 1, DIAGONAL},
                                    {1, 1, DIAGONAL},  {1, -1, DIAGONAL}};
#pragma GCC unroll 8
  for (const Step& st : STEPS) relax(st.dc, st.dr, st.price);
}

template <class Rule>
std::optional<std::pair<std::int32_t, std::int32_t>> PathFinder::nearest_enterable(
    std::int32_t start_col, std::int32_t start_row, std::int32_t goal_col, std::int32_t goal_row,
    Rule& rule) const {
  const std::int64_t dc = std::int64_t{goal_col} - start_col,
                     dr = std::int64_t{goal_row} - start_row;
  const std::int64_t d = fixed::isqrt(dc * dc + dr * dr);
  auto range = [d](std::int64_t centre, std::int32_t extent) {
    return std::pair{std::max<std::int64_t>(0, std::min<std::int64_t>(extent, centre - d)),
                     std::max<std::int64_t>(0, std::min<std::int64_t>(extent, centre + d))};
  };
  const auto [r0, r1] = range(goal_row, height);
  const auto [c0, c1] = range(goal_col, width);
  std::optional<std::pair<std::int32_t, std::int32_t>> best;
  std::int64_t best_d2 = 0;
  for (auto r = static_cast<std::int32_t>(r0); r < r1; ++r) {
    for (auto c = static_cast<std::int32_t>(c0); c < c1; ++c) {
      if (rule(c, r) == NOT_ENTERABLE) continue;
      const std::int64_t ddr = std::int64_t{r} - goal_row, ddc = std::int64_t{c} - goal_col;
      const std::int64_t d2 = ddr * ddr + ddc * ddc;
      if (!best || d2 < best_d2) best = std::pair{c, r}, best_d2 = d2;
    }
  }
  return best;
}

template <std::int32_t STRIDE, class Rule>
std::span<const std::int32_t> PathFinder::find_path(std::int32_t start_col, std::int32_t start_row,
                                                    std::int32_t goal_col, std::int32_t goal_row,
                                                    Rule&& rule) {
  require(STRIDE == 0 || STRIDE == stride, "a path search named a stride not its finder's");
  path_len = 0;
  if (!on_grid(start_col, start_row)) return {};
  if (!on_grid(goal_col, goal_row) || rule(goal_col, goal_row) == NOT_ENTERABLE) {
    const auto near = nearest_enterable(start_col, start_row, goal_col, goal_row, rule);
    if (!near) return {};
    goal_col = near->first;
    goal_row = near->second;
  }
  reset_search(goal_col, goal_row);
  const std::int32_t start = at(start_col, start_row);
  const std::int32_t target = at(goal_col, goal_row);
  nodes[static_cast<std::size_t>(start)] = {0, -1};
  nodes[static_cast<std::size_t>(target)].parent = -1;
  Run run(*this);
  // The start is closed before its expansion as every other cell is: no step leads back to the
  // cell it leaves, so that changes nothing, and leaves one expansion to inline. The goal is
  // reached when it is closed, which only a pop does (or the start's closing, when it is the
  // start).
  std::int32_t cell = start;
  run.slots[cell] = run.closed;
  for (;;) {
    run.expand<STRIDE>(cell, rule);
    if (run.len == 0 || cell == target) break;
    cell = run.pop();
    run.slots[cell] = run.closed;
  }
  run.keep(*this);
  return trace(target);
}

}  // namespace skirmosim::path16402

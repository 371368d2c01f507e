// The path finder against a plain search written out here: bounds tested at every step, the
// heuristic worked out for every cell, a fresh state for every search, the heap's sifts as
// plain as they come. On random grids of every shape, light, heavy and negative weights, walls,
// dear cells whose sums overflow, goals off the grid and refused ones.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "core/fault.hpp"
#include "movement/path16402.hpp"

namespace path16402_search_test {

using namespace skirmosim;
using namespace skirmosim::path16402;

namespace {

struct Overflow {};

std::int32_t checked_add(std::int32_t a, std::int32_t b) {
  std::int32_t r;
  if (__builtin_add_overflow(a, b, &r)) throw Overflow{};
  return r;
}

std::int32_t checked_mul(std::int32_t a, std::int32_t b) {
  std::int32_t r;
  if (__builtin_mul_overflow(a, b, &r)) throw Overflow{};
  return r;
}

std::int64_t floor_sqrt(std::int64_t v) {
  std::int64_t r = 0;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// A grid of prices, row by row; -1 refuses a cell.
struct Grid {
  std::int32_t w, h;
  std::vector<std::int32_t> price;
  bool on(std::int32_t c, std::int32_t r) const { return c >= 0 && r >= 0 && c < w && r < h; }
  std::int32_t at(std::int32_t c, std::int32_t r) const {
    return price[static_cast<std::size_t>(r * w + c)];
  }
};

// The route goal first without the start, in row * w + col; nullopt when a sum overflows.
std::optional<std::vector<std::int32_t>> reference(const Grid& grid, std::int32_t weight,
                                                   std::int32_t sc, std::int32_t sr,
                                                   std::int32_t gc, std::int32_t gr) {
  const std::int32_t w = grid.w, h = grid.h, n = w * h;
  if (!grid.on(sc, sr)) return std::vector<std::int32_t>{};
  if (!grid.on(gc, gr) || grid.at(gc, gr) == -1) {
    // The nearest enterable cell, the first met row by row, within the start's distance.
    const std::int64_t dc = gc - sc, dr = gr - sr;
    const std::int64_t d = floor_sqrt(dc * dc + dr * dr);
    const auto lo = [&](std::int64_t c, std::int32_t e) {
      return std::max<std::int64_t>(0, std::min<std::int64_t>(e, c - d));
    };
    const auto hi = [&](std::int64_t c, std::int32_t e) {
      return std::max<std::int64_t>(0, std::min<std::int64_t>(e, c + d));
    };
    std::optional<std::pair<std::int32_t, std::int32_t>> best;
    std::int64_t best_d2 = 0;
    for (std::int64_t r = lo(gr, h); r < hi(gr, h); ++r)
      for (std::int64_t c = lo(gc, w); c < hi(gc, w); ++c) {
        if (grid.at(static_cast<std::int32_t>(c), static_cast<std::int32_t>(r)) == -1) continue;
        const std::int64_t d2 = (r - gr) * (r - gr) + (c - gc) * (c - gc);
        if (!best || d2 < best_d2)
          best = std::pair{static_cast<std::int32_t>(c), static_cast<std::int32_t>(r)},
          best_d2 = d2;
      }
    if (!best) return std::vector<std::int32_t>{};
    gc = best->first;
    gr = best->second;
  }
  enum { NEW, OPEN, CLOSED };
  std::vector<int> state(static_cast<std::size_t>(n), NEW);
  std::vector<std::int32_t> g(static_cast<std::size_t>(n), 0), parent(g), slot(g);
  struct Entry {
    std::int32_t cell, key;
  };
  std::vector<Entry> heap;
  const auto put = [&](std::size_t i, Entry e) {
    heap[i] = e;
    slot[static_cast<std::size_t>(e.cell)] = static_cast<std::int32_t>(i);
  };
  // Up past strictly larger keys only.
  const auto up = [&](std::size_t i) {
    while (i > 0 && heap[i].key < heap[(i - 1) / 2].key) {
      const Entry a = heap[i], b = heap[(i - 1) / 2];
      put(i, b);
      put((i - 1) / 2, a);
      i = (i - 1) / 2;
    }
  };
  // The last entry down from the top, past children with strictly smaller keys; between two
  // equal children the right one.
  const auto pop = [&] {
    const std::int32_t top = heap[0].cell;
    const Entry last = heap.back();
    heap.pop_back();
    if (heap.empty()) return top;
    std::size_t i = 0;
    put(0, last);
    for (;;) {
      const std::size_t l = 2 * i + 1, r = l + 1;
      std::size_t m = i;
      if (r < heap.size() && heap[r].key < heap[m].key) m = r;
      if (l < heap.size() && heap[l].key < heap[m].key) m = l;
      if (m == i) break;
      const Entry a = heap[i], b = heap[m];
      put(i, b);
      put(m, a);
      i = m;
    }
    return top;
  };
  const std::int32_t start = sr * w + sc, goal = gr * w + gc;
  parent[static_cast<std::size_t>(start)] = -1;
  parent[static_cast<std::size_t>(goal)] = -1;
  std::int32_t cell = start;
  state[static_cast<std::size_t>(cell)] = CLOSED;
  const std::int32_t steps[8][3] = {{0, -1, 10},  {0, 1, 10},  {-1, 0, 10}, {1, 0, 10},
                                    {-1, -1, 14}, {-1, 1, 14}, {1, 1, 14},  {1, -1, 14}};
  try {
    for (;;) {
      const std::int32_t c = cell % w, r = cell / w;
      for (const auto& s : steps) {
        const std::int32_t nc = c + s[0], nr = r + s[1];
        if (!grid.on(nc, nr)) continue;
        const auto next = static_cast<std::size_t>(nr * w + nc);
        if (state[next] == CLOSED || grid.at(nc, nr) == -1) continue;
        const std::int32_t g_new =
            checked_add(g[static_cast<std::size_t>(cell)], checked_mul(s[2], grid.at(nc, nr)));
        if (state[next] == OPEN && g_new >= g[next]) continue;
        const std::int32_t ac = std::abs(gc - nc), ar = std::abs(gr - nr);
        const std::int32_t octile = 10 * std::max(ac, ar) + 4 * std::min(ac, ar);
        const std::int32_t f = checked_add(g_new, checked_mul(octile, weight));
        g[next] = g_new;
        parent[next] = cell;
        if (state[next] == NEW) {
          state[next] = OPEN;
          heap.push_back({static_cast<std::int32_t>(next), f});
          slot[next] = static_cast<std::int32_t>(heap.size() - 1);
        } else {
          heap[static_cast<std::size_t>(slot[next])].key = f;
        }
        up(static_cast<std::size_t>(slot[next]));
      }
      if (heap.empty() || cell == goal) break;
      cell = pop();
      state[static_cast<std::size_t>(cell)] = CLOSED;
    }
  } catch (const Overflow&) {
    return std::nullopt;
  }
  std::vector<std::int32_t> route;
  for (std::int32_t at = goal; parent[static_cast<std::size_t>(at)] != -1;
       at = parent[static_cast<std::size_t>(at)])
    route.push_back(at);
  return route;
}

struct Rng {
  std::uint64_t seed;
  std::int32_t below(std::int64_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::int32_t>((seed >> 33) % static_cast<std::uint64_t>(n));
  }
};

// Asks the finder, by the plain rule or by the one that takes the finder's index, and compares.
void expect_as_reference(PathFinder& f, const Grid& grid, std::int32_t weight, Rng& rng,
                         const char* name, int q) {
  const std::int32_t sc = rng.below(grid.w + 2) - 1, sr = rng.below(grid.h + 2) - 1;
  const std::int32_t gc = rng.below(grid.w + 6) - 3, gr = rng.below(grid.h + 6) - 3;
  const auto want = reference(grid, weight, sc, sr, gc, gr);
  const auto plain = [&](std::int32_t c, std::int32_t r) {
    EXPECT_TRUE(grid.on(c, r)) << name << " " << q << ": asked about " << c << "," << r;
    return grid.on(c, r) ? grid.at(c, r) : -1;
  };
  const auto indexed = [&](std::int32_t c, std::int32_t r, std::int32_t i) {
    EXPECT_EQ(i, f.at(c, r)) << name << " " << q;
    return plain(c, r);
  };
  struct Both {
    decltype(plain)& p;
    decltype(indexed)& x;
    std::int32_t operator()(std::int32_t c, std::int32_t r) const { return p(c, r); }
    std::int32_t operator()(std::int32_t c, std::int32_t r, std::int32_t i) const {
      return x(c, r, i);
    }
  };
  const bool by_index = rng.below(2) == 0;
  if (!want) {
    if (by_index)
      EXPECT_THROW(f.find_path(sc, sr, gc, gr, Both{plain, indexed}), Fault) << name << " " << q;
    else
      EXPECT_THROW(f.find_path(sc, sr, gc, gr, plain), Fault) << name << " " << q;
    return;
  }
  const auto got = by_index ? f.find_path(sc, sr, gc, gr, Both{plain, indexed})
                            : f.find_path(sc, sr, gc, gr, plain);
  ASSERT_EQ(std::vector<std::int32_t>(got.begin(), got.end()), *want)
      << name << " " << q << ": " << sc << "," << sr << " to " << gc << "," << gr;
  ASSERT_EQ(f.path_len, static_cast<std::int32_t>(want->size()));
}

TEST(Path16402Search, MatchesAPlainSearch) {
  // So heavy that a heuristic of 300 or more overflows once weighted: a search that gains a
  // cell that far from its goal faults, a shorter one answers.
  const std::int32_t heavy = std::numeric_limits<std::int32_t>::max() / 300;
  struct Case {
    const char* name;
    std::int32_t w, h, weight;
    int refused;        // one cell in this many refused, 0 for none
    std::int32_t dear;  // prices below this
    int searches;
  } cases[] = {
      {"one cell", 1, 1, 2, 0, 9, 20},
      {"one row", 9, 1, 1, 4, 9, 60},
      {"one column", 1, 9, 1, 4, 9, 60},
      {"two by two", 2, 2, 3, 3, 5, 60},
      {"open, weight 0", 23, 17, 0, 0, 40, 80},
      {"walls, weight 1", 23, 17, 1, 5, 40, 150},
      {"walls, weight 2", 17, 23, 2, 3, 9, 150},
      {"flat, weight 7", 23, 17, 7, 6, 2, 150},
      {"heavy, weight 50", 23, 17, 50, 4, 40, 150},
      {"negative weight", 11, 13, -3, 5, 20, 100},
      {"arena sized", 36, 64, 5, 8, 50, 60},
      {"far cells overflow", 36, 64, heavy, 6, 9, 100},
      {"dear cells overflow the sums", 12, 10, 1, 6, 300000000, 100},
  };
  Rng rng{1};
  for (const Case& k : cases) {
    PathFinder f = PathFinder::create(k.w, k.h, k.weight);
    // A new grid each search; the finder runs on.
    for (int q = 0; q < k.searches; ++q) {
      Grid grid{k.w, k.h, std::vector<std::int32_t>(static_cast<std::size_t>(k.w * k.h))};
      for (std::int32_t& p : grid.price)
        p = k.refused != 0 && rng.below(k.refused) == 0 ? -1 : rng.below(k.dear);
      expect_as_reference(f, grid, k.weight, rng, k.name, q);
    }
  }
}

// Finders of one size and different weights, or one weight and sizes turned round, each search
// by their own heuristic, whichever was made first; more of them than are kept at once.
TEST(Path16402Search, FindersOfOtherShapesKeepTheirOwnHeuristic) {
  struct Shape {
    std::int32_t w, h, weight;
  } shapes[] = {{23, 17, 1},  {23, 17, 7}, {17, 23, 7}, {23, 17, 0},
                {11, 13, -3}, {23, 17, 7}, {13, 11, 2}, {23, 17, 1}};
  std::vector<PathFinder> finders;
  for (const Shape& k : shapes) finders.push_back(PathFinder::create(k.w, k.h, k.weight));
  Rng rng{5};
  for (int q = 0; q < 240; ++q) {
    const std::size_t n = static_cast<std::size_t>(q) % std::size(shapes);
    const Shape& k = shapes[n];
    Grid grid{k.w, k.h, std::vector<std::int32_t>(static_cast<std::size_t>(k.w * k.h))};
    for (std::int32_t& p : grid.price) p = rng.below(5) == 0 ? -1 : rng.below(30);
    expect_as_reference(finders[n], grid, k.weight, rng, "shapes", q);
  }
  // A copy shares its table and searches as the finder it came from.
  PathFinder copy = finders[1];
  Grid grid{23, 17, std::vector<std::int32_t>(23 * 17, 3)};
  expect_as_reference(copy, grid, 7, rng, "copy", 0);
}

// A rule that declares itself plain over prices no lower than the weight, as the grid's own
// tables are: the finder then drops the refusal and overflow tests.
struct PlainRule {
  static constexpr bool plain = true;
  const Grid* grid;
  std::int32_t operator()(std::int32_t c, std::int32_t r) const { return grid->at(c, r); }
  std::int32_t operator()(std::int32_t c, std::int32_t r, std::ptrdiff_t) const {
    return grid->at(c, r);
  }
};

// The shipped arena's width, searched with its stride named and not, over plain prices and
// under the grid's own tables: flat ground where ties abound, a river with bridges, scattered
// dear cells; starts and goals anywhere, off the grid too.
TEST(Path16402Search, ANamedStrideSearchesAsThePlainOne) {
  constexpr std::int32_t W = 36, H = 64;
  struct Case {
    const char* name;
    std::int32_t weight, floor, spread;  // prices in [floor, floor + spread)
    bool river;
  } cases[] = {
      {"flat, the weight the price", 5, 5, 1, false},    {"flat, weight 0", 0, 3, 1, false},
      {"a river with two bridges", 5, 5, 1, true},       {"scattered prices", 2, 2, 9, false},
      {"scattered prices over a river", 4, 4, 30, true},
  };
  Rng rng{11};
  for (const Case& k : cases) {
    PathFinder named = PathFinder::create(W, H, k.weight);
    PathFinder plain = PathFinder::create(W, H, k.weight);
    ASSERT_EQ(named.stride, SHIPPED_STRIDE);
    ASSERT_TRUE(named.has_table());
    for (int q = 0; q < 60; ++q) {
      Grid grid{W, H, std::vector<std::int32_t>(W * H)};
      for (std::int32_t r = 0; r < H; ++r)
        for (std::int32_t c = 0; c < W; ++c) {
          const bool water = k.river && (r == 31 || r == 32) && c != 3 && c != 32;
          grid.price[static_cast<std::size_t>(r * W + c)] =
              (water ? 20 * k.floor : k.floor) + rng.below(k.spread);
        }
      const std::int32_t sc = rng.below(W + 2) - 1, sr = rng.below(H + 2) - 1;
      const std::int32_t gc = rng.below(W + 2) - 1, gr = rng.below(H + 2) - 1;
      const auto want = reference(grid, k.weight, sc, sr, gc, gr);
      ASSERT_TRUE(want) << k.name << " " << q;
      const auto got = named.find_path<SHIPPED_STRIDE>(sc, sr, gc, gr, PlainRule{&grid});
      ASSERT_EQ(std::vector<std::int32_t>(got.begin(), got.end()), *want)
          << k.name << " " << q << ": " << sc << "," << sr << " to " << gc << "," << gr;
      const auto unnamed = plain.find_path(sc, sr, gc, gr, PlainRule{&grid});
      ASSERT_EQ(std::vector<std::int32_t>(unnamed.begin(), unnamed.end()), *want)
          << k.name << " " << q;
    }
  }
  // A stride not the finder's is refused.
  PathFinder narrow = PathFinder::create(35, H, 1);
  Grid grid{35, H, std::vector<std::int32_t>(35 * H, 1)};
  EXPECT_THROW(narrow.find_path<SHIPPED_STRIDE>(0, 0, 5, 5, PlainRule{&grid}), Fault);
}

// A finder whose stamps run out mid-run clears its marks and answers on as the plain search.
TEST(Path16402Search, StampsRunOutAndStartAgain) {
  constexpr std::int32_t W = 7, H = 5;
  PathFinder f = PathFinder::create(W, H, 2);
  f.base = PathFinder::BORDER - 5 * (W * H + 1);
  Rng rng{3};
  for (int q = 0; q < 40; ++q) {
    Grid grid{W, H, std::vector<std::int32_t>(W * H)};
    for (std::int32_t& p : grid.price) p = rng.below(4) == 0 ? -1 : rng.below(20);
    expect_as_reference(f, grid, 2, rng, "stamps", q);
  }
  EXPECT_LT(f.base, 40u * (W * H + 1));  // gone round
}

}  // namespace

}  // namespace path16402_search_test

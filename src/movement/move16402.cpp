#include "movement/move16402.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace skirmosim::move16402 {

using fixed::add;
using fixed::div;
using fixed::i128;
using fixed::mul;
using fixed::narrow;
using fixed::sub;

namespace {

constexpr std::int32_t REACHED_WITHIN = 1000;
constexpr std::int32_t OFFSET_NUDGE = 20;
constexpr std::int32_t SEPARATION_MARGIN = 20;
constexpr std::int32_t WALKER_GROWTH = 250;
constexpr std::int32_t MAX_PUSH = 300;
constexpr std::uint32_t RECALL_CROWD = 24;

// d * 256 / l per axis, exact in 64 bits; it fits 32 bits because l is 46,340 whenever the
// length of d saturates.
Vec2 unit_of(Vec2 d, std::int32_t l) {
  return {narrow<std::int32_t>(std::int64_t{d.x} * HEADING / l),
          narrow<std::int32_t>(std::int64_t{d.y} * HEADING / l)};
}

// The part of a unit vector u covered by a step of s.
Vec2 scaled_step(Vec2 u, std::int32_t s) {
  return {div(mul(u.x, s), HEADING), div(mul(u.y, s), HEADING)};
}

std::int32_t bucket(std::int32_t v) { return v >> BUCKET_SHIFT; }

struct Span {
  std::int32_t lo, hi;
};
[[gnu::always_inline]] inline Span buckets(std::int32_t centre, std::int32_t r,
                                           std::int32_t count) {
  return {std::max(0, bucket(sub(centre, r))), std::min(count - 1, bucket(add(centre, r)))};
}

std::int32_t index_radius(const Body& b) {
  const bool grown = (b.troop && !b.avoid_static) || b.group_walker;
  return grown ? add(b.radius, WALKER_GROWTH) : b.radius;
}

const Body& body_at(std::span<const Body> bodies, std::uint32_t i) {
  require(i < bodies.size(), "body index outside the contact board");
  return bodies[i];
}

bool is_water(const Arena& arena, Vec2 p) {
  return (cell_bits_or_none(arena, p.x / CELL, p.y / CELL) & arena.bit_water) != 0;
}

bool on_grid(Vec2 p, std::int32_t cols, std::int32_t rows) {
  return p.x >= 0 && p.y >= 0 && p.x < mul(cols, CELL) && p.y < mul(rows, CELL);
}

}  // namespace

std::int32_t saturating_len(Vec2 v) {
  return static_cast<std::int32_t>(fixed::isqrt(saturating_len2(v)));
}

Index Index::covering(std::int32_t cell_cols, std::int32_t cell_rows) {
  const std::int32_t span = 1 << BUCKET_SHIFT;
  Index out;
  out.cols = add(mul(cell_cols, CELL), span - 1) / span;
  out.rows = add(mul(cell_rows, CELL), span - 1) / span;
  return out;
}

namespace {

[[gnu::always_inline]] inline Index::Spans spans_of(const Body& b, std::int32_t cols,
                                                    std::int32_t rows) {
  const std::int32_t g = index_radius(b);
  const Span bx = buckets(b.start.x, g, cols), by = buckets(b.start.y, g, rows);
  return {bx.lo, bx.hi, by.lo, by.hi};
}

// A hit's place in the query order: lowest shared bucket (column first), creation order, index.
struct Hit {
  std::uint64_t bucket, seq;
  bool operator<(const Hit& o) const {
    return bucket != o.bucket ? bucket < o.bucket : seq < o.seq;
  }
};

// `order` is (seq << 32 | index) of the body.
Hit hit_of(std::uint64_t order, std::int32_t kx, std::int32_t ky) {
  return {(std::uint64_t{static_cast<std::uint32_t>(kx)} << 32) | static_cast<std::uint32_t>(ky),
          order};
}

}  // namespace

namespace {

// Files body i, which has a radius, under its buckets in the word's columns `across` and rows
// `down`, and ors its radius into `widest`.
[[gnu::always_inline]] inline void file_body(const Body& b, std::size_t i, Index::Spans* spans,
                                             std::uint64_t* across, std::uint64_t* down,
                                             std::int32_t cols, std::int32_t rows,
                                             std::int32_t& widest) {
  widest |= b.radius;
  const Index::Spans sp = spans_of(b, cols, rows);
  spans[i] = sp;
  // A body off the grid on either axis shares a bucket with no query.
  if (sp.x_lo > sp.x_hi || sp.y_lo > sp.y_hi) return;
  // Most spans are three buckets or fewer: their ends and the bucket after the first are set
  // without a test, the second standing for the last when the span is shorter.
  const std::uint64_t bit = std::uint64_t{1} << (i % 64);
  across[sp.x_lo] |= bit;
  across[std::min(sp.x_lo + 1, sp.x_hi)] |= bit;
  across[sp.x_hi] |= bit;
  for (std::int32_t x = sp.x_lo + 2; x < sp.x_hi; ++x) across[x] |= bit;
  down[sp.y_lo] |= bit;
  down[std::min(sp.y_lo + 1, sp.y_hi)] |= bit;
  down[sp.y_hi] |= bit;
  for (std::int32_t y = sp.y_lo + 2; y < sp.y_hi; ++y) down[y] |= bit;
}

// Trailing words with no body filed, as free slots at the end of a board leave them, are not
// kept for the queries to read; a board of one word has none worth the test.
[[gnu::always_inline]] inline void trim(Index& index, std::size_t lines) {
  const std::uint64_t* const column = index.bits.data();
  std::size_t& words = index.words;
  for (; words > 1; --words) {
    std::uint64_t any = 0;
    for (std::int32_t k = 0; k < index.cols; ++k) any |= column[(words - 1) * lines + k];
    if (any != 0) break;
  }
}

// The filing of the bodies that `slots` names before `from` and of all those from `from` on; inline
// in both filings, so that the filing of every body keeps no test of the named ones.
[[gnu::always_inline]] inline void file_named(Index& index, std::span<const Body> bodies,
                                              std::span<const std::uint32_t> slots,
                                              std::size_t from) {
  const std::size_t lines = static_cast<std::size_t>(std::max(index.cols, 0)) +
                            static_cast<std::size_t>(std::max(index.rows, 0));
  require(bodies.size() < std::numeric_limits<std::uint32_t>::max(),
          "more bodies than the index counts");
  index.words = (bodies.size() + 63) / 64;
  index.bits.assign(lines * index.words, 0);
  index.spans.resize(bodies.size());
  index.filed_bodies = 0;
  // Laid out word by word, so that a query's run of columns (or rows) is one run of memory.
  std::uint64_t* const column = index.bits.data();
  const std::size_t row_start = static_cast<std::size_t>(std::max(index.cols, 0));
  const Body* const body = bodies.data();
  Index::Spans* const spans_out = index.spans.data();
  // Read once: the stores to the spans could otherwise be taken to change them.
  const std::int32_t grid_cols = index.cols, grid_rows = index.rows;
  // The radii or'ed: a bound on the widest for one instruction a body, each at least 1.
  std::int32_t widest = 0;
  // Both taken a word at a time, so that the word's lines are found once for its bodies.
  for (const std::uint32_t *at = slots.data(), *const end = at + slots.size(); at != end;) {
    const std::size_t w = *at / 64;
    std::uint64_t* const across = column + w * lines;
    std::uint64_t* const down = across + row_start;
    const std::size_t stop = w * 64 + 64;
    for (; at != end && *at < stop; ++at)
      if (body[*at].radius > 0)
        file_body(body[*at], *at, spans_out, across, down, grid_cols, grid_rows, widest);
  }
  for (std::size_t w = from / 64; w < index.words; ++w) {
    std::uint64_t* const across = column + w * lines;
    std::uint64_t* const down = across + row_start;
    const std::size_t last = std::min(bodies.size(), w * 64 + 64);
    for (std::size_t i = std::max(from, w * 64); i < last; ++i)
      if (body[i].radius > 0)
        file_body(body[i], i, spans_out, across, down, grid_cols, grid_rows, widest);
  }
  trim(index, lines);
  index.filed_bodies = bodies.size();
  index.widest = widest;
  index.grouped = false;
  index.kept_bodies = bodies.size();
  index.kept_cols = grid_cols;
  index.kept_rows = grid_rows;
}

}  // namespace

void Index::file(std::span<const Body> bodies) { file_named(*this, bodies, {}, 0); }

void Index::file(std::span<const Body> bodies, std::span<const std::uint32_t> slots,
                 std::size_t from) {
  // With most slots filled a walk over all of them costs less than finding the named ones.
  if (2 * slots.size() >= from) return file_named(*this, bodies, {}, 0);
  // The slots ascend, so the last one stands for them all.
  require(from <= bodies.size() && (slots.empty() || slots.back() < from),
          "a named slot past the board's slots");
  file_named(*this, bodies, slots, from);
}

namespace {

// Alike in everything a scan or the filing reads: all but the creation order.
bool alike(const Body& a, const Body& b) {
  return a.pos == b.pos && a.start == b.start && a.heading == b.heading && a.radius == b.radius &&
         a.mass == b.mass && a.offset == b.offset && a.team == b.team && a.flying == b.flying &&
         a.troop == b.troop && a.alive == b.alive && a.collidable == b.collidable &&
         a.heading_counts == b.heading_counts && a.avoid_static == b.avoid_static &&
         a.group_walker == b.group_walker;
}

std::uint64_t order_of(const Body& b, std::uint32_t i) { return (std::uint64_t{b.seq} << 32) | i; }

std::size_t pos_hash(Vec2 p, std::size_t mask) {
  std::uint32_t h = (static_cast<std::uint32_t>(p.x) * 0x9e3779b1u) ^
                    (static_cast<std::uint32_t>(p.y) * 0x85ebca77u);
  h ^= h >> 15;
  return h & mask;
}

// Sets (or clears) body i's bit in the lines of its spans.
void mark(Index& index, std::uint32_t i, bool on) {
  const Index::Spans& sp = index.spans[i];
  const std::size_t lines = static_cast<std::size_t>(index.cols + index.rows);
  const std::size_t w = i / 64;
  std::uint64_t* const across = index.bits.data() + w * lines;
  std::uint64_t* const down = across + index.cols;
  const std::uint64_t bit = std::uint64_t{1} << (i % 64);
  for (std::int32_t x = sp.x_lo; x <= sp.x_hi; ++x)
    across[x] = on ? across[x] | bit : across[x] & ~bit;
  for (std::int32_t y = sp.y_lo; y <= sp.y_hi; ++y) down[y] = on ? down[y] | bit : down[y] & ~bit;
  if (on) index.words = std::max(index.words, w + 1);
}

// Files body i (alone, or leading a group) in the table of positions, while it has room.
void remember(Index& index, std::span<const Body> bodies, std::uint32_t i) {
  const std::size_t mask = index.by_pos.size() - 1;
  if (4 * (index.by_pos_used + 1) > 3 * index.by_pos.size()) return;
  std::size_t k = pos_hash(bodies[i].pos, mask);
  while (index.by_pos[k] != Index::UNFILED) k = (k + 1) & mask;
  index.by_pos[k] = i;
  ++index.by_pos_used;
}

// Body m, alone, joins the body r leads or stands alone as.
void join(Index& index, std::span<const Body> bodies, std::uint32_t m, std::uint32_t r) {
  std::uint32_t g = index.group_of[r];
  if (g == Index::ALONE) {
    g = static_cast<std::uint32_t>(index.groups.size());
    index.groups.push_back({r, 1, r, order_of(bodies[r], r)});
    index.group_of[r] = g;
    index.next_member[r] = index.prev_member[r] = Index::UNFILED;
  }
  Index::Group& G = index.groups[g];
  index.next_member[m] = G.first;
  index.prev_member[m] = Index::UNFILED;
  index.prev_member[G.first] = m;
  G.first = m;
  G.count = fixed::add(G.count, 1u);
  G.last = std::max(G.last, order_of(bodies[m], m));
  index.group_of[m] = g;
  mark(index, m, false);
}

// The lead or lone body standing at b's position that b is alike, or UNFILED.
std::uint32_t alike_at(const Index& index, std::span<const Body> bodies, std::uint32_t i) {
  const std::size_t mask = index.by_pos.size() - 1;
  const Body& b = bodies[i];
  for (std::size_t k = pos_hash(b.pos, mask);; k = (k + 1) & mask) {
    const std::uint32_t e = index.by_pos[k];
    if (e == Index::UNFILED) return e;
    const std::uint32_t g = index.group_of[e];
    if (e == i || g == Index::UNFILED || (g != Index::ALONE && index.groups[g].lead != e)) continue;
    if (alike(bodies[e], b)) return e;
  }
}

}  // namespace

void Index::group(std::span<const Body> bodies, std::span<const std::uint32_t> slots,
                  std::size_t from, bool plain) {
  grouped = false;
  const std::uint64_t last_pushes = std::exchange(pushes, 0);
  if (plain || filed_bodies == 0 || filed_bodies != bodies.size()) return;
  if (2 * slots.size() >= from) slots = {}, from = 0;
  const std::size_t filed = slots.size() + (bodies.size() - from);
  // Alike bodies are looked for on an index's first board, and after a crowded pass: a board
  // whose walking steps pushed few bodies apart has none worth the search.
  if (!by_pos.empty() && last_pushes <= 16 * std::uint64_t{filed}) return;
  std::size_t size = 16;
  while (size < 2 * filed) size *= 2;
  by_pos.assign(size, UNFILED);
  by_pos_used = 0;
  joins.clear();
  // Each filed body (the named slots, then every one from `from` on, as the filing took them)
  // meets the first filed at its position that it is alike, if any: a join. Most boards have
  // none, and their bodies cost a probe each.
  const std::size_t mask = size - 1;
  const auto meet = [&](std::uint32_t i) __attribute__((always_inline)) {
    const Body& b = bodies[i];
    const Spans& sp = spans[i];
    if (b.radius <= 0 || sp.x_lo > sp.x_hi || sp.y_lo > sp.y_hi) return;
    std::size_t k = pos_hash(b.pos, mask);
    for (; by_pos[k] != UNFILED; k = (k + 1) & mask) {
      if (alike(bodies[by_pos[k]], b)) {
        joins.emplace_back(i, by_pos[k]);
        return;
      }
    }
    by_pos[k] = i;
    ++by_pos_used;
  };
  for (const std::uint32_t i : slots) meet(i);
  for (std::size_t i = from; i < bodies.size(); ++i) meet(static_cast<std::uint32_t>(i));
  if (joins.empty()) return;
  // Room for a lead or lone body at every step of the pass, too.
  if (4 * (by_pos_used + bodies.size()) > 3 * size) {
    std::vector<std::uint32_t> kept;
    for (const std::uint32_t e : by_pos)
      if (e != UNFILED) kept.push_back(e);
    while (4 * (kept.size() + bodies.size()) > 3 * size) size *= 2;
    by_pos.assign(size, UNFILED);
    by_pos_used = 0;
    for (const std::uint32_t e : kept) remember(*this, bodies, e);
  }
  grouped = true;
  group_of.assign(bodies.size(), UNFILED);
  const auto alone = [&](std::uint32_t i) {
    const Spans& sp = spans[i];
    if (bodies[i].radius > 0 && sp.x_lo <= sp.x_hi && sp.y_lo <= sp.y_hi) group_of[i] = ALONE;
  };
  for (const std::uint32_t i : slots) alone(i);
  for (std::size_t i = from; i < bodies.size(); ++i) alone(static_cast<std::uint32_t>(i));
  groups.clear();
  next_member.assign(bodies.size(), UNFILED);
  prev_member.assign(bodies.size(), UNFILED);
  for (const auto& [m, r] : joins) join(*this, bodies, m, r);
}

void Index::leave(std::span<const Body> bodies, std::uint32_t i) {
  const std::uint32_t g = group_of[i];
  if (g >= ALONE) return;
  Group& G = groups[g];
  const std::uint32_t before = prev_member[i], after = next_member[i];
  if (before != UNFILED)
    next_member[before] = after;
  else
    G.first = after;
  if (after != UNFILED) prev_member[after] = before;
  group_of[i] = ALONE;
  G.count -= 1;
  // The lead keeps its bits and another member takes the group's; any other member takes its own.
  if (i == G.lead) {
    G.lead = G.first;
    mark(*this, G.lead, true);
    remember(*this, bodies, G.lead);
  } else {
    mark(*this, i, true);
  }
  if (G.count == 1) {
    group_of[G.lead] = ALONE;
  } else if ((G.last & 0xffffffffu) == i) {
    G.last = 0;
    for (std::uint32_t m = G.first; m != UNFILED; m = next_member[m])
      G.last = std::max(G.last, order_of(bodies[m], m));
  }
}

void Index::rejoin(std::span<const Body> bodies, std::uint32_t i) {
  if (group_of[i] != ALONE) return;
  const std::uint32_t r = alike_at(*this, bodies, i);
  if (r != UNFILED)
    join(*this, bodies, i, r);
  else
    remember(*this, bodies, i);
}

void Index::ungroup() {
  if (!grouped) return;
  for (const Group& G : groups)
    for (std::uint32_t m = G.first; G.count > 1 && m != UNFILED; m = next_member[m])
      if (m != G.lead) mark(*this, m, true);
  grouped = false;
}

namespace {

// A query's circle and the buckets it covers; lo > hi on an axis: it covers none.
struct Query {
  Vec2 c;
  std::int32_t r = 0;
  Span x{0, -1}, y{0, -1};
  bool empty() const { return x.lo > x.hi || y.lo > y.hi; }
};

[[gnu::always_inline]] inline Query query_of(const Index& index, Vec2 c, std::int32_t r) {
  return {c, r, buckets(c.x, r, index.cols), buckets(c.y, r, index.rows)};
}

// Whether b lies within q.r of q.c, strictly. Kept inline: with three scans calling it the compiler
// would otherwise leave it out of line, at a call for every node a query meets.
[[gnu::always_inline]] inline bool near(const Body& b, const Query& q) {
  const Vec2 d{fixed::sub(b.pos.x, q.c.x), fixed::sub(b.pos.y, q.c.y)};
  const std::int64_t reach = std::int64_t{q.r} + b.radius;
  // Two i32 squares sum below 2^64 unsigned. Within +-46,340 reach^2 is below the saturation, so
  // the exact square decides as the saturated one would; beyond, reach^2 passes every saturated
  // square.
  const auto sq = static_cast<std::uint64_t>(std::int64_t{d.x} * d.x) +
                  static_cast<std::uint64_t>(std::int64_t{d.y} * d.y);
  if (static_cast<std::uint64_t>(reach + SAT_COMPONENT) > 2 * std::uint64_t{SAT_COMPONENT})
    return true;
  return sq < static_cast<std::uint64_t>(reach * reach);
}

// near() of a body whose reach with q is known to lie within +-46,340, where the exact square
// alone decides.
[[gnu::always_inline]] inline bool near_within(const Body& b, const Query& q) {
  const Vec2 d{fixed::sub(b.pos.x, q.c.x), fixed::sub(b.pos.y, q.c.y)};
  const std::int64_t reach = std::int64_t{q.r} + b.radius;
  const auto sq = static_cast<std::uint64_t>(std::int64_t{d.x} * d.x) +
                  static_cast<std::uint64_t>(std::int64_t{d.y} * d.y);
  return sq < static_cast<std::uint64_t>(reach * reach);
}

bool filed_for(const Index& index, std::span<const Body> bodies) {
  return index.filed_bodies != 0 && index.filed_bodies == bodies.size();
}

// The bodies of word w of a filing whose spans share a bucket with the spans x and y, neither
// of them empty. A query's span is seldom more than two buckets, so its ends are read first.
[[gnu::noinline]] std::uint64_t sharing(const Index& index, std::size_t w, Span x, Span y) {
  const std::size_t lines = static_cast<std::size_t>(index.cols + index.rows);
  const std::uint64_t* const column = index.bits.data() + w * lines;
  const std::uint64_t* const row = column + index.cols;
  std::uint64_t across = column[x.lo] | column[x.hi];
  for (std::int32_t k = x.lo + 1; k < x.hi; ++k) across |= column[k];
  if (across == 0) return 0;
  std::uint64_t down = row[y.lo] | row[y.hi];
  for (std::int32_t k = y.lo + 1; k < y.hi; ++k) down |= row[k];
  return across & down;
}

// A query's buckets as every word of a filing lays them out: where the query spans two buckets
// or fewer on each axis, as nearly all do, a word's bodies sharing one with it are four words
// read, at offsets found once for the query rather than again for each word.
struct Lines {
  const std::uint64_t* block = nullptr;  // word 0's lines, the columns and then the rows
  std::size_t stride = 0;                // the lines of a word
  std::size_t x_lo = 0, x_hi = 0, y_lo = 0, y_hi = 0;
  bool wide = false;  // a span of three buckets or more, read by sharing
};

// Of a query that covers some bucket.
Lines lines_of(const Index& index, const Query& q) {
  const auto cols = static_cast<std::size_t>(index.cols);
  Lines l;
  l.block = index.bits.data();
  l.stride = cols + static_cast<std::size_t>(index.rows);
  l.x_lo = static_cast<std::size_t>(q.x.lo);
  l.x_hi = static_cast<std::size_t>(q.x.hi);
  l.y_lo = cols + static_cast<std::size_t>(q.y.lo);
  l.y_hi = cols + static_cast<std::size_t>(q.y.hi);
  l.wide = q.x.hi - q.x.lo > 1 || q.y.hi - q.y.lo > 1;
  return l;
}

// sharing(index, w, q.x, q.y), for the lines of q.
[[gnu::always_inline]] inline std::uint64_t shared(const Index& index, const Lines& l,
                                                   const Query& q, std::size_t w) {
  if (l.wide) return sharing(index, w, q.x, q.y);
  const std::uint64_t* const b = l.block + w * l.stride;
  return (b[l.x_lo] | b[l.x_hi]) & (b[l.y_lo] | b[l.y_hi]);
}

// Calls visit(i) for each body, lowest index first, of a word's bit set.
template <class Visit>
void each_bit(std::size_t w, std::uint64_t set, Visit&& visit) {
  for (; set != 0; set &= set - 1)
    visit(static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(set))));
}

// The bit of body `me` within its word, for the scans that turn it away.
std::uint64_t bit_of(std::size_t w, std::uint32_t me) {
  return me / 64 == w ? std::uint64_t{1} << (me % 64) : 0;
}

// The lowest bucket shared by a filed body and q, whose spans are known to share one.
void lowest_shared(const Index& index, std::uint32_t i, const Query& q, std::int32_t& kx,
                   std::int32_t& ky) {
  const Index::Spans& sp = index.spans[i];
  kx = std::max(q.x.lo, sp.x_lo);
  ky = std::max(q.y.lo, sp.y_lo);
}

// Calls keep(i, kx, ky) once for each body within q.r of q.c (strictly), with the lowest bucket
// it shares with the query.
template <class Keep>
void each_near(const Index& index, std::span<const Body> bodies, const Query& q, Keep&& keep) {
  if (q.empty()) return;
  if (filed_for(index, bodies)) {
    for (std::size_t w = 0; w < index.words; ++w)
      each_bit(w, sharing(index, w, q.x, q.y), [&](std::uint32_t i) {
        if (!near(bodies[i], q)) return;
        std::int32_t kx = 0, ky = 0;
        lowest_shared(index, i, q, kx, ky);
        if (!index.grouped || index.group_of[i] >= Index::ALONE) return keep(i, kx, ky);
        // A group's members share its lead's place and spans.
        for (std::uint32_t m = index.groups[index.group_of[i]].first; m != Index::UNFILED;
             m = index.next_member[m])
          keep(m, kx, ky);
      });
  } else {
    for (std::uint32_t i = 0; i < bodies.size(); ++i) {
      const Body& b = bodies[i];
      if (b.radius <= 0 || !near(b, q)) continue;
      const Index::Spans sp = spans_of(b, index.cols, index.rows);
      const std::int32_t kx = std::max(q.x.lo, sp.x_lo), ky = std::max(q.y.lo, sp.y_lo);
      if (kx <= std::min(q.x.hi, sp.x_hi) && ky <= std::min(q.y.hi, sp.y_hi)) keep(i, kx, ky);
    }
  }
}

template <class Keep>
void each_near(const Index& index, std::span<const Body> bodies, Vec2 c, std::int32_t r,
               Keep&& keep) {
  each_near(index, bodies, query_of(index, c, r), keep);
}

// On a grouped filing, calls meet(m, k, order) for what the filed body i stands for, `me`
// passed over: a lone body with k = 1, a group once with its count and its latest order
// (seq << 32 | index) while `me` stands alone, else each member on its own.
template <class Meet>
[[gnu::always_inline]] inline void each_member(const Index& index, std::span<const Body> bodies,
                                               std::uint32_t i, std::uint32_t me, bool me_alone,
                                               Meet&& meet) {
  const std::uint32_t g = index.group_of[i];
  if (g >= Index::ALONE) {
    if (i != me) meet(i, 1u, order_of(bodies[i], i));
    return;
  }
  const Index::Group& G = index.groups[g];
  if (me_alone) return meet(i, G.count, G.last);
  for (std::uint32_t m = G.first; m != Index::UNFILED; m = index.next_member[m])
    if (m != me) meet(m, 1u, order_of(bodies[m], m));
}

}  // namespace

void Index::query(std::span<const Body> bodies, Vec2 c, std::int32_t r,
                  std::vector<std::uint32_t>& out) const {
  out.clear();
  // The hits with their sort keys; a few dozen at most in a battle, so they stay on the stack.
  constexpr std::size_t ON_STACK = 64;
  Hit small[ON_STACK];
  std::vector<Hit> many;
  std::size_t count = 0;
  each_near(*this, bodies, c, r, [&](std::uint32_t i, std::int32_t kx, std::int32_t ky) {
    const Hit h = hit_of((std::uint64_t{bodies[i].seq} << 32) | i, kx, ky);
    if (count < ON_STACK) {
      small[count] = h;
    } else {
      if (count == ON_STACK) many.assign(small, small + ON_STACK);
      many.push_back(h);
    }
    ++count;
  });
  Hit* hits = count <= ON_STACK ? small : many.data();
  if (count <= ON_STACK) {
    for (std::size_t k = 1; k < count; ++k) {
      const Hit v = hits[k];
      std::size_t j = k;
      for (; j > 0 && v < hits[j - 1]; --j) hits[j] = hits[j - 1];
      hits[j] = v;
    }
  } else {
    std::sort(hits, hits + count);
  }
  out.resize(count);
  for (std::size_t k = 0; k < count; ++k) out[k] = static_cast<std::uint32_t>(hits[k].seq);
}

void Index::query_any_order(std::span<const Body> bodies, Vec2 c, std::int32_t r,
                            std::vector<std::uint32_t>& out) const {
  out.clear();
  each_near(*this, bodies, c, r,
            [&](std::uint32_t i, std::int32_t, std::int32_t) { out.push_back(i); });
}

std::int32_t normalize_to(Vec2& v, std::int32_t len) {
  const std::int32_t q = saturating_len2(v);
  if (q <= 0) return 0;
  const auto l = static_cast<std::int32_t>(fixed::isqrt(q));
  // l is at least 1. The products in 64 bits: below a saturated square each component is at
  // most l, so each quotient is at most len; past it the quotient is checked.
  v = {fixed::narrow<std::int32_t>(std::int64_t{v.x} * len / l),
       fixed::narrow<std::int32_t>(std::int64_t{v.y} * len / l)};
  return l;
}

Vec2 segment_dir(Vec2 from, Vec2 to) {
  Vec2 d = to.sub(from);
  normalize_to(d, HEADING);
  return d;
}

Vec2 direct_aim(Vec2 a, Vec2 b, std::int32_t len) {
  Vec2 v = a.sub(b);
  if (v == Vec2{}) v = {0, 1};
  normalize_to(v, len);
  return b.add(v);
}

Stepped tunnel_step(Vec2 from, Vec2 to, std::int32_t step) {
  const Vec2 d = to.sub(from);
  const std::int32_t l = std::max(1, saturating_len(d));
  const std::int32_t s = std::min(l, std::max(step, 0));
  Stepped out{from.add(scaled_step(unit_of(d, l), s)), d != Vec2{}, d};
  normalize_to(out.heading, HEADING);
  return out;
}

Slid dash_half_step(Vec2 from, Vec2 to, std::int32_t step) {
  const std::int32_t dist = saturating_len(to.sub(from));
  return {tunnel_step(from, to, step).pos, dist <= step};
}

Slid death_slide_toward(Vec2 pos, Vec2 end) {
  if (pos == end) return {pos, true};
  const std::int32_t dist = saturating_len(end.sub(pos));
  return {tunnel_step(pos, end, DEATH_SLIDE_STEP).pos, dist <= DEATH_SLIDE_STEP};
}

Slid death_slide_to(Vec2 pos, Vec2 centre, std::int32_t radius, std::uint32_t step) {
  const Vec2 d = pos.sub(centre);
  const std::int64_t q = d.len2();
  if (q <= 0) return {pos, true};
  const std::int64_t l = fixed::isqrt(q);
  if (l >= radius) return {pos, true};
  const std::int64_t m = std::min<std::int64_t>(radius, l + step);
  const Vec2 out{narrow<std::int32_t>(d.x * m / l), narrow<std::int32_t>(d.y * m / l)};
  return {centre.add(out), l + step >= radius};
}

std::optional<Pushback> start_pushback(Vec2 pos, Vec2 source, std::int32_t strength,
                                       std::int32_t max_len, std::optional<Vec2> zero_dir) {
  // Exact 64-bit arithmetic: the same answers as 32-bit products wherever those do not wrap.
  Vec2 d = pos.sub(source);
  const std::int64_t q = d.len2();
  std::int64_t l = 1;
  if (q <= 0) {
    if (!zero_dir) return std::nullopt;
    d = *zero_dir;
  } else if (q >= 4) {
    l = fixed::isqrt(q);
  }
  const std::int64_t s = std::min(strength, max_len);
  if (s <= 0) return std::nullopt;
  const Vec2 target =
      pos.add({narrow<std::int32_t>(d.x * s / l), narrow<std::int32_t>(d.y * s / l)});
  // The smallest k whose ladder 25 + 50 + ... + 25k covers s.
  std::int64_t k = std::max<std::int64_t>(0, fixed::isqrt(2 * s / LADDER_STEP) - 1);
  while (LADDER_STEP * k * (k + 1) / 2 < s) ++k;
  return Pushback{target, narrow<std::int32_t>(LADDER_STEP * k)};
}

std::uint8_t cell_bits_or_none(const Arena& arena, std::int32_t col, std::int32_t row) {
  if (col < 0 || row < 0 || col >= arena.cols || row >= arena.rows) return 0;
  return arena.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(arena.cols) +
                     static_cast<std::size_t>(col)];
}

Vec2 grid_move(Vec2 pos, Vec2 step, bool water_stop, const Arena& arena, std::int32_t cols,
               std::int32_t rows) {
  return detail::moved_on_grid(pos, step, water_stop, arena, cols, rows);
}

Vec2 eject_from_water(Vec2 pos, const Arena& arena, std::int32_t cols, std::int32_t rows) {
  if (on_grid(pos, cols, rows) && !is_water(arena, pos)) return pos;
  const std::int32_t inset = CELL / 2;
  const Vec2 q{std::clamp(pos.x, inset, mul(cols, CELL) - inset),
               std::clamp(pos.y, inset, mul(rows, CELL) - inset)};
  if (!is_water(arena, q)) return q;
  // Eleven cell points each way around q, scored by the octagonal length of the offset.
  std::optional<Vec2> best;
  std::int32_t best_score = 0;
  for (std::int32_t j = -5; j <= 5; ++j) {
    for (std::int32_t i = -5; i <= 5; ++i) {
      const Vec2 o{CELL * i + inset, CELL * j + inset};
      const Vec2 c = q.add(o);
      if (!on_grid(c, cols, rows) || is_water(arena, c)) continue;
      const std::int32_t ax = std::abs(o.x), ay = std::abs(o.y);
      const std::int32_t score = std::max(ax, ay) + std::min(ax, ay) * 53 / 128;
      if (!best || score < best_score) best = c, best_score = score;
    }
  }
  return best.value_or(q);
}

Walked move_towards_extra(Vec2 pos, Vec2 to, std::int32_t speed, bool set_dir, Contact& contact,
                          Vec2 seg, bool water_stop, const Arena& arena, std::int32_t cols,
                          std::int32_t rows, Vec2 extra) {
  Walked out;
  const Vec2 d = to.sub(pos);
  // On the spot (a standing unit's step) there is no distance, step or heading: all stay zero.
  std::int32_t s = 0;
  Vec2 step;
  // Two i32 squares sum below 2^64 unsigned; below the i32 maximum neither component passes
  // 46,340, so the sum is the saturated square.
  const std::uint64_t exact = static_cast<std::uint64_t>(std::int64_t{d.x} * d.x) +
                              static_cast<std::uint64_t>(std::int64_t{d.y} * d.y);
  if (exact != 0 && exact < static_cast<std::uint64_t>(SATURATED) && speed >= 0) {
    // Each component is at most the floor root l, so the unit's lie within +-256: its products
    // by a step of at most 250 and by 256 stay far inside 32 bits, and the unit is the heading.
    const auto l = static_cast<std::int32_t>(fixed::isqrt(static_cast<std::int64_t>(exact)));
    out.dist = l;
    s = std::min({speed, l, MAX_WALK});
    const Vec2 u{d.x * HEADING / l, d.y * HEADING / l};
    step = {u.x * s / HEADING, u.y * s / HEADING};
    if (set_dir) {
      out.heading = u;
      out.turned = true;
    }
  } else if (d != Vec2{}) {
    // One root serves the step, the heading and the caller: normalize_to(d, HEADING) would take
    // the same root of the same square, and it is at least 1 whenever d is not zero.
    const std::int32_t q = saturating_len2(d);
    out.dist = static_cast<std::int32_t>(fixed::isqrt(q));
    const std::int32_t l = std::max(1, out.dist);
    s = std::min({speed, l, MAX_WALK});
    const Vec2 u = unit_of(d, l);
    step = scaled_step(u, s);
    if (set_dir) {
      // u is d * 256 / l taken in 64 bits: the heading wherever d * 256 fits 32 bits. Beyond,
      // the checked 32-bit product faults.
      const auto fits = [](std::int32_t v) {
        return static_cast<std::uint32_t>(v) + (std::uint32_t{1} << 23) < (std::uint32_t{1} << 24);
      };
      if (fits(d.x) && fits(d.y))
        out.heading = u;
      else  // l is at least 1, so the plain quotients are the checked ones.
        out.heading = {mul(d.x, HEADING) / l, mul(d.y, HEADING) / l};
      out.turned = true;
    }
  }
  if (contact.offset != 0) {
    // Up to a right angle at +-256: a positive offset turns (s, 0) toward (0, -s).
    const std::int32_t m = std::clamp(contact.offset, -HEADING, HEADING);
    const std::int32_t c = HEADING - std::abs(m);
    step = {add(mul(step.x, c) >> 8, mul(m, step.y) >> 8),
            add(fixed::neg(mul(step.x, m)) >> 8, mul(c, step.y) >> 8)};
    normalize_to(step, s);
  }
  if (contact.count > 0) {
    out.push_count = contact.count;
    out.push = detail::mean_push(contact);
    step = step.add(out.push);
  }
  step = step.add(extra);
  out.pos = detail::moved_on_grid(pos, step, water_stop, arena, cols, rows);
  // Measured along the frozen segment direction, in exact arithmetic. A segment direction within
  // 2^30 each way, as every heading is, keeps each product below 2^62, so 64 bits are exact there.
  const auto within30 = [](std::int32_t v) {
    return static_cast<std::uint32_t>(v) + (std::uint32_t{1} << 30) <= (std::uint32_t{1} << 31);
  };
  if (within30(seg.x) && within30(seg.y)) {
    const std::int64_t left = (std::int64_t{to.x} - out.pos.x) * seg.x / HEADING +
                              (std::int64_t{to.y} - out.pos.y) * seg.y / HEADING;
    out.reached = left <= REACHED_WITHIN;
  } else {
    const i128 left = i128{i128{to.x} - out.pos.x} * seg.x / HEADING +
                      i128{i128{to.y} - out.pos.y} * seg.y / HEADING;
    out.reached = left <= REACHED_WITHIN;
  }
  return out;
}

namespace {

// Whether p lies left of the heading h from c, in exact arithmetic. Out of line, and opaque to
// the scans that call it: few bodies met ask it, and inline its wide operands would be readied for
// every scan. Clang has no noipa; its noinline alone keeps the callers' code as it is.
#if defined(__clang__)
[[gnu::noinline]]
#else
[[gnu::noinline, gnu::noipa]]
#endif
bool on_left(Vec2 p, Vec2 c, Vec2 h) {
  // The differences lie within +-2^32; with a heading within +-2^30 each way, as every heading of
  // length 256 is, each product is below 2^62 and their sum below 2^63, so 64 bits are exact.
  const auto within30 = [](std::int32_t v) {
    return static_cast<std::uint32_t>(v) + (std::uint32_t{1} << 30) <= (std::uint32_t{1} << 31);
  };
  if (within30(h.x) && within30(h.y))
    return (std::int64_t{p.x} - c.x) * h.y + (std::int64_t{c.y} - p.y) * h.x < 0;
  return i128{i128{p.x} - c.x} * h.y + i128{i128{c.y} - p.y} * h.x < 0;
}

// The avoidance scan's hits, taken in any order: in the query order the last moving body gives the
// vote and the last static one the side, so each kind keeps only its latest hit by that order,
// and nothing is stored or sorted.
class Avoider {
 public:
  Avoider(std::span<const Body> bodies, std::uint32_t me, const std::optional<Vec2>& waypoint,
          bool charging)
      : bodies_(bodies),
        self_(body_at(bodies, me)),
        me_(me),
        waypoint_(waypoint),
        charging_(charging) {}

  Query query(const Index& index) const {
    return query_of(index, self_.pos.add(self_.heading), std::min(self_.radius, 500));
  }

  // Body i, with `at()` its lowest bucket shared with the query, asked only of a body that
  // counts: most walkers met head the same way. Kept inline: a call for every body met costs
  // more than the test it makes of most.
  // It stands for bodies alike of which `order()` (seq << 32 | index) is the latest.
  template <class At, class Order>
  [[gnu::always_inline]] void take(std::uint32_t i, At&& at, Order&& order) {
    const Body& s = bodies_[i];
    if (i == me_ || s.flying != self_.flying || !s.collidable) return;
    const auto hit = [&]() __attribute__((always_inline)) {
      const auto [kx, ky] = at();
      return hit_of(order(), kx, ky);
    };
    // Which side of my heading it lies on, in exact arithmetic.
    const auto left = [&] { return on_left(s.pos, self_.pos, self_.heading); };
    if (s.troop && !s.avoid_static) {
      const std::int32_t f = s.heading_counts ? add(mul(s.heading.x, self_.heading.x),
                                                    mul(s.heading.y, self_.heading.y))
                                              : 0;
      if (f > 0 || (charging_ && self_.mass > s.mass)) return;
      const Hit h = hit();
      if (moving_++ == 0 || last_moving_ < h) {
        last_moving_ = h;
        vote_ = s.offset != 0 ? s.offset > 0 : left();
      }
    } else {
      take_static(s, hit());
    }
  }

  // Turns the contact's offset; answers whether the waypoint lies inside a static obstacle met.
  bool finish(Contact& contact) const {
    if (moving_ == 0 && statics_ == 0) return drop_;
    const bool side = statics_ > 0 ? static_side_ : vote_;
    if (contact.offset == 0) {
      contact.offset = side ? MAX_OFFSET : -MAX_OFFSET;
    } else if (statics_ > 0) {
      const std::int64_t nudged =
          std::int64_t{contact.offset} + (side ? OFFSET_NUDGE : -OFFSET_NUDGE);
      contact.offset =
          static_cast<std::int32_t>(std::clamp<std::int64_t>(nudged, -MAX_OFFSET, MAX_OFFSET));
    }
    return drop_;
  }

 private:
  // A static obstacle met, at h in the query order: out of line, as few scans meet one, and its
  // tests inline would crowd the registers of the walkers' loop.
  [[gnu::noinline]] void take_static(const Body& s, Hit h) {
    if (waypoint_ && saturating_len2(waypoint_->sub(s.pos)) < std::int64_t{s.radius} * s.radius)
      drop_ = true;
    if (statics_++ == 0 || last_static_ < h) {
      last_static_ = h;
      static_side_ = on_left(s.pos, self_.pos, self_.heading);
    }
  }

  std::span<const Body> bodies_;
  const Body& self_;
  std::uint32_t me_;
  // The caller's, which outlives the scan: copied, it would cost every walker for the few that
  // meet a static body.
  const std::optional<Vec2>& waypoint_;
  bool charging_;
  std::int32_t moving_ = 0, statics_ = 0;
  bool vote_ = false, static_side_ = false, drop_ = false;
  Hit last_moving_{}, last_static_{};
};

// The separation scan's hits: the pushes add up the same in any order, so each is taken as the
// index meets it.
class Separator {
 public:
  Separator(std::span<const Body> bodies, std::uint32_t me, Contact& acc, bool ignore_friends,
            bool ignore_enemies)
      : bodies_(bodies),
        self_(body_at(bodies, me)),
        acc_(acc),
        ignore_((ignore_friends ? 2 : 0) | (ignore_enemies ? 1 : 0)),
        r_(self_.radius),
        r_static_(std::min(r_, 500)),
        room_(r_ >= 0 && r_ <= SAT_COMPONENT - SEPARATION_MARGIN
                  ? SAT_COMPONENT - SEPARATION_MARGIN - r_
                  : -1) {}

  // A body of radius 0, or one that does not collide, separates from nothing.
  bool idle() const { return r_ == 0 || !self_.collidable; }
  Query query(const Index& index) const {
    return query_of(index, self_.pos, add(r_, SEPARATION_MARGIN));
  }

  // Body i, never this one (each caller turns it away first), standing for k bodies alike: each
  // pushes the same, so the k pushes are one product, which passes the i32 range exactly when
  // one of the k sums would. Flattened, as the compiler would otherwise call out for the root
  // that most pushes take.
  template <bool Many = false>
  [[gnu::flatten]] void take(std::uint32_t i, std::uint32_t k = 1) {
    const Body& s = bodies_[i];
    if (turned_away(s)) return;
    const std::int32_t reach = add(s.troop ? r_ : r_static_, s.radius);
    const Vec2 d = self_.pos.sub(s.pos);
    // A component past the reach puts the square past reach^2, so the square alone decides, but
    // for a negative reach, which meets nothing. Two i32 squares sum below 2^64 unsigned.
    if (reach < 0) return;
    const auto q = static_cast<std::uint64_t>(std::int64_t{d.x} * d.x) +
                   static_cast<std::uint64_t>(std::int64_t{d.y} * d.y);
    if (std::max<std::uint64_t>(q, 1) > static_cast<std::uint64_t>(std::int64_t{reach} * reach))
      return;
    push<Many>(s, d, q, reach, k);
  }

  // Whether every body the filing holds is met by `meet`: none so wide that its reach with this
  // one's query passes +-46,340.
  bool squared(const Index& index) const { return index.widest <= room_; }

  // Body i of a `squared` filing, never this one, met by this body's query: near() and take in
  // one. A push's reach lies inside the query's, so where near() lets a body by the reach alone
  // decides, and it is tested first, as most bodies met fail it. Within the squares' range no sum
  // or offset tested passes the i32 range once the body is within its reach.
  [[gnu::always_inline]] void meet(std::uint32_t i) {
    const Body& s = bodies_[i];
    // near()'s offsets, which fault where it would.
    const std::int32_t ox = sub(s.pos.x, self_.pos.x), oy = sub(s.pos.y, self_.pos.y);
    const std::int32_t reach = (s.troop ? r_ : r_static_) + s.radius;
    const auto sq = static_cast<std::uint64_t>(std::int64_t{ox} * ox) +
                    static_cast<std::uint64_t>(std::int64_t{oy} * oy);
    if (sq > static_cast<std::uint64_t>(reach * reach) || turned_away_fast(s)) return;
    push<false, true>(s, Vec2{-ox, -oy}, sq, reach, 1);
  }

 private:
  // A body this one does not separate from, whatever the distance.
  [[gnu::always_inline]] bool turned_away(const Body& s) const {
    // Either kind ignored is rare: one test passes the usual body on.
    if (ignore_ != 0 && ((ignore_ >> (s.team == self_.team ? 1 : 0)) & 1) != 0) return true;
    return s.flying != self_.flying || !s.collidable || !s.alive;
  }

  // turned_away, with the alive and collidable flags, side by side, read and tested as one
  // 16-bit word (a true flag is the byte 1).
  [[gnu::always_inline]] bool turned_away_fast(const Body& s) const {
    static_assert(offsetof(Body, collidable) == offsetof(Body, alive) + 1);
    if (ignore_ != 0 && ((ignore_ >> (s.team == self_.team ? 1 : 0)) & 1) != 0) return true;
    std::uint16_t both;
    std::memcpy(&both, reinterpret_cast<const char*>(&s) + offsetof(Body, alive), sizeof both);
    return s.flying != self_.flying || both != 0x0101;
  }

  // The push out of s, d = self - s, q = |d|^2, within a reach of at least 0. `Squared`: the
  // reach is within +-46,340, so each component of d is, and its product by a push of at most 300
  // fits 32 bits.
  template <bool Many, bool Squared = false>
  [[gnu::always_inline]] void push(const Body& s, Vec2 d, std::uint64_t q, std::int32_t reach,
                                   std::uint32_t k) {
    if (q == 0) d.y = self_.team == 0 ? -1 : 1;  // coincident units part Blue down, Red up
    // The floor root of q, at least 1: q is at most reach^2, below 2^62.
    const auto l =
        static_cast<std::int32_t>(q < 4 ? 1 : fixed::isqrt_from4(static_cast<std::int64_t>(q)));
    // In a squared meet this body's radius is at least 1 and a filed body's above 0 (the filing
    // keeps no other, and its radii stand while it is used): the reach is at least 2 and l at
    // most the reach, so the overlap is never below 0.
    const std::int32_t overlap =
        Squared ? std::min(reach - l, MAX_PUSH) : std::clamp(reach - l, 0, MAX_PUSH);
    // The divisor and l are at least 1, so the plain quotients are the checked ones.
    const std::int32_t m = self_.mass < 2 ? 1 : self_.mass;
    const std::int32_t push = std::min(mul(overlap, s.mass) / m, MAX_PUSH - 1) + 1;
    const Vec2 one = Squared ? Vec2{d.x * push / l, d.y * push / l}
                             : Vec2{mul(d.x, push) / l, mul(d.y, push) / l};
    if (!Many) {
      acc_.push = acc_.push.add(one);
      acc_.count = add(acc_.count, 1);
      return;
    }
    acc_.push = {narrow<std::int32_t>(std::int64_t{acc_.push.x} + std::int64_t{one.x} * k),
                 narrow<std::int32_t>(std::int64_t{acc_.push.y} + std::int64_t{one.y} * k)};
    acc_.count = narrow<std::int32_t>(std::int64_t{acc_.count} + k);
  }

  std::span<const Body> bodies_;
  const Body& self_;
  Contact& acc_;
  // The kinds of body ignored, one bit each: 1 the enemies, 2 the friends.
  std::uint32_t ignore_;
  std::int32_t r_;
  std::int32_t r_static_;  // the reach toward a body not a walking troop
  // The largest radius of a body whose reach with the query's stays within +-46,340; -1 for a
  // radius of its own past that range (or below 0).
  std::int32_t room_;
};

// The separation over a grouped filing: out of line, as few boards have a group.
[[gnu::noinline]] void separation_grouped(const Index& index, std::span<const Body> bodies,
                                          std::uint32_t me, Separator& sep, const Query& q) {
  const bool alone = index.group_of[me] >= Index::ALONE;
  for (std::size_t w = 0; w < index.words; ++w)
    each_bit(w, sharing(index, w, q.x, q.y), [&](std::uint32_t i) {
      if (!near(bodies[i], q)) return;
      each_member(index, bodies, i, me, alone,
                  [&](std::uint32_t m, std::uint32_t k, std::uint64_t) { sep.take<true>(m, k); });
    });
}

// The scans of a walking step over a grouped filing, each body met offered to the queries it
// shares a bucket with: out of line, so that the plain filing's scans stay as they are.
[[gnu::noinline]] bool grouped_scans(const Index& index, std::span<const Body> bodies,
                                     std::uint32_t me, Contact& contact, const WalkScans& w) {
  Avoider a(bodies, me, w.waypoint, w.charging);
  Separator sep(bodies, me, contact, w.ignore_friends, w.ignore_enemies);
  const bool separate = w.separate && !sep.idle();
  const Query qa = w.avoid ? a.query(index) : Query{};
  const Query qs = separate ? sep.query(index) : Query{};
  const bool alone = index.group_of[me] >= Index::ALONE;
  for (std::size_t k = 0; k < index.words; ++k) {
    const std::uint64_t for_a = qa.empty() ? 0 : sharing(index, k, qa.x, qa.y);
    const std::uint64_t for_s = qs.empty() ? 0 : sharing(index, k, qs.x, qs.y);
    each_bit(k, for_a | for_s, [&](std::uint32_t i) {
      const std::uint64_t bit = std::uint64_t{1} << (i % 64);
      const bool to_a = (for_a & bit) != 0 && near(bodies[i], qa);
      const bool to_s = (for_s & bit) != 0 && near(bodies[i], qs);
      if (!to_a && !to_s) return;
      std::int32_t kx = 0, ky = 0;
      if (to_a) lowest_shared(index, i, qa, kx, ky);
      each_member(index, bodies, i, me, alone,
                  [&](std::uint32_t m, std::uint32_t n, std::uint64_t order) {
                    if (to_a) a.take(m, [&] { return std::pair{kx, ky}; }, [&] { return order; });
                    if (to_s) sep.take<true>(m, n);
                  });
    });
  }
  return w.avoid ? a.finish(contact) : false;
}

}  // namespace

bool avoidance_scan(const Index& index, std::span<const Body> bodies, std::uint32_t me,
                    Contact& contact, std::optional<Vec2> waypoint, bool charging) {
  Avoider a(bodies, me, waypoint, charging);
  each_near(index, bodies, a.query(index), [&](std::uint32_t i, std::int32_t kx, std::int32_t ky) {
    a.take(i, [&] { return std::pair{kx, ky}; }, [&] { return order_of(bodies[i], i); });
  });
  return a.finish(contact);
}

namespace {

// The separation scan the plain way, each body met tested by near() and then take: over an
// unfiled index, a grouped filing, and a filing too wide for `meet`. Out of line, as few scans
// take it.
// Its own separator built anew, so that the caller's stays in registers.
[[gnu::noinline]] void separation_by_near(const Index& index, std::span<const Body> bodies,
                                          std::uint32_t me, Contact& acc, bool ignore_friends,
                                          bool ignore_enemies, const Query& q) {
  Separator sep(bodies, me, acc, ignore_friends, ignore_enemies);
  if (!filed_for(index, bodies)) {
    each_near(index, bodies, q, [&](std::uint32_t i, std::int32_t, std::int32_t) {
      if (i != me) sep.take(i);
    });
    return;
  }
  if (index.grouped) return separation_grouped(index, bodies, me, sep, q);
  // The body itself is passed over before the tests: it would push nothing.
  for (std::size_t w = 0; w < index.words; ++w)
    each_bit(w, sharing(index, w, q.x, q.y) & ~bit_of(w, me), [&](std::uint32_t i) {
      if (near(bodies[i], q)) sep.take(i);
    });
}

}  // namespace

// Flattened, so that meet keeps its push and root inline.
[[gnu::flatten]] void separation_scan_with(const Index& index, std::span<const Body> bodies,
                                           std::uint32_t me, Contact& acc, bool ignore_friends,
                                           bool ignore_enemies) {
  Separator sep(bodies, me, acc, ignore_friends, ignore_enemies);
  if (sep.idle()) return;
  const Query q = sep.query(index);
  if (q.empty()) return;
  if (!filed_for(index, bodies) || index.grouped || !sep.squared(index))
    return separation_by_near(index, bodies, me, acc, ignore_friends, ignore_enemies, q);
  const Lines lines = lines_of(index, q);
  for (std::size_t w = 0; w < index.words; ++w)
    each_bit(w, shared(index, lines, q, w) & ~bit_of(w, me), [&](std::uint32_t i) { sep.meet(i); });
}

namespace {

// The two scans of a walking step one after the other, the separation unless it is idle: for
// the few steps the shared pass does not take. Out of line, with scans of its own, so that the
// shared pass keeps its own in registers.
[[gnu::noinline]] bool scans_apart(const Index& index, std::span<const Body> bodies,
                                   std::uint32_t me, Contact& contact, const WalkScans& w) {
  Avoider a(bodies, me, w.waypoint, w.charging);
  Separator sep(bodies, me, contact, w.ignore_friends, w.ignore_enemies);
  each_near(index, bodies, a.query(index), [&](std::uint32_t i, std::int32_t kx, std::int32_t ky) {
    a.take(i, [&] { return std::pair{kx, ky}; }, [&] { return order_of(bodies[i], i); });
  });
  if (!sep.idle())
    each_near(index, bodies, sep.query(index), [&](std::uint32_t i, std::int32_t, std::int32_t) {
      if (i != me) sep.take(i);
    });
  return a.finish(contact);
}

// Both scans of a walking step, as walk_scans runs them: built in place, without the optional
// wrappers the general case needs, since nearly every step asks for both.
[[gnu::always_inline]] inline bool both_scans(const Index& index, std::span<const Body> bodies,
                                              std::uint32_t me, Contact& contact,
                                              const WalkScans& w) {
  Avoider a(bodies, me, w.waypoint, w.charging);
  const Query qa = a.query(index);
  Separator sep(bodies, me, contact, w.ignore_friends, w.ignore_enemies);
  if (sep.idle()) return scans_apart(index, bodies, me, contact, w);
  const Query qs = sep.query(index);
  // A filing too wide for meet is met the plain way, as few are.
  if (qa.empty() || qs.empty() || !filed_for(index, bodies) || !sep.squared(index))
    return scans_apart(index, bodies, me, contact, w);
  // One walk over the bodies sharing a bucket with either query; each is offered to those it
  // shares one with. Both scans turn their own body away. The two circles often cover the same
  // buckets (the spans compared as whole words, both ends at once).
  const auto word = [](Span v) { return std::bit_cast<std::uint64_t>(v); };
  const bool same = ((word(qa.x) ^ word(qs.x)) | (word(qa.y) ^ word(qs.y))) == 0;
  // Inlined at both of its calls, or each body met would take a call (the attribute in its GNU
  // spelling: in the standard one it would name the lambda's type).
  const auto offer = [&](std::uint32_t i, bool to_a, bool to_s) __attribute__((always_inline)) {
    const Body& b = bodies[i];
    // The filing is squared: the avoidance's radius, at most this body's, and a filed one's
    // reach within +-46,340.
    if (to_a && near_within(b, qa)) {
      a.take(
          i,
          [&] {
            std::int32_t kx = 0, ky = 0;
            lowest_shared(index, i, qa, kx, ky);
            return std::pair{kx, ky};
          },
          [&] { return order_of(b, i); });
    }
    // Over a squared filing meet stands for near() and take, as in the scan alone.
    if (to_s) sep.meet(i);
  };
  const Lines la = lines_of(index, qa);
  for (std::size_t w = 0; w < index.words; ++w) {
    const std::uint64_t for_a = shared(index, la, qa, w);
    // Over the same buckets every body met is offered to both, with no bit to test.
    if (same) {
      each_bit(w, for_a & ~bit_of(w, me), [&](std::uint32_t i) { offer(i, true, true); });
      continue;
    }
    const std::uint64_t for_s = sharing(index, w, qs.x, qs.y);
    each_bit(w, (for_a | for_s) & ~bit_of(w, me), [&](std::uint32_t i) {
      const std::uint64_t bit = std::uint64_t{1} << (i % 64);
      offer(i, (for_a & bit) != 0, (for_s & bit) != 0);
    });
  }
  return a.finish(contact);
}

}  // namespace

[[gnu::flatten]] bool walk_scans(const Index& index, std::span<const Body> bodies, std::uint32_t me,
                                 Contact& contact, const WalkScans& w) {
  if (index.grouped && filed_for(index, bodies))
    return grouped_scans(index, bodies, me, contact, w);
  // Separation alone, a standing unit's, first: it needs none of the avoidance's setting up.
  if (!w.avoid) {
    if (w.separate)
      separation_scan_with(index, bodies, me, contact, w.ignore_friends, w.ignore_enemies);
    return false;
  }
  if (w.separate) return both_scans(index, bodies, me, contact, w);
  {  // avoidance alone
    Avoider a(bodies, me, w.waypoint, w.charging);
    each_near(
        index, bodies, a.query(index), [&](std::uint32_t i, std::int32_t kx, std::int32_t ky) {
          a.take(i, [&] { return std::pair{kx, ky}; }, [&] { return order_of(bodies[i], i); });
        });
    return a.finish(contact);
  }
}

namespace {

// Alike in everything a separation scan reads of a body it meets.
bool scan_alike(const Body& a, const Body& b) {
  return a.pos == b.pos && a.radius == b.radius && a.mass == b.mass && a.team == b.team &&
         a.flying == b.flying && a.collidable == b.collidable && a.alive == b.alive &&
         a.troop == b.troop;
}

Index::Spans filed_spans(const Body& b, std::int32_t cols, std::int32_t rows) {
  return b.radius > 0 ? spans_of(b, cols, rows) : Index::Spans{};
}

bool same_spans(const Index::Spans& a, const Index::Spans& b) {
  return a.x_lo == b.x_lo && a.x_hi == b.x_hi && a.y_lo == b.y_lo && a.y_hi == b.y_hi;
}

void stamp(Index& index, const Index::Spans& sp, std::uint64_t now) {
  const auto cols = static_cast<std::size_t>(index.cols);
  for (std::int32_t y = sp.y_lo; y <= sp.y_hi; ++y)
    for (std::int32_t x = sp.x_lo; x <= sp.x_hi; ++x)
      index.stamps[static_cast<std::size_t>(y) * cols + static_cast<std::size_t>(x)] = now;
  index.last_stamp = now;
}

// No body filed under the query's buckets has changed since `at`; out of line, as most boards
// that recall have changed nowhere.
[[gnu::noinline]] bool quiet_buckets(const Index& index, const Query& q, std::uint64_t at) {
  if (q.empty()) return true;
  const auto cols = static_cast<std::size_t>(index.cols);
  for (std::int32_t y = q.y.lo; y <= q.y.hi; ++y)
    for (std::int32_t x = q.x.lo; x <= q.x.hi; ++x)
      if (index.stamps[static_cast<std::size_t>(y) * cols + static_cast<std::size_t>(x)] > at)
        return false;
  return true;
}

// No body filed under the buckets of a separation query of body b has changed since `at`: the
// query's buckets are worked out only where some stamp is later.
bool quiet(const Index& index, const Body& b, std::uint64_t at) {
  return at >= index.last_stamp ||
         quiet_buckets(index, query_of(index, b.pos, add(b.radius, SEPARATION_MARGIN)), at);
}

}  // namespace

void Index::compare(std::span<const Body> bodies, bool plain) {
  // Recalling pays after a pass of a crowd in which at most a third of the units stepped moved:
  // on a small board the notes and the comparing cost about what the scans would.
  const bool recall = !plain && steps >= RECALL_CROWD && std::uint64_t{changes} * 3 <= steps &&
                      filed_bodies == bodies.size() && cols > 0 && rows > 0;
  const bool whole = seen_whole;
  steps = changes = 0;
  recalling = false;
  seen_whole = false;
  unchanged = false;
  if (!recall) return;
  recalling = true;
  const std::size_t cells = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
  if (recalls.size() < bodies.size()) recalls.resize(bodies.size());
  // Without the board the last pass left, no recall can be trusted.
  if (stamps.size() != cells || !whole) {
    stamps.assign(cells, 0);
    for (Recall& r : recalls) r.kept = false;
    return;
  }
  const std::uint64_t now = ++clock;
  const Body none{};
  const std::size_t n = std::max(bodies.size(), seen.size());
  // Most boards that recall are as the last pass left them, to the byte.
  if (seen.size() == bodies.size() && !seen.empty() &&
      std::memcmp(seen.data(), bodies.data(), n * sizeof(Body)) == 0) {
    unchanged = true;
    return;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const Body& a = k < seen.size() ? seen[k] : none;
    const Body& b = k < bodies.size() ? bodies[k] : none;
    if (same_bytes(a, b)) continue;
    const Spans sa = filed_spans(a, cols, rows), sb = filed_spans(b, cols, rows);
    if (scan_alike(a, b) && same_spans(sa, sb)) continue;
    ++changes;
    stamp(*this, sa, now);
    stamp(*this, sb, now);
  }
}

void Index::changed(std::span<const Body> bodies, std::uint32_t i, const Body& before) {
  unchanged = false;
  const Body& b = bodies[i];
  if (scan_alike(before, b)) return;
  // A body the filing left out is met by no scan, and so changes none.
  if (filed_bodies == bodies.size() && i < spans.size()) {
    if (b.radius > 0) stamp(*this, spans[i], ++clock);
  } else {
    for (Recall& r : recalls) r.kept = false;
  }
}

void Index::keep(std::span<const Body> bodies) {
  if (!recalling) return;
  // Every change to a body within the pass is noted: with none, seen is this board already.
  if (!unchanged) seen.assign(bodies.begin(), bodies.end());
  seen_whole = true;
}

namespace {

// The scan of `me` run, and its answer kept.
[[gnu::noinline]] void scan_and_recall(Index& index, std::span<const Body> bodies, std::uint32_t me,
                                       Contact& contact, const WalkScans& w, std::uint8_t ignore) {
  Index::Recall& r = index.recalls[me];
  const Body& self = bodies[me];
  r.kept = false;
  separation_scan_with(index, bodies, me, contact, w.ignore_friends, w.ignore_enemies);
  r.flying = self.flying;
  r.collidable = self.collidable;
  r.team = self.team;
  r.ignore = ignore;
  r.pos = self.pos;
  r.radius = self.radius;
  r.mass = self.mass;
  r.push = contact.push;
  r.count = contact.count;
  r.at = index.clock;
  r.kept = true;
}

}  // namespace

bool walk_scans_recalling(Index& index, std::span<const Body> bodies, std::uint32_t me,
                          Contact& contact, const WalkScans& w) {
  // A recall holds the answer of a scan begun from no push.
  if (w.avoid || !w.separate || index.filed_bodies != bodies.size() || me >= index.recalls.size() ||
      contact.count != 0 || contact.push != Vec2{})
    return walk_scans(index, bodies, me, contact, w);
  const Body& self = bodies[me];
  const auto ignore =
      static_cast<std::uint8_t>((w.ignore_friends ? 2 : 0) | (w.ignore_enemies ? 1 : 0));
  const Index::Recall& r = index.recalls[me];
  if (r.kept && r.pos == self.pos && r.radius == self.radius && r.mass == self.mass &&
      r.team == self.team && r.flying == self.flying && r.collidable == self.collidable &&
      r.ignore == ignore) {
    const bool idle = self.radius == 0 || !self.collidable;
    if (idle || quiet(index, self, r.at)) {
      contact.push = r.push;
      contact.count = r.count;
      return false;
    }
  }
  scan_and_recall(index, bodies, me, contact, w, ignore);
  return false;
}

void Index::refile_one(std::span<const Body> bodies, std::uint32_t i, const Body& before) {
  require(i < spans.size() && filed_bodies == bodies.size() && (!grouped || group_of[i] >= ALONE),
          "a body made over that the filing does not hold alone");
  mark(*this, i, false);
  const Body& b = bodies[i];
  if (b.radius > 0) {
    const std::size_t lines = static_cast<std::size_t>(cols + rows);
    std::uint64_t* const across = bits.data() + (i / 64) * lines;
    file_body(b, i, spans.data(), across, across + cols, cols, rows, widest);
    words = std::max(words, std::size_t{i} / 64 + 1);
  } else {
    spans[i] = Spans{};
  }
  if (!recalling) return;
  unchanged = false;
  const Spans sa = filed_spans(before, cols, rows), sb = filed_spans(b, cols, rows);
  if (scan_alike(before, b) && same_spans(sa, sb)) return;
  const std::uint64_t now = ++clock;
  stamp(*this, sa, now);
  stamp(*this, sb, now);
}

void Index::refile(std::span<const Body> bodies, std::span<const std::uint32_t> slots,
                   std::size_t from, std::span<const std::uint32_t> moved, bool radii) {
  const std::size_t n = bodies.size();
  const std::size_t lines =
      static_cast<std::size_t>(std::max(cols, 0)) + static_cast<std::size_t>(std::max(rows, 0));
  const std::size_t all_words = (n + 63) / 64;
  // A body moved costs about twice what it costs filed with the rest: past a third of the board
  // the whole filing is the cheaper.
  if (grouped || kept_bodies != n || kept_cols != cols || kept_rows != rows || n == 0 ||
      spans.size() != n || bits.size() != lines * all_words || 3 * moved.size() > n)
    return file(bodies, slots, from);
  std::uint64_t* const column = bits.data();
  const auto row_start = static_cast<std::size_t>(cols);
  Spans* const spans_out = spans.data();
  const Body* const body = bodies.data();
  const std::int32_t grid_cols = cols, grid_rows = rows;
  std::int32_t widest_moved = 0;
  for (const std::uint32_t i : moved) {
    require(i < n, "a moved body outside the board");
    // Its bit stands only where its last filing set it: spans of a body the filing left out
    // clear nothing.
    mark(*this, i, false);
    if (body[i].radius <= 0) continue;
    std::uint64_t* const across = column + (i / 64) * lines;
    file_body(body[i], i, spans_out, across, across + row_start, grid_cols, grid_rows,
              widest_moved);
  }
  words = all_words;
  trim(*this, lines);
  if (!radii) {
    std::int32_t w = 0;
    for (const Body& b : bodies) w |= b.radius > 0 ? b.radius : 0;
    widest = w;
  }
  filed_bodies = n;
}

}  // namespace skirmosim::move16402

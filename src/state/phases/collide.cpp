#include "state/phases/collide.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "state/battle_state.hpp"

namespace skirmosim::collide {

namespace {

using state::BattleState;
using state::PushModel;

bool dry(const Arena& a, Vec2 p) { return (a.touching_bits(p) & a.bit_water) == 0; }

bool on_arena(const Arena& a, Vec2 p) {
  return p.x >= 0 && p.y >= 0 && p.x <= a.width && p.y <= a.height;
}

// The share of the overlap that moves i: the other's weight over the pair's total.
std::pair<std::int64_t, std::int64_t> weights(const BattleState& s, std::uint32_t i,
                                              std::uint32_t j) {
  const Entities& e = s.ents;
  switch (static_cast<PushModel>(s.config.push_model)) {
    case PushModel::MassWeighted:
      if (e.mass[i] && e.mass[j]) {
        const std::int64_t total = fixed::add<std::int64_t>(*e.mass[i], *e.mass[j]);
        if (total >= 1) return {*e.mass[j], total};
      }
      break;
    case PushModel::SpeedWeighted: {
      const std::int64_t total = fixed::add<std::int64_t>(e.speed[i], e.speed[j]);
      if (total >= 1) return {e.speed[j], total};
      break;
    }
    case PushModel::EqualSplit:
      break;
  }
  return {1, 2};
}

// weights of i from j and of j from i at once: the two shares and the pair's total.
std::array<std::int64_t, 3> pair_weights(const BattleState& s, std::uint32_t i, std::uint32_t j) {
  const Entities& e = s.ents;
  switch (static_cast<PushModel>(s.config.push_model)) {
    case PushModel::MassWeighted:
      if (e.mass[i] && e.mass[j]) {
        const std::int64_t total = fixed::add<std::int64_t>(*e.mass[i], *e.mass[j]);
        if (total >= 1) return {*e.mass[j], *e.mass[i], total};
      }
      break;
    case PushModel::SpeedWeighted: {
      const std::int64_t total = fixed::add<std::int64_t>(e.speed[i], e.speed[j]);
      if (total >= 1) return {e.speed[j], e.speed[i], total};
      break;
    }
    case PushModel::EqualSplit:
      break;
  }
  return {1, 1, 2};
}

// Inline for the separation, which asks it of every body near every unit.
inline bool mobile(const Entities& e, std::uint32_t i) {
  return e.alive[i] && e.kind[i] == EntityKind::Troop && !e.tunnel_dest[i] && !e.attached(i);
}

// Whether i and j are two mobile units of one layer whose discs overlap: touching edges do not
// push.
inline bool pushes(const Entities& e, std::uint32_t i, std::uint32_t j) {
  if (j == i || e.flying[j] != e.flying[i] || !mobile(e, j)) return false;
  const std::int64_t r = fixed::add<std::int64_t>(e.radius[i], e.radius[j]);
  return e.pos[i].dist2(e.pos[j]) < fixed::mul(r, r);
}

// Each slot's layer for the separation: 0 when it is no mobile unit, else 1 on the ground and 2
// in the air. Asked of every body near every unit, it is worked out once an iteration.
void file_layers(BattleState& s) {
  const Entities& e = s.ents;
  std::vector<std::uint8_t>& layer = s.scratch.contact_layer;
  layer.assign(e.len(), 0);
  for (const std::uint32_t i : e.live_indices())
    if (mobile(e, i)) layer[i] = e.flying[i] ? 2 : 1;
}

// The units that push mobile unit i, in ascending slot order, into `out`: the hash's answer
// within i's radius and the largest radius of all, judged one by one.
void pushers(const BattleState& s, std::uint32_t i, std::vector<std::uint32_t>& out) {
  const Entities& e = s.ents;
  const SpatialHash& h = s.spatial;
  const Vec2 at = e.pos[i];
  h.neighbours_within(e.pos, at.x, at.y, fixed::add(e.radius[i], h.max_radius), out);
  std::erase_if(out, [&](std::uint32_t j) { return !pushes(e, i, j); });
}

// i's push from j of share w / total, added to i's sum: r is their radii's sum, d is
// pos(i) - pos(j), d2 its square, len its root.
void add_share(const Entities& e, std::uint32_t i, std::uint32_t j, std::int64_t r, Vec2 d,
               std::int64_t d2, std::int64_t len, std::int64_t w, std::int64_t total,
               std::vector<Vec2>& push) {
  if (d2 > 0) {
    const std::int64_t f = fixed::mul(r - len, w) / total;
    push[i] = push[i].add({fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(d.x, f) / len),
                           fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(d.y, f) / len)});
    return;
  }
  const auto f = fixed::narrow<std::int32_t>(fixed::mul(r, w) / total);
  const bool blue = e.team[i] == Team::Blue;
  if (e.team[i] == e.team[j]) {
    const bool later = e.team_seq[i] >= e.team_seq[j];
    push[i].x = fixed::add(push[i].x, (later == blue) ? f : -f);
  } else {
    push[i].y = fixed::add(push[i].y, blue ? -f : f);
  }
}

void push_from(const BattleState& s, std::uint32_t i, std::uint32_t j, Vec2 d, std::int64_t d2,
               std::int64_t len, std::vector<Vec2>& push) {
  const Entities& e = s.ents;
  const std::int64_t r = fixed::add<std::int64_t>(e.radius[i], e.radius[j]);
  const auto [w, total] = weights(s, i, j);
  add_share(e, i, j, r, d, d2, len, w, total, push);
}

// The root push_from divides by: 1 below 4.
std::int64_t root_of(std::int64_t d2) { return d2 < 4 ? 1 : fixed::isqrt(d2); }

// Whether row `row` of the arena holds a water cell, asked once a contact step; a row reaching
// past the cells counts as wet, so that the plain test meets the fault.
bool wet_row(BattleState& s, std::int32_t row) {
  const Arena& a = s.arena();
  std::vector<std::uint8_t>& wet = s.scratch.contact_wet_rows;
  std::uint8_t& known = wet[static_cast<std::size_t>(row)];
  if (known == 0) {
    const auto cols = static_cast<std::size_t>(std::max(a.cols, 0));
    const std::size_t from = static_cast<std::size_t>(row) * cols;
    bool any = from + cols > a.cells.size();
    for (std::size_t k = 0; !any && k < cols; ++k) any = (a.cells[from + k] & a.bit_water) != 0;
    known = any ? 2 : 1;
  }
  return known == 2;
}

// dry_step, taking q at once when it stands on the arena and every row it touches is dry: the
// cells it touches then hold no water whatever their columns.
Vec2 dry_step_by_rows(BattleState& s, Vec2 p, Vec2 q) {
  const Arena& a = s.arena();
  if (q.x >= 0 && q.y >= 0 && q.x <= a.width && q.y <= a.height && a.cell > 0 && a.rows > 0 &&
      a.cols > 0 && s.scratch.contact_wet_rows.size() == static_cast<std::size_t>(a.rows)) {
    const std::int32_t hi = q.y / a.cell;
    const std::int32_t lo = q.y % a.cell == 0 ? hi - 1 : hi;
    const std::int32_t top = a.rows - 1;
    const std::int32_t r0 = std::clamp(lo, 0, top), r1 = std::clamp(hi, 0, top);
    bool wet = false;
    for (std::int32_t row = r0; !wet && row <= r1; ++row) wet = wet_row(s, row);
    if (!wet) return q;
  }
  return dry_step(a, p, q);
}

// True when some unit moved.
bool apply_pushes(BattleState& s) {
  Entities& e = s.ents;
  const std::uint8_t* const layer = s.scratch.contact_layer.data();
  const std::vector<Vec2>& push = s.scratch.contact_push;
  const bool cut = !s.scratch.cuts_off;
  bool moved = false;
  for (const std::uint32_t i : e.live_indices()) {
    if (layer[i] == 0 || push[i] == Vec2{}) continue;
    const Vec2 p = e.pos[i];
    const Vec2 q = clamp_to(s.arena(), p.add(push[i]));
    if (e.flying[i])
      e.pos[i] = q;
    else
      e.pos[i] = cut ? dry_step_by_rows(s, p, q) : dry_step(s.arena(), p, q);
    moved = moved || e.pos[i] != p;
  }
  return moved;
}

bool separation_plain(BattleState& s) {
  Entities& e = s.ents;
  s.spatial.rebuild(e);
  file_layers(s);
  std::vector<Vec2>& push = s.scratch.contact_push;
  push.assign(e.len(), Vec2{});
  const std::uint8_t* const layer = s.scratch.contact_layer.data();
  for (const std::uint32_t i : e.live_indices()) {
    if (layer[i] == 0) continue;
    pushers(s, i, s.scratch.near);
    for (const std::uint32_t j : s.scratch.near) {
      const Vec2 d = e.pos[i].sub(e.pos[j]);
      const std::int64_t d2 = d.len2();
      push_from(s, i, j, d, d2, d2 > 0 ? root_of(d2) : 0, push);
    }
  }
  return apply_pushes(s);
}

// The separation from a sweep over the mobile units alone: no pair overlaps from twice the
// largest radius or farther along either axis, so with the units in bands of rows that high,
// sorted by x, each unit meets only the ones after it in its band and those of the next band
// within that reach along x. Each overlapping pair is found once and its root taken once; the
// pairs are then taken by their lower slot, ascending, and each adds its two pushes, so that
// every unit's sum takes its pushers in ascending slot order, as the plain way adds them. The
// hash is not read, so it is not rebuilt for it. False, having changed nothing, when a unit's
// radius is negative: the reach would not bound the overlaps.
bool separation_banded(BattleState& s) {
  Entities& e = s.ents;
  using Filed = state::Scratch::ContactFiled;
  // A unit not yet filed carries FRESH beside its layer.
  constexpr std::uint8_t FRESH = 4;
  std::vector<std::uint8_t>& layer = s.scratch.contact_layer;
  layer.assign(e.len(), 0);
  std::int32_t largest = 0;
  for (const std::uint32_t i : e.live_indices()) {
    if (!mobile(e, i)) continue;
    if (e.radius[i] < 0) return false;
    layer[i] = (e.flying[i] ? 2 : 1) | FRESH;
    largest = std::max(largest, e.radius[i]);
  }
  // The units keep the order of the last sweep, which they have mostly kept on the board: the
  // sort below then has little to move.
  std::vector<Filed>& filed = s.scratch.contact_filed;
  std::erase_if(filed, [&](const Filed& f) {
    if (f.slot >= layer.size() || (layer[f.slot] & FRESH) == 0) return true;
    layer[f.slot] &= ~FRESH;
    return false;
  });
  for (const std::uint32_t i : e.live_indices())
    if (layer[i] & FRESH) {
      layer[i] &= ~FRESH;
      filed.push_back({0, 0, i});
    }
  std::vector<Vec2>& push = s.scratch.contact_push;
  push.assign(e.len(), Vec2{});
  const std::int64_t reach = 2 * std::int64_t{largest};
  if (reach == 0 || filed.size() < 2) return true;
  for (Filed& f : filed) {
    const Vec2 p = e.pos[f.slot];
    const std::int64_t band =
        (std::int64_t{p.y} - std::numeric_limits<std::int32_t>::min()) / reach;
    f.band = (std::uint64_t{layer[f.slot]} << 40) | static_cast<std::uint64_t>(band);
    f.x = p.x;
  }
  const auto before = [](const Filed& a, const Filed& b) {
    return a.band != b.band ? a.band < b.band : a.x < b.x;
  };
  // An insertion sort while the moves stay few, else the full sort.
  std::size_t moved = 0;
  const std::size_t budget = 8 * filed.size();
  for (std::size_t a = 1; a < filed.size() && moved <= budget; ++a) {
    const Filed v = filed[a];
    std::size_t b = a;
    for (; b > 0 && before(v, filed[b - 1]); --b) filed[b] = filed[b - 1];
    filed[b] = v;
    moved += a - b;
  }
  if (moved > budget) std::sort(filed.begin(), filed.end(), before);
  std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs = s.scratch.contact_pairs;
  pairs.clear();
  const auto meet = [&](std::uint32_t i, std::uint32_t j) {
    const Vec2 p = e.pos[i], q = e.pos[j];
    const std::int64_t r = std::int64_t{e.radius[i]} + e.radius[j];
    const std::int64_t dx = std::int64_t{p.x} - q.x, dy = std::int64_t{p.y} - q.y;
    // Farther than r along an axis is farther than r: the plain test would find no overlap.
    if (dx >= r || -dx >= r || dy >= r || -dy >= r) return;
    if (p.dist2(q) < fixed::mul(r, r)) pairs.emplace_back(std::min(i, j), std::max(i, j));
  };
  const std::size_t n = filed.size();
  for (std::size_t a = 0; a < n;) {
    std::size_t b = a + 1;
    while (b < n && filed[b].band == filed[a].band) ++b;
    std::size_t c = b;
    if (b < n && filed[b].band == filed[a].band + 1)
      while (c < n && filed[c].band == filed[b].band) ++c;
    std::size_t lo = b;
    for (std::size_t k = a; k < b; ++k) {
      const std::int64_t x = filed[k].x;
      for (std::size_t m = k + 1; m < b && filed[m].x - x < reach; ++m)
        meet(filed[k].slot, filed[m].slot);
      while (lo < c && filed[lo].x <= x - reach) ++lo;
      for (std::size_t m = lo; m < c && filed[m].x < x + reach; ++m)
        meet(filed[k].slot, filed[m].slot);
    }
    a = b;
  }
  if (pairs.empty()) return true;
  // The pairs by lower slot, each slot's partners ascending.
  std::vector<std::uint32_t>& first = s.scratch.contact_first;
  std::vector<std::uint32_t>& partner = s.scratch.contact_partner;
  first.assign(e.len() + 1, 0);
  for (const auto& [i, j] : pairs) ++first[i + 1];
  for (std::size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
  partner.resize(pairs.size());
  for (const auto& [i, j] : pairs) partner[first[i]++] = j;
  // Each slot's entry now ends its run: the run of i starts where i - 1's ends.
  std::uint32_t from = 0;
  for (std::uint32_t i = 0; i < e.len(); ++i) {
    const std::uint32_t to = first[i];
    for (std::uint32_t u = from + 1; u < to; ++u) {
      const std::uint32_t v = partner[u];
      std::uint32_t w = u;
      for (; w > from && partner[w - 1] > v; --w) partner[w] = partner[w - 1];
      partner[w] = v;
    }
    for (std::uint32_t u = from; u < to; ++u) {
      const std::uint32_t j = partner[u];
      const Vec2 d = e.pos[i].sub(e.pos[j]);
      const std::int64_t d2 = d.len2();
      const std::int64_t len = d2 > 0 ? root_of(d2) : 0;
      // The sum of radii and the pair's total weight are the same from either side.
      const std::int64_t r = fixed::add<std::int64_t>(e.radius[i], e.radius[j]);
      const auto [wi, wj, total] = pair_weights(s, i, j);
      add_share(e, i, j, r, d, d2, len, wi, total, push);
      add_share(e, j, i, r, e.pos[j].sub(e.pos[i]), d2, len, wj, total, push);
    }
    from = to;
  }
  return true;
}

// One iteration; true when some unit moved.
bool separation(BattleState& s) {
  if (!s.scratch.cuts_off && separation_banded(s)) return apply_pushes(s);
  return separation_plain(s);
}

// Whether a disc of radius r at p lies so far off the shape along one axis that push_out finds
// no overlap: most units stand nowhere near most buildings.
inline bool clear_of(const Shape& shape, Vec2 p, std::int32_t r) {
  if (r < 0) return false;
  const std::int64_t x = p.x, y = p.y;
  if (const Shape::Box* b = shape.as_box()) {
    // Off the box on that side, and at least r from its edge.
    return (x < b->min.x && b->min.x - x >= r) || (x > b->max.x && x - b->max.x >= r) ||
           (y < b->min.y && b->min.y - y >= r) || (y > b->max.y && y - b->max.y >= r);
  }
  const Shape::Circle& c = std::get<Shape::Circle>(shape.v);
  const std::int64_t reach = std::int64_t{c.radius} + r;
  if (reach < 0) return false;
  const std::int64_t dx = x - c.centre.x, dy = y - c.centre.y;
  return dx >= reach || -dx >= reach || dy >= reach || -dy >= reach;
}

// The spans of y within which a record of the list can push a walker of radius at most
// `largest` (at least 0), merged and ascending, into `spans`: a walker outside every span is
// clear_of every record. False when a circle's radius is negative, which no span bounds.
bool reach_spans(const std::vector<path::Obstacle>& list, std::int32_t largest,
                 std::vector<std::pair<std::int64_t, std::int64_t>>& spans) {
  spans.clear();
  for (const path::Obstacle& o : list) {
    if (const Shape::Box* b = o.shape.as_box()) {
      spans.emplace_back(std::int64_t{b->min.y} - largest, std::int64_t{b->max.y} + largest);
      continue;
    }
    const Shape::Circle& c = std::get<Shape::Circle>(o.shape.v);
    if (c.radius < 0) return false;
    const std::int64_t reach = std::int64_t{c.radius} + largest;
    spans.emplace_back(c.centre.y - reach, c.centre.y + reach);
  }
  std::sort(spans.begin(), spans.end());
  std::size_t kept = 0;
  for (const auto& [lo, hi] : spans) {
    if (kept > 0 && lo <= spans[kept - 1].second) {
      spans[kept - 1].second = std::max(spans[kept - 1].second, hi);
      continue;
    }
    spans[kept++] = {lo, hi};
  }
  spans.resize(kept);
  return true;
}

void push_out_of_buildings(BattleState& s) {
  Entities& e = s.ents;
  const bool cut = !s.scratch.cuts_off;
  // Most walkers stand far off every building along y: they are passed over whole.
  std::vector<std::pair<std::int64_t, std::int64_t>>& spans = s.scratch.contact_reach;
  bool spanned = false;
  if (cut) {
    std::int32_t largest = 0;
    bool negative = false;
    for (const std::uint32_t i : e.live_indices())
      if (mobile(e, i) && !e.flying[i]) {
        negative = negative || e.radius[i] < 0;
        largest = std::max(largest, e.radius[i]);
      }
    spanned = !negative && reach_spans(s.scratch.obstacles[0], largest, spans);
  }
  const auto within_reach = [&](std::int32_t y) {
    for (const auto& [lo, hi] : spans) {
      if (y < lo) return false;
      if (y <= hi) return true;
    }
    return false;
  };
  for (const std::uint32_t i : e.live_indices()) {
    if (!mobile(e, i) || e.flying[i]) continue;
    const Vec2 p = e.pos[i];
    if (spanned && !within_reach(p.y)) continue;
    const std::int32_t r = e.radius[i];
    Vec2 sum{};
    for (const path::Obstacle& o : s.scratch.obstacles[0]) {
      if (cut && clear_of(o.shape, p, r)) continue;
      if (const auto out = o.shape.push_out(p.x, p.y, r, e.team[i] == Team::Red))
        sum = sum.add(out->sub(p));
    }
    if (sum == Vec2{}) continue;
    e.pos[i] = dry_step(s.arena(), p, clamp_to(s.arena(), p.add(sum)));
  }
}

}  // namespace

void clamp_fault(const Arena& a) {
  const std::int32_t hi = a.width < 0 ? a.width : a.height;
  fault("min > max. min = 0, max = " + std::to_string(hi));
}

Vec2 dry_step(const Arena& a, Vec2 p, Vec2 q) {
  if (dry(a, q)) return q;
  const Vec2 x_only{q.x, p.y};
  if (p.y >= 0 && p.y <= a.height && dry(a, x_only)) return x_only;
  const Vec2 y_only{p.x, q.y};
  if (on_arena(a, y_only) && dry(a, y_only)) return y_only;
  return p;
}

bool is_mobile_unit(const BattleState& s, std::uint32_t i) { return mobile(s.ents, i); }

void contact_step(BattleState& s) {
  s.scratch.contact_wet_rows.assign(static_cast<std::size_t>(std::max(s.arena().rows, 0)), 0);
  // An iteration reads only the positions: once one moves nothing, every later one would move
  // nothing too. A law of many iterations on a board that never settles still asks the stop.
  for (std::int32_t k = 0; k < s.calib().separation_iterations; ++k) {
    s.scratch.stop.ask();
    if (!separation(s)) break;
  }
  push_out_of_buildings(s);
  s.spatial.rebuild(s.ents);
}

}  // namespace skirmosim::collide

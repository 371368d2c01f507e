#include "state/phases/collide.hpp"

#include <algorithm>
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

// The units that push mobile unit i, in ascending slot order, into `out`. Only troops push, so
// they lie within i's radius and the largest troop radius: the buckets of that range are read
// directly and each body is judged at once. The plain way asks the hash within the largest
// radius of all, towers included, and judges what it answers.
void pushers(const BattleState& s, std::uint32_t i, std::vector<std::uint32_t>& out) {
  const Entities& e = s.ents;
  const SpatialHash& h = s.spatial;
  const Vec2 at = e.pos[i];
  // A troop of negative radius would push from farther off than the cut range.
  if (s.scratch.cuts_off || h.troop_min_radius < 0) {
    const std::int32_t within = fixed::add(e.radius[i], h.max_radius);
    h.neighbours_within(e.pos, at.x, at.y, within, out);
    std::erase_if(out, [&](std::uint32_t j) { return !pushes(e, i, j); });
    return;
  }
  out.clear();
  if (h.starts.size() < 2) return;
  const std::int32_t ri = e.radius[i];
  const SpatialHash::Range q =
      h.range_of(at.x, at.y, std::max(fixed::add(ri, h.troop_max_radius), 0));
  const std::uint8_t* const layer = s.scratch.contact_layer.data();
  const std::uint8_t mine = layer[i];
  const Vec2* const pos = e.pos.data();
  const std::int32_t* const radius = e.radius.data();
  const std::size_t slots = s.scratch.contact_layer.size();
  const auto cols = static_cast<std::size_t>(h.cols);
  for (std::int32_t row = q.row_lo; row <= q.row_hi; ++row) {
    const std::size_t base = static_cast<std::size_t>(row) * cols;
    const std::uint32_t to = h.starts[base + static_cast<std::size_t>(q.col_hi) + 1];
    for (std::uint32_t k = h.starts[base + static_cast<std::size_t>(q.col_lo)]; k < to; ++k) {
      const std::uint32_t j = h.items[k];
      require(j < slots, "spatial hash entry beyond the positions");
      if (layer[j] != mine || j == i) continue;
      const std::int64_t r = std::int64_t{ri} + radius[j];
      if (at.dist2(pos[j]) < fixed::mul(r, r)) out.push_back(j);
    }
  }
  // Buckets list their rows ascending, but not one bucket after another.
  for (std::size_t a = 1; a < out.size(); ++a) {
    const std::uint32_t v = out[a];
    std::size_t b = a;
    for (; b > 0 && out[b - 1] > v; --b) out[b] = out[b - 1];
    out[b] = v;
  }
}

void separation(BattleState& s) {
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
      const std::int64_t r = fixed::add<std::int64_t>(e.radius[i], e.radius[j]);
      const Vec2 d = e.pos[i].sub(e.pos[j]);
      const std::int64_t d2 = d.len2();
      const auto [w, total] = weights(s, i, j);
      if (d2 > 0) {
        const std::int64_t len = d2 < 4 ? 1 : fixed::isqrt(d2);
        const std::int64_t f = fixed::mul(r - len, w) / total;
        push[i] =
            push[i].add({fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(d.x, f) / len),
                         fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(d.y, f) / len)});
        continue;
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
  }
  for (const std::uint32_t i : e.live_indices()) {
    if (layer[i] == 0 || push[i] == Vec2{}) continue;
    const Vec2 q = clamp_to(s.arena(), e.pos[i].add(push[i]));
    e.pos[i] = e.flying[i] ? q : dry_step(s.arena(), e.pos[i], q);
  }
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

void push_out_of_buildings(BattleState& s) {
  Entities& e = s.ents;
  const bool cut = !s.scratch.cuts_off;
  for (const std::uint32_t i : e.live_indices()) {
    if (!mobile(e, i) || e.flying[i]) continue;
    const Vec2 p = e.pos[i];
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
  for (std::int32_t k = 0; k < s.calib().separation_iterations; ++k) separation(s);
  push_out_of_buildings(s);
  s.spatial.rebuild(s.ents);
}

}  // namespace skirmosim::collide

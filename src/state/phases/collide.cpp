#include "state/phases/collide.hpp"

#include <algorithm>
#include <string>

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

void separation(BattleState& s) {
  Entities& e = s.ents;
  s.spatial.rebuild(e);
  std::vector<Vec2>& push = s.scratch.contact_push;
  push.assign(e.len(), Vec2{});
  for (const std::uint32_t i : e.live_indices()) {
    if (!mobile(e, i)) continue;
    const std::int32_t within = fixed::add(e.radius[i], s.spatial.max_radius);
    s.spatial.neighbours_within(e.pos, e.pos[i].x, e.pos[i].y, within, s.scratch.near);
    for (const std::uint32_t j : s.scratch.near) {
      if (j == i || e.flying[j] != e.flying[i] || !mobile(e, j)) continue;
      const std::int64_t r = fixed::add<std::int64_t>(e.radius[i], e.radius[j]);
      const Vec2 d = e.pos[i].sub(e.pos[j]);
      const std::int64_t d2 = d.len2();
      if (d2 >= fixed::mul(r, r)) continue;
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
    if (!mobile(e, i) || push[i] == Vec2{}) continue;
    const Vec2 q = clamp_to(s.arena(), e.pos[i].add(push[i]));
    e.pos[i] = e.flying[i] ? q : dry_step(s.arena(), e.pos[i], q);
  }
}

void push_out_of_buildings(BattleState& s) {
  Entities& e = s.ents;
  for (const std::uint32_t i : e.live_indices()) {
    if (!mobile(e, i) || e.flying[i]) continue;
    const Vec2 p = e.pos[i];
    Vec2 sum{};
    for (const path::Obstacle& o : s.scratch.obstacles[0])
      if (const auto out = o.shape.push_out(p.x, p.y, e.radius[i], e.team[i] == Team::Red))
        sum = sum.add(out->sub(p));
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

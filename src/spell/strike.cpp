/*
 * Picks one unit for a bolt and launches a homing projectile at it. The spatial query gives a
 * coarse candidate list, which is narrowed by eligibility, by the units already struck and by an
 * exact distance test, then ranked by hitpoints. The caller keeps `struck` from one strike to the
 * next, so that a series moves on to new units.
 */
#include "spell/strike.hpp"

#include <optional>

#include "combat/struck.hpp"

namespace skirmosim::spell {

namespace {

using i64 = std::int64_t;

using fixed::SUBTILE_PER_MILLITILE;

// Within `reach` of the point in native units, each coordinate truncated before the difference.
bool within(Vec2 u, Vec2 p, std::int32_t reach) {
  const i64 l = reach / SUBTILE_PER_MILLITILE;
  const i64 dx = u.x / SUBTILE_PER_MILLITILE - p.x / SUBTILE_PER_MILLITILE,
            dy = u.y / SUBTILE_PER_MILLITILE - p.y / SUBTILE_PER_MILLITILE;
  // Squares are compared, so no root is needed; a point exactly at the reach counts as inside.
  return fixed::add(dx * dx, dy * dy) <= l * l;
}

}  // namespace

void strike(const StrikeContext& ctx, Team team, std::uint16_t card, std::int32_t level,
            std::int32_t damage, const card::StrikeDef& def, Vec2 point,
            std::vector<EntityId>& struck, std::vector<state::Projectile>& shots,
            std::vector<std::uint32_t>& near) {
  const state::Calib& c = ctx.hit.calib;
  const Entities& e = ctx.hit.ents;
  const bool next_too = c.strike_reach == state::StrikeReach::EdgeNowAndNext;
  const std::int32_t reach =
      next_too ? fixed::add(def.hit.radius, STRIKE_REACH_EXTRA) : def.hit.radius;
  // Widened by the largest radius because each candidate's own radius is added to its reach below.
  ctx.hit.spatial.neighbours_within(e.pos, point.x, point.y,
                                    fixed::add(reach, ctx.hit.spatial.max_radius), near);
  std::optional<std::uint32_t> best;
  i64 best_rank = 0;
  for (const std::uint32_t i : near) {
    if (!eligible(e, i, team, def.hit, c)) continue;
    if (combat::struck_contains(struck, e.id_of(i))) continue;
    const std::int32_t edge = fixed::add(reach, e.radius[i]);
    if (!within(e.pos[i], point, edge)) continue;
    // Under this law a unit must be in reach both where it stands and where its planned step takes
    // it.
    if (next_too) {
      const Vec2 step = i < ctx.planned.size() ? ctx.planned[i] : Vec2{};
      if (!within(e.pos[i].add(step), point, edge)) continue;
    }
    const i64 rank = c.strike_hp_rank == state::StrikeHpRank::CurrentHp ? e.hp[i] : e.max_hp[i];
    // Equal hitpoints go to the lower `team_seq`: with 500 each, sequence 4 replaces sequence 7.
    if (!best || rank > best_rank || (rank == best_rank && e.team_seq[i] < e.team_seq[*best])) {
      best = i;
      best_rank = rank;
    }
  }
  if (!best) return;
  const EntityId id = e.id_of(*best);
  // Recorded at launch, not at landing, so a later strike skips this unit while the bolt still
  // flies.
  combat::struck_insert(struck, id);
  state::Projectile p;
  p.team = team;
  p.pos = p.aim = e.pos[*best];
  p.target = id;
  // At least 1, so a slow bolt whose scaled speed comes to 0 still moves.
  p.speed = std::max(fixed::mul(def.speed, c.projectile_speed_to_subtiles_per_tick), 1);
  p.damage = damage;
  p.crown_pct = def.hit.crown_pct;
  p.hits_air = p.hits_ground = true;
  p.buff = def.hit.buff;
  p.firer_card = card;
  p.src_level = level;
  shots.push_back(std::move(p));
}

}  // namespace skirmosim::spell

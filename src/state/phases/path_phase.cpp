// The path phase's driver, and the building obstacles the path models share in both frames.

#include <algorithm>
#include <cstring>
#include <limits>
#include <variant>

#include "core/debug.hpp"
#include "core/tick_time.hpp"
#include "movement/motion.hpp"
#include "state/battle_state.hpp"
#include "state/held.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/target_context.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

namespace {

// Low 32 bits of FNV-1a 64 over each friendly obstacle's centre and radius, little-endian.
std::uint32_t friendly_signature(const std::vector<path::Obstacle>& list) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (const path::Obstacle& o : list) {
    if (!o.friendly) continue;
    const Vec2 c = path::shape_centre(o.shape);
    for (const std::int32_t v : {c.x, c.y, o.radius}) {
      const auto u = static_cast<std::uint32_t>(v);
      const char bytes[4] = {static_cast<char>(u & 0xff), static_cast<char>((u >> 8) & 0xff),
                             static_cast<char>((u >> 16) & 0xff), static_cast<char>(u >> 24)};
      h = debug::fnv1a64(std::string_view(bytes, 4), h);
    }
  }
  return static_cast<std::uint32_t>(h);
}

}  // namespace

void BattleState::current_obstacles() {
  if (scratch.obstacles_tick != tick) build_obstacles();
}

void BattleState::build_obstacles() {
  scratch.obstacles_tick = tick;
  auto& lists = scratch.obstacles;
  auto& made_from = scratch.obstacle_sources;
  const bool bombs = calib().death_bomb_obstacle == DeathBombObstacle::Client15535FusedBuilding;
  // A building's obstacles follow from its row, the footprint model and the arena, which a battle
  // never changes. Death bombs come and go with the spells, and are always made again.
  const auto source = [&](std::uint32_t i) {
    return ObstacleSource{ents.id_of(i),      ents.pos[i],  ents.radius[i],
                          yield_key(ents, i), ents.team[i], ents.kind[i] == EntityKind::KingTower};
  };
  if (!bombs && scratch.obstacle_model == config.footprint_model &&
      lists[0].size() == made_from.size() && lists[1].size() == made_from.size()) {
    const std::size_t m = made_from.size();
    std::size_t k = 0;
    bool same = true;
    // The check makes and removes no unit, so the columns are read through pointers taken once.
    const EntityKind* const kinds = ents.kind.data();
    const std::uint32_t* const generation = ents.generation.data();
    const Vec2* const pos = ents.pos.data();
    const std::int32_t* const radius = ents.radius.data();
    const Team* const team = ents.team.data();
    const std::int32_t* const hp = ents.hp.data();
    const std::uint16_t* const card = ents.card.data();
    const std::int32_t* const level = ents.level.data();
    const std::uint32_t* const spawn_tick = ents.spawn_tick.data();
    const std::uint32_t* const team_seq = ents.team_seq.data();
    ObstacleSource* const from = made_from.data();
    // Whether building i stands as its obstacles were made: false ends the check.
    const auto stands = [&](std::uint32_t i) __attribute__((always_inline)) {
      const EntityKind kind = kinds[i];
      if (k == m) return false;
      ObstacleSource& o = from[k];
      if (o.id.index != i || o.id.generation != generation[i] || o.pos != pos[i] ||
          o.radius != radius[i] || o.team != team[i] || o.king != (kind == EntityKind::KingTower))
        return false;
      // The yield key (hitpoints, row, level, dates) enters neither the shape nor the friendly
      // signature: a building that was hit keeps its obstacles and takes its new key in place.
      // Compared column by column, the hitpoints first as the field a hit changes.
      const YieldKey& key = o.key;
      if (key.hp != hp[i] || key.card != card[i] || key.level != level[i] ||
          key.spawn_tick != spawn_tick[i] || key.team_seq != team_seq[i])
        o.key = lists[0][k].key = lists[1][k].key = yield_key(ents, i);
      ++k;
      return true;
    };
    // The live slots are those alive now, as nothing in a tick brings a slot back to life but a
    // unit made, which has them read again. While most slots hold a unit, the buildings among them
    // are found from the kinds, eight slots a step (a troop's kind is 0), and only a slot holding
    // one is asked if it lives; else from the live slots, the kind asked first.
    static_assert(static_cast<std::uint8_t>(EntityKind::Troop) == 0, "a troop's kind is 0");
    const std::size_t n = ents.len();
    const std::span<const std::uint32_t> live = live_slots(*this);
    const auto alive = ents.alive.cbegin();
    const auto building = [&](std::size_t i) {
      return kinds[i] != EntityKind::Troop && alive[static_cast<std::ptrdiff_t>(i)];
    };
    if (4 * n <= 5 * live.size()) {
      std::size_t i = 0;
      for (; same && i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, kinds + i, sizeof word);
        if (word == 0) continue;
        for (std::size_t j = i; same && j < i + 8; ++j)
          if (building(j)) same = stands(static_cast<std::uint32_t>(j));
      }
      for (; same && i < n; ++i)
        if (building(i)) same = stands(static_cast<std::uint32_t>(i));
    } else {
      // A live slot is alive, so only its kind is asked.
      for (const std::uint32_t i : live)
        if (kinds[i] != EntityKind::Troop && !(same = stands(i))) break;
    }
    if (same && k == m) return;
  }
  lists[0].clear();
  lists[1].clear();
  made_from.clear();
  scratch.obstacle_model = bombs ? std::nullopt : std::optional{config.footprint_model};
  const Arena& a = arena();
  const auto append = [&](const Shape& shape, EntityId id, std::int32_t radius, YieldKey key,
                          Team team) {
    lists[0].push_back({shape, id, radius, key, team == Team::Blue});
    lists[1].push_back({shape.rotated(a.width, a.height), id, radius, key, team == Team::Red});
  };
  for (std::uint32_t i = 0; i < ents.len(); ++i) {
    if (!ents.alive[i] || ents.kind[i] == EntityKind::Troop) continue;
    const ObstacleSource& o = made_from.emplace_back(source(i));
    const std::optional<Team> king = o.king ? std::optional{o.team} : std::nullopt;
    append(a.building_shape(config.footprint_model, o.pos, o.radius, king), o.id, o.radius, o.key,
           o.team);
  }
  scratch.friendly_sig = {friendly_signature(lists[0]), friendly_signature(lists[1])};
  if (calib().death_bomb_obstacle != DeathBombObstacle::Client15535FusedBuilding) return;
  // A death bomb still burning its fuse stands in the way like a building; it has no entity, so
  // it is named from the top of the index range down by its place in the spell list.
  constexpr std::uint32_t TOP = std::numeric_limits<std::uint32_t>::max();
  for (std::uint32_t k = 0; k < spells.size(); ++k) {
    const Spell& s = spells[k];
    const auto* flight = std::get_if<motion::Flight>(&s.motion);
    if (flight == nullptr || flight->delay_ms <= 0) continue;
    const card::CardDef& bomb = row(s.card);
    if (bomb.collision_radius <= 0 || !bomb.spell || !bomb.summon_only) continue;
    const std::int32_t r = bomb.collision_radius;
    append(a.building_shape(config.footprint_model, flight->pos, r, std::nullopt), {TOP - k, 0}, r,
           {TOP, s.card, s.level, 0, k}, s.team);
  }
}

void BattleState::gather_blockers(std::uint32_t walker, std::int32_t speed) {
  scratch.blockers.clear();
  const Vec2 at = ents.pos.at(walker);
  const std::int32_t r = ents.radius[walker];
  const std::int32_t within =
      fixed::add(fixed::add(fixed::mul(2, r), spatial.max_radius), fixed::mul(2, speed));
  spatial.neighbours_within(ents.pos, at.x, at.y, within, scratch.near);
  const bool red = ents.team[walker] == Team::Red;
  const std::optional<EntityId>& target = ents.target[walker];
  // A unit travelling under ground is no blocker unless the ledger makes it an ordinary troop.
  const bool skip_under = calib().spawn_pathfind_body == SpawnPathfindBody::Untouchable;
  for (const std::uint32_t j : scratch.near) {
    if (j == walker || !ents.alive[j] || ents.kind[j] != EntityKind::Troop) continue;
    if (ents.flying[j] != ents.flying[walker] || ents.attached(j)) continue;
    if (target && *target == ents.id_of(j)) continue;
    if (skip_under && ents.tunnel_dest[j]) continue;
    scratch.blockers.push_back({arena().from_frame(red, ents.pos[j]), ents.radius[j],
                                yield_key(ents, j), ents.team[j] == ents.team[walker]});
  }
}

// Every driver walks the units under ground first; the frame-planned models and the fitted 2026
// step share the obstacle lists, which the 16402 phase builds for itself.
void BattleState::phase_path() {
  // Most ticks no unit is under ground: that is asked here, as the call costs more than the walk.
  const std::span<const std::uint32_t> live = live_slots(*this);
  const std::optional<Vec2>* const dest = ents.tunnel_dest.data();
  if (std::any_of(live.begin(), live.end(),
                  [dest](std::uint32_t i) { return dest[i].has_value(); }))
    phase_tunnel();
  const bool oracle = config.path_model == static_cast<std::uint8_t>(PathModel::Oracle2026);
  if (oracle && calib().path_search == PathSearch::Client16402)
    return phase_path16402_for(std::nullopt, {}, {}, {});
  build_obstacles();
  plan_units(oracle);
}

void BattleState::plan_units(bool fitted2026) {
  scratch.moves.assign(ents.len(), Vec2{});
  scratch.moves.filled_for(tick);
  std::vector<std::int32_t>& credits = scratch.stomp_credits;
  credits.clear();
  if (fitted2026)
    for (std::uint32_t i = 0; i < ents.len(); ++i) credits.push_back(stomp_advance(i));
  std::vector<std::uint32_t>& finished = scratch.slides_done;
  finished.clear();
  const Calib& c = calib();
  // Nothing a plan reads but its request changes in the loop; the plain way holds nothing.
  if (fitted2026 && !scratch.cuts_off)
    scratch.search2026.hold(arena(), c);
  else
    scratch.search2026.release();
  for (std::uint32_t i = 0; i < ents.len(); ++i) {
    scratch.stop.ask();
    if (!ents.alive[i] || ents.kind[i] != EntityKind::Troop || ents.attached(i)) continue;
    if (ents.death_slide_radius[i] > 0 && ents.knock_ms[i] <= 0 && !ents.push_active[i] &&
        !ents.hooked_by[i]) {
      const auto [d, done] = frame_planned_slide(ents, i);
      scratch.moves[i] = d;
      const std::uint32_t until = ents.death_slide_until[i];
      if (done || (until != 0 && until <= tick)) finished.push_back(i);
      continue;
    }
    const bool attacking = c.attack_cycle == AttackCycle::ProgressCredit
                               ? ents.attack_phase[i] != AttackPhase::Idle
                               : ents.attack_phase[i] == AttackPhase::Windup;
    if (ents.speed[i] <= 0 || ents.deploy_ms[i] > 0 ||
        held_under(ents, cards().buffs, i, c.full_stop_buff_is_stun) || ents.knock_ms[i] > 0 ||
        ents.push_active[i] || ents.hooked_by[i] || ents.retarget_wait[i] > 0 || attacking)
      continue;
    // With nothing in sight a unit walks to the enemy tower it would attack first.
    std::optional<EntityId> aim = ents.target[i];
    if (!standing(aim)) {
      target::TargetCtx ctx = target::context_of(*this);
      ctx.lane_doomed = target::lane_doomed_of(*this);
      aim = target::default_tower(ctx, i);
    }
    if (!standing(aim)) continue;
    const std::uint32_t goal = aim->index;
    const card::CardDef& def = row(ents.card[i]);
    if (target::in_attack_range(c.add_character_range_to_radius,
                                c.attack_range_rule == AttackRangeRule::RangePlusTargetRadius,
                                ents.pos[i].x, ents.pos[i].y, def.range, ents.radius[i],
                                ents.pos[goal].x, ents.pos[goal].y, ents.radius[goal])) {
      ents.route[i].clear();
      if (fitted2026) {
        ents.route_goal[i].reset();
        ents.seg_dir[i] = {};
      }
      continue;
    }
    const bool red = ents.team[i] == Team::Red;
    path::NavRequest req;
    if (ents.kind[goal] != EntityKind::Troop) req.ignore = ents.id_of(goal);
    req.from = arena().from_frame(red, ents.pos[i]);
    req.to = arena().from_frame(red, ents.pos[goal]);
    req.radius = ents.radius[i];
    req.sight_range = def.sight_range;
    req.speed = fitted2026 ? ents.speed[i] : effective_speed(i);
    req.reach = fitted2026 ? fixed::add(def.range, ents.radius[i]) : 0;
    req.team = ents.team[i];
    req.flying = ents.flying[i];
    req.target_flying = ents.flying[goal];
    req.jumper = def.jump.has_value() ||
                 (def.hovering && c.hovering_water_rule == HoveringWaterRule::PricedWaterNoHop);
    if (fitted2026)
      phase_path_2026(i, goal, req, credits[i]);
    else
      frame_planned_step(i, goal, req);
  }
  scratch.search2026.release();
  end_death_slides(finished);
}

void BattleState::frame_planned_step(std::uint32_t slot, std::uint32_t goal,
                                     const path::NavRequest& req) {
  const path::Pathfinder& model = path::model(config.path_model);
  const path::PathCtx ctx{arena(), scratch.obstacles[team_index(req.team)]};
  std::vector<Vec2>& route = ents.route[slot];
  const Vec2 goal_at = ents.pos[goal];
  const std::optional<Vec2>& planned_for = ents.route_goal[slot];
  bool plan = route.empty() || !planned_for ||
              goal_at.dist2(*planned_for) > fixed::mul<std::int64_t>(arena().cell, arena().cell);
  if (!plan && calib().repath_interval_ticks) {
    const auto every = static_cast<std::uint32_t>(std::max(*calib().repath_interval_ticks, 1));
    plan = tick >= tick_at(ents.last_plan_tick[slot], every);
  }
  if (plan) {
    const bool red = req.team == Team::Red;
    route = model.plan(ctx, req);
    for (Vec2& w : route) w = arena().from_frame(red, w);
    ents.route_goal[slot] = goal_at;
    ents.last_plan_tick[slot] = tick;
  } else {
    route.back() = goal_at;
  }
  gather_blockers(slot, req.speed);
  scratch.moves[slot] =
      path::walk_route(model, ctx, req, ents.pos[slot], route, ents.move_frac[slot],
                       scratch.blockers, yield_key(ents, slot));
}

}  // namespace skirmosim::state

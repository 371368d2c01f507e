// The predicates of targeting: who may be a target, invisibility, sight, keeping and dropping,
// chase limits and the minimum range.

#include <algorithm>
#include <limits>
#include <span>

#include "core/fault.hpp"
#include "core/fixed.hpp"
#include "core/status.hpp"
#include "core/tick_time.hpp"
#include "target/target.hpp"

namespace skirmosim::target {

using card::CardDef;
using fixed::add;
using fixed::mul;
using fixed::sub;
using state::Calib;

namespace {

const CardDef& row_of(const TargetCtx& ctx, std::uint32_t i) {
  return ctx.cards.row(ctx.ents.card[i]);
}

void require_slot(const Entities& e, std::uint32_t i) {
  require(i < e.len(), "an entity slot outside the table");
}

std::int64_t abs64(std::int32_t v) { return v < 0 ? -std::int64_t{v} : std::int64_t{v}; }

bool candidate_hidden(const TargetCtx& ctx, std::uint32_t c) {
  switch (ctx.ents.hide[c]) {
    case HideState::Up:
      return false;
    case HideState::Hidden:
      return true;
    case HideState::Rising:
      return ctx.calib.hide_rise_law == state::RiseLaw::Client16402SurfaceAttacking ||
             !ctx.calib.hide_targetable_while_rising;
  }
  return false;
}

// `whole`: the flying and grounded columns reach every row, and neither is checked.
bool candidate_airborne(const TargetCtx& ctx, std::uint32_t c, bool whole) {
  const Entities& e = ctx.ents;
  const bool air = whole ? e.flying[c] && e.grounded_ms[c] <= 0 : e.in_air(c);
  return air || (ctx.calib.slap_flight_targetability ==
                     state::SlapFlightTargetability::Client15535Airborne &&
                 ctx.slap_air[c]);
}

// Whether a buff in the slots makes the unit invisible. Out of line, as most units carry none and
// the asks keep fewer registers without it.
[[gnu::noinline]] bool invisible_by_buffs(const card::CardDb& cards,
                                          std::span<const BuffSlot, status::BUFF_SLOTS> slots) {
  for (const BuffSlot& b : slots) {
    if (b.id == 0) continue;
    require(b.id - 1u < cards.buffs.size(), "a buff slot names a row outside the buff table");
    if (cards.buffs[b.id - 1u].invisible) return true;
  }
  return false;
}

// Whether a unit invisible when idle, revealed from tick `r` (0: never), is unseen at `tick`. Out
// of line, as few rows are.
[[gnu::noinline]] bool invisible_idle(std::int32_t tick_ms, std::int32_t idle, std::uint32_t r,
                                      std::uint32_t tick) {
  if (r == 0) return true;
  const std::int32_t t = tick_ms;
  const auto window = static_cast<std::uint32_t>(std::max(idle / t, 1));
  const std::uint32_t end = tick_at(tick_at(r, window), INVIS_VISIBLE_AFTER_HIT_EXTRA);
  return tick < r || tick >= end;
}

// invisible_at, inlined where can_target asks it of every candidate. `card_rows`, when not 0, is
// the catalogue's length, and the buff column reaches every row and is not checked.
[[gnu::always_inline]] inline bool invisible_in(std::int32_t tick_ms, state::Invisibility law,
                                                const card::CardDb& cards, const Entities& ents,
                                                std::uint32_t tick, std::uint32_t unit,
                                                std::size_t card_rows) {
  const bool whole = card_rows != 0;
  require_slot(ents, unit);
  // Most units carry no buff: one joined test passes their four slots by.
  const auto slots =
      whole ? std::span<const BuffSlot, status::BUFF_SLOTS>(
                  ents.buffs.data() + status::BUFF_SLOTS * std::size_t{unit}, status::BUFF_SLOTS)
            : ents.buffs_of(unit);
  if (!status::all_empty(slots) && invisible_by_buffs(cards, slots)) return true;
  if (law == state::Invisibility::NotRead) return false;
  const std::uint16_t k = ents.card[unit];
  if (whole) require(k < card_rows, "catalogue row out of range");
  const auto& idle = (whole ? cards.rows[k] : cards.row(k)).invisible_when_idle;
  return idle && invisible_idle(tick_ms, *idle, ents.reveal_from[unit], tick);
}

// drops_when_doomed, out of line, as few candidates are doomed.
[[gnu::noinline]] bool drops_doomed(const TargetCtx& ctx, std::uint32_t seeker,
                                    std::uint32_t candidate, bool fired_keeps) {
  return drops_when_doomed(ctx, seeker, candidate, fired_keeps);
}

// walker_refuses_doomed_princess, inlined where can_target asks it of every candidate.
[[gnu::always_inline]] inline bool refuses_doomed_princess(const TargetCtx& ctx,
                                                           std::uint32_t seeker,
                                                           std::uint32_t candidate) {
  const Entities& e = ctx.ents;
  return ctx.calib.doomed_lane_tower == state::DoomedLaneTower::WalkersTakeKing &&
         e.kind[candidate] == EntityKind::PrincessTower && e.kind[seeker] == EntityKind::Troop &&
         e.attack_phase[seeker] == AttackPhase::Idle && ctx.doomed[candidate];
}

// The last tests of every way of asking: whether the seeker's row attacks what the candidate is.
[[gnu::always_inline]] inline bool row_attacks(const TargetCtx& ctx, const CardDef& row,
                                               std::uint32_t candidate, bool whole) {
  const Entities& e = ctx.ents;
  const bool troop = e.kind[candidate] == EntityKind::Troop;
  if (row.target_only_buildings && troop) return false;
  if (row.target_only_troops && !troop) return false;
  if (ctx.calib.leaping_unit_targetability == state::LeapingUnitTargetability::Airborne &&
      e.jumping[candidate])
    return row.attacks_air;
  return candidate_airborne(ctx, candidate, whole) ? row.attacks_air : row.attacks_ground;
}

}  // namespace

// can_target with the seeker's row as `row_for` gives it, inlined in both ways of asking it. The
// row is read where the tests first need it, as a row out of the table faults only there.
template <class RowFor>
[[gnu::always_inline]] inline bool can_target_by(const TargetCtx& ctx, std::uint32_t seeker,
                                                 RowFor&& row_for, std::uint32_t candidate,
                                                 bool fired_keeps) {
  const Entities& e = ctx.ents;
  const std::size_t rows = e.len();
  require(seeker < rows, "an entity slot outside the table");
  require(candidate < rows, "an entity slot outside the table");
  const Calib& c = ctx.calib;
  const bool whole = ctx.whole_pass == ctx.frozen_pass;
  if (!e.alive[candidate]) return false;
  if (e.team[candidate] == e.team[seeker]) return false;
  if (e.hp[candidate] <= 0) return false;
  if (candidate_hidden(ctx, candidate)) return false;
  if (invisible_in(c.tick_ms, c.invisibility, ctx.cards, e, ctx.tick, candidate,
                   whole ? ctx.card_rows : 0))
    return false;
  if (c.spawn_pathfind_body == state::SpawnPathfindBody::Untouchable &&
      e.tunnel_dest[candidate].has_value())
    return false;
  if (c.rider_targetable == state::RiderTargetable::UntargetableImmune &&
      (whole ? e.attached_to[candidate] && e.is_alive(*e.attached_to[candidate])
             : e.attached(candidate)))
    return false;
  if (c.formation_stagger_wait == state::StaggerWait::Client16402 && e.stagger_ms[candidate] > 0)
    return false;
  if (e.acquirable_from[candidate] > ctx.tick) return false;
  if (ctx.doomed[candidate] && drops_doomed(ctx, seeker, candidate, fired_keeps)) return false;
  if (refuses_doomed_princess(ctx, seeker, candidate)) return false;
  return row_attacks(ctx, row_for(), candidate, whole);
}

// Flattened, as they are asked of every target held and every candidate taken.
[[gnu::flatten]] bool can_target(const TargetCtx& ctx, std::uint32_t seeker,
                                 std::uint32_t candidate, bool fired_keeps) {
  const auto row_for = [&]() -> const CardDef& { return row_of(ctx, seeker); };
  return can_target_by(ctx, seeker, row_for, candidate, fired_keeps);
}
namespace {

// can_target with the row in hand, every way asked.
[[gnu::noinline, gnu::flatten]] bool can_target_fully(const TargetCtx& ctx, std::uint32_t seeker,
                                                      const CardDef& row, std::uint32_t candidate,
                                                      bool fired_keeps) {
  const auto row_for = [&]() -> const CardDef& { return row; };
  return can_target_by(ctx, seeker, row_for, candidate, fired_keeps);
}

}  // namespace

// The way most asks take through a whole frozen pass: can_target_by's tests in its order, where
// every candidate that carries a buff, is invisible when idle or is doomed is handed to the full
// way, which asks it again from the start. The tests before only read, so it answers and faults
// as they would; and with no call but those, the common way keeps no register of its caller.
[[gnu::flatten]] bool can_target(const TargetCtx& ctx, std::uint32_t seeker, const CardDef& row,
                                 std::uint32_t candidate, bool fired_keeps) {
  if (ctx.whole_pass != ctx.frozen_pass)
    return can_target_fully(ctx, seeker, row, candidate, fired_keeps);
  const Entities& e = ctx.ents;
  const std::size_t rows = ctx.ent_rows;
  require(seeker < rows, "an entity slot outside the table");
  require(candidate < rows, "an entity slot outside the table");
  const Calib& c = ctx.calib;
  if (!e.alive[candidate]) return false;
  if (e.team[candidate] == e.team[seeker]) return false;
  if (e.hp[candidate] <= 0) return false;
  if (candidate_hidden(ctx, candidate)) return false;
  const BuffSlot* b = e.buffs.data() + status::BUFF_SLOTS * std::size_t{candidate};
  if ((b[0].id | b[1].id | b[2].id | b[3].id) != 0)
    return can_target_fully(ctx, seeker, row, candidate, fired_keeps);
  if (c.invisibility != state::Invisibility::NotRead) {
    const std::uint16_t k = e.card[candidate];
    require(k < ctx.card_rows, "catalogue row out of range");
    if (ctx.cards.rows[k].invisible_when_idle)
      return can_target_fully(ctx, seeker, row, candidate, fired_keeps);
  }
  if (c.spawn_pathfind_body == state::SpawnPathfindBody::Untouchable &&
      e.tunnel_dest[candidate].has_value())
    return false;
  if (c.rider_targetable == state::RiderTargetable::UntargetableImmune &&
      e.attached_to[candidate] && e.is_alive(*e.attached_to[candidate]))
    return false;
  if (c.formation_stagger_wait == state::StaggerWait::Client16402 && e.stagger_ms[candidate] > 0)
    return false;
  if (e.acquirable_from[candidate] > ctx.tick) return false;
  if (ctx.doomed[candidate]) return can_target_fully(ctx, seeker, row, candidate, fired_keeps);
  if (refuses_doomed_princess(ctx, seeker, candidate)) return false;
  return row_attacks(ctx, row, candidate, true);
}

bool invisible_at(std::int32_t tick_ms, state::Invisibility law, const card::CardDb& cards,
                  const Entities& ents, std::uint32_t tick, std::uint32_t unit) {
  return invisible_in(tick_ms, law, cards, ents, tick, unit, 0);
}

std::int32_t sight_toward(const TargetCtx& ctx, std::uint32_t seeker, std::uint32_t candidate) {
  return sight_toward(ctx, seeker, row_of(ctx, seeker), candidate);
}

std::int32_t sight_toward(const TargetCtx& ctx, std::uint32_t seeker, const CardDef& row,
                          std::uint32_t candidate) {
  const Entities& e = ctx.ents;
  std::int32_t s = row.sight_range;
  const bool seeker_tower = entity::is_crown_tower(e.kind[seeker]);
  const bool candidate_tower = entity::is_crown_tower(e.kind[candidate]);
  const bool towers_see =
      ctx.tower_sight_reading == state::TowerSightReading::TowersSeeUnitsFarther;
  if (towers_see ? (seeker_tower && !candidate_tower) : (candidate_tower && !seeker_tower))
    s = add(s, ctx.calib.extra_sight_range_to_crown_towers);
  if (e.kind[candidate] == EntityKind::Building)
    s = add(s, ctx.calib.extra_sight_range_to_building);
  return s;
}

bool reaches(const TargetCtx& ctx, std::uint32_t seeker, std::int32_t reach,
             std::int32_t own_radius, std::uint32_t candidate) {
  const Entities& e = ctx.ents;
  return in_attack_range(
      ctx.calib.add_character_range_to_radius,
      ctx.calib.attack_range_rule == state::AttackRangeRule::RangePlusTargetRadius, e.pos[seeker].x,
      e.pos[seeker].y, reach, own_radius, e.pos[candidate].x, e.pos[candidate].y,
      e.radius[candidate]);
}

// The row is looked up only where the law and the phase ask for the reach.
bool keeps_fired(const TargetCtx& ctx, std::uint32_t seeker, std::uint32_t target) {
  if (ctx.calib.doomed_target_drop != state::DoomedTargetDrop::ProjectileAttackersWalkDrop)
    return true;
  if (ctx.ents.attack_phase[seeker] != AttackPhase::Idle) return true;
  return keeps_fired(ctx, seeker, row_of(ctx, seeker), target);
}

bool keeps_fired(const TargetCtx& ctx, std::uint32_t seeker, const CardDef& row,
                 std::uint32_t target) {
  if (ctx.calib.doomed_target_drop != state::DoomedTargetDrop::ProjectileAttackersWalkDrop)
    return true;
  if (ctx.ents.attack_phase[seeker] != AttackPhase::Idle) return true;
  const std::int32_t reach = add(row.range, ctx.calib.range_extension_to_keep_target);
  return reaches(ctx, seeker, reach, ctx.ents.radius[seeker], target);
}

namespace {

// What can_target answered for a target in a frozen pass, and for which side and row. With no shot
// doomed to kill the target, neither the shot lock nor the seeker's phase is read, and the answer
// turns on the target, the seeker's side and its row alone.
struct Takeable {
  std::uint64_t pass = 0;  // 0: none found
  const CardDef* row = nullptr;
  Team team{};
  bool takes = false;
};
thread_local std::vector<Takeable> takeable;
thread_local std::uint64_t frozen_passes = 0;

}  // namespace

namespace detail {

bool takes_shared(const TargetCtx& ctx, std::uint32_t u, const CardDef& row, std::uint32_t t) {
  // Named once: each naming of a thread-local asks whether it is made yet.
  std::vector<Takeable>& memo = takeable;
  if (t >= memo.size()) memo.resize(std::max<std::size_t>(t + 1, 2 * memo.size()));
  Takeable& m = memo[t];
  const Team team = ctx.ents.team[u];
  if (m.pass != ctx.frozen_pass || m.row != &row || m.team != team)
    m = {ctx.frozen_pass, &row, team, can_target(ctx, u, row, t, false)};
  return m.takes;
}

}  // namespace detail

void freeze(TargetCtx& ctx) {
  ctx.frozen_pass = ++frozen_passes;
  ctx.reach_seen = {};
  const Entities& e = ctx.ents;
  const std::size_t n = e.len();
  ctx.card_rows = ctx.cards.rows.size();
  ctx.ent_rows = n;
  const bool whole = e.buffs.size() / status::BUFF_SLOTS >= n && e.flying.size() >= n &&
                     e.grounded_ms.size() >= n && e.attached_to.size() >= n && ctx.card_rows != 0;
  ctx.whole_pass = whole ? ctx.frozen_pass : std::numeric_limits<std::uint64_t>::max();
}

bool walking_now(const Entities& e, std::uint32_t u) {
  return e.attack_phase[u] == AttackPhase::Idle && e.deploy_ms[u] <= 0 && e.stun_ms[u] <= 0 &&
         e.knock_ms[u] <= 0 && !e.push_active[u];
}

bool walks_away(const TargetCtx& ctx, std::uint32_t seeker, std::uint32_t candidate) {
  const Entities& e = ctx.ents;
  switch (ctx.calib.chase_drop_walking_away) {
    case state::ChaseDropWalkingAway::AnyTarget:
      return true;
    case state::ChaseDropWalkingAway::ClientWalkingAway: {
      const Vec2 d = e.pos[candidate] - e.pos[seeker];
      const Vec2 f = e.facing[candidate];
      const std::int64_t dot = add(mul<std::int64_t>(f.x, d.x), mul<std::int64_t>(f.y, d.y));
      return walking_now(e, candidate) && dot > 0;
    }
    case state::ChaseDropWalkingAway::Client15535GrowingAway: {
      const FlagColumn* walked = ctx.chase_walked.v;
      const bool walks = walked != nullptr && candidate < walked->size()
                             ? static_cast<bool>((*walked)[candidate])
                             : walking_now(e, candidate);
      const Vec2 d = e.pos[candidate] - e.pos[seeker];
      const Vec2 m = e.pos[candidate] - e.chase_last_pos[candidate];
      const Vec2 p = e.chase_last_pos[candidate] - e.chase_last_pos[seeker];
      std::int64_t dot = 0, now = 0, before = 0;
      if (ctx.calib.chase_drop_measure == state::ChaseDropMeasure::MaxAbs) {
        dot = add(mul<std::int64_t>(m.x, d.x), mul<std::int64_t>(m.y, d.y));
        now = std::max(abs64(d.x), abs64(d.y));
        before = std::max(abs64(p.x), abs64(p.y));
      } else {
        dot = mul<std::int64_t>(m.y, d.y);
        now = abs64(d.y);
        before = abs64(p.y);
      }
      return walks && dot > 0 && now > before;
    }
  }
  return false;
}

std::int32_t walking_radius(const Calib& c, std::int32_t radius, const CardDef& row) {
  switch (c.variable_damage_walk_reach) {
    case state::VariableDamageWalkReach::RangePlusBothRadii:
      return radius;
    case state::VariableDamageWalkReach::Client16402NoOwnRadiusWalking:
      return row.variable_damage && row.flying_height > 0 ? 0 : radius;
    case state::VariableDamageWalkReach::Client15535NoOwnRadiusWalkingEveryRow:
      return row.variable_damage || row.combo ? 0 : radius;
  }
  return radius;
}

std::int32_t keep_own_radius(const Entities& e, const Calib& c, std::uint32_t u,
                             const CardDef& row) {
  if (c.walking_keep_reach != state::WalkingKeepReach::Client15535WalkingReach ||
      !walking_now(e, u) || e.attack_ms[u] != 0)
    return e.radius[u];
  return walking_radius(c, e.radius[u], row);
}

bool dropped_for_doom(const TargetCtx& ctx, std::uint32_t seeker, EntityId target) {
  if (ctx.calib.doomed_drop_swing != state::DoomedDropSwing::ClientKeepInReach) return false;
  if (!ctx.ents.is_alive(target) || !ctx.doomed[target.index]) return false;
  TargetCtx undoomed = ctx;
  undoomed.doomed = Flags{};
  return can_target(undoomed, seeker, target.index, keeps_fired(ctx, seeker, target.index));
}

bool holds_past_reach(const Entities& e, bool scope, bool windup_only, std::uint32_t u) {
  if (!scope || e.kind[u] != EntityKind::Troop) return true;
  return windup_only ? e.attack_phase[u] == AttackPhase::Windup
                     : e.attack_phase[u] != AttackPhase::Idle;
}

bool drops_when_doomed(const TargetCtx& ctx, std::uint32_t seeker, std::uint32_t candidate,
                       bool fired_keeps) {
  const auto law = ctx.calib.doomed_target_drop;
  if (law == state::DoomedTargetDrop::Keep || !row_of(ctx, seeker).projectile) return false;
  const bool locked = ctx.ents.fired_at[seeker] == ctx.ents.id_of(candidate);
  const bool counts =
      locked && (fired_keeps || law == state::DoomedTargetDrop::ProjectileAttackers);
  return !counts;
}

std::int32_t locked_hold_beyond(const Entities& e, const Calib& c, std::uint32_t u) {
  if (entity::is_crown_tower(e.kind[u]) &&
      c.tower_cancel_range.kind == state::TowerCancelRange::Kind::Beyond)
    return c.tower_cancel_range.beyond;
  return c.cancel_hit_from_long_distance_range;
}

bool enemy_in_wake_range(const TargetCtx& ctx, std::uint32_t hiding,
                         std::vector<std::uint32_t>& buffer) {
  const Entities& e = ctx.ents;
  require_slot(e, hiding);
  const CardDef& row = row_of(ctx, hiding);
  const std::int32_t r = add(add(add(std::max(row.range, row.sight_range),
                                     std::max(0, ctx.calib.extra_sight_range_to_crown_towers)),
                                 std::max(0, ctx.calib.extra_sight_range_to_building)),
                             ctx.hash.max_radius);
  ctx.hash.neighbours_within(e.pos, e.pos[hiding].x, e.pos[hiding].y, r, buffer);
  const bool attack_reach = ctx.calib.hide_rise_trigger == state::RiseTrigger::EnemyInAttackRange;
  for (std::uint32_t c : buffer) {
    if (!can_target(ctx, hiding, c, false)) continue;
    const std::int32_t reach = attack_reach ? row.range : sight_toward(ctx, hiding, c);
    if (reaches(ctx, hiding, reach, e.radius[hiding], c)) return true;
  }
  return false;
}

bool detail::inside_minimum(const TargetCtx& ctx, std::uint32_t seeker, std::uint32_t candidate,
                            std::int32_t min) {
  const Entities& e = ctx.ents;
  const std::int64_t r =
      add(add<std::int64_t>(e.radius[seeker], e.radius[candidate]), std::int64_t{min});
  return e.pos[seeker].dist2(e.pos[candidate]) < mul(r, r);
}

bool walker_refuses_doomed_princess(const TargetCtx& ctx, std::uint32_t seeker,
                                    std::uint32_t candidate) {
  return refuses_doomed_princess(ctx, seeker, candidate);
}

}  // namespace skirmosim::target

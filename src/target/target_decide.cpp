// The per-unit target decision: keep, rescan, drop at the chase limit, or hold while held.

#include "core/fixed.hpp"
#include "target/target.hpp"

namespace skirmosim::target {

using card::CardDef;
using fixed::add;
using state::Calib;

namespace {

// Whether the target is within the unit's sight: flattened, as every chase asks it.
[[gnu::flatten]] bool sees(const TargetCtx& ctx, std::uint32_t u, std::int32_t sight,
                           std::uint32_t t) {
  return reaches(ctx, u, sight, ctx.ents.radius[u], t);
}

// The chase steps for a live target outside the keep reach, which can_target passes with the
// unit's shot lock, taken into the decision in hand rather than into a copy handed back.
void chase(const TargetCtx& ctx, std::uint32_t u, const CardDef& row, EntityId t, TargetDecision& d,
           std::vector<std::uint32_t>& buffer) {
  const Entities& e = ctx.ents;
  const Calib& k = ctx.calib;
  const bool sight_law = k.chase_drop_range == state::ChaseDropRange::ClientSightMinus1000;
  const bool applies = chase_drop_applies(e, sight_law, u, t.index);
  // Between two troops the sight has no extra range, and sight_toward is not asked.
  const bool troops = e.kind[u] == EntityKind::Troop && e.kind[t.index] == EntityKind::Troop;
  const std::int32_t sight = troops ? row.sight_range : sight_toward(ctx, u, t.index);
  const bool in_sight = sees(ctx, u, sight, t.index);
  const bool slides = e.knock_ms[t.index] > 0 || e.push_active[t.index];
  if (k.chase_drop_knocked == state::ChaseDropKnocked::ClientHoldsKnocked && applies && slides &&
      in_sight) {
    d.target = t;
    return;
  }
  // Asked only where a law reads it: the sight test above has taken the same difference.
  const auto past = [&] { return past_chase_limit(k.chase_drop_measure, row, e, u, t.index); };
  if (applies && e.chase_inside[u] == t && past() && walks_away(ctx, u, t.index)) {
    if (crowded(ctx, u)) {
      buffer.clear();
      d.target = scan_rings(ctx, u, t, true);
    } else {
      d.target = scan_with(ctx, u, buffer, t, true);
    }
    d.chase_dropped = true;
    d.dropped = t;
    return;
  }
  // A target chased is most often the best again, and a scan told so looks only near it. The
  // decision passed the target through can_target before the chase; with no shot doomed to kill
  // it, the shot lock changes nothing there, so a target in sight needs neither test again.
  const bool takeable = in_sight && !ctx.doomed[t.index];
  const std::optional<EntityId> found = scan_guessing(ctx, u, row, buffer, t.index, takeable);
  if (!sight_law || in_sight) {
    d.target = found;
    return;
  }
  const bool let_go = ((k.chase_hold_past_limit == state::ChaseHoldPastLimit::InsideOnly ||
                        e.kind[u] != EntityKind::Troop) &&
                       past()) ||
                      (k.chase_hold_scope == state::ChaseHoldScope::Client15535WalkersOnly &&
                       (!walking_now(e, u) || e.attack_ms[u] > 0)) ||
                      (k.slap_flight_sight_hold == state::SlapFlightSightHold::Client15535LetGo &&
                       ctx.slap_air[t.index]);
  d.target = found || let_go ? found : std::optional<EntityId>(t);
  return;
}

// Whether the unit may still take its target, and whether the target is in the reach it keeps
// it in: flattened, as the decision asks both of every target held.
[[gnu::flatten]] bool still_targets(const TargetCtx& ctx, std::uint32_t u, const CardDef& row,
                                    std::uint32_t t) {
  return still_takes(ctx, u, row, t);
}
[[gnu::flatten]] bool keeps_in(const TargetCtx& ctx, std::uint32_t u, const CardDef& row,
                               std::int32_t reach, std::uint32_t t) {
  return reaches(ctx, u, reach, keep_own_radius(ctx.ents, ctx.calib, u, row), t);
}

}  // namespace

TargetDecision decide_chase(const TargetCtx& ctx, std::uint32_t u, const CardDef& row,
                            std::vector<std::uint32_t>& buffer) {
  require(u < ctx.ents.len(), "an entity slot outside the table");
  TargetDecision d;
  d.unit = u;
  chase(ctx, u, row, *ctx.ents.target[u], d, buffer);
  return d;
}

TargetDecision decide(const TargetCtx& ctx, std::uint32_t u, std::vector<std::uint32_t>& buffer) {
  require(u < ctx.ents.len(), "an entity slot outside the table");
  return decide(ctx, u, ctx.cards.row(ctx.ents.card[u]), buffer);
}

TargetDecision decide(const TargetCtx& ctx, std::uint32_t u, const CardDef& row,
                      std::vector<std::uint32_t>& buffer) {
  const Entities& e = ctx.ents;
  const Calib& k = ctx.calib;
  require(u < e.len(), "an entity slot outside the table");
  TargetDecision d;
  d.unit = u;
  const std::optional<EntityId> cur = e.target[u];
  const bool live = cur && e.is_alive(*cur);
  const auto keep = [&] {
    d.target = live ? cur : std::nullopt;
    return d;
  };
  // Inline at each of its calls: left to the inliner it is kept out of line once the decision
  // grows, at a call for every unit that rescans.
  const auto rescan = [&]() __attribute__((always_inline)) {
    d.target = scan(ctx, u, buffer, &row);
    return d;
  };

  if (e.deploy_ms[u] > 0) return d;
  if (e.hide[u] == HideState::Hidden ||
      (e.hide[u] == HideState::Rising && k.hide_rise_law == state::RiseLaw::EngineRisingPhase)) {
    d.cancel_attack = true;
    return d;
  }
  const bool knocked = e.knock_ms[u] > 0 || e.push_active[u];
  if (e.stun_ms[u] > 0 || knocked || e.death_slide_radius[u] > 0 || e.hooked_by[u]) {
    if (e.stun_ms[u] != 0 || e.death_slide_radius[u] > 0) return keep();
    if (k.knocked_target_hold == state::KnockedTargetHold::Client15535SightKeep && live &&
        knocked && !entity::is_crown_tower(e.kind[cur->index]) &&
        !reaches(ctx, u, add(sight_toward(ctx, u, cur->index), k.range_extension_to_keep_target),
                 e.radius[u], cur->index))
      return rescan();
    if (e.hooked_by[u]) return keep();
    if (!(k.knocked_lost_target == state::KnockedLostTarget::Client15535Rescans && !live))
      return keep();
  }

  if (e.kind[u] == EntityKind::KingTower && !ctx.king_active[team_index(e.team[u])]) return d;
  if (e.retarget_on_resume[u]) {
    d.resumed = true;
    return rescan();
  }
  // A tower or building that holds nothing most often has no enemy in sight, which is told without
  // the scan; the Target phase asks the troops at rest before deciding.
  if (!cur)
    return e.kind[u] != EntityKind::Troop &&
                   sees_no_foe(ctx, u, row, filed_rows(ctx.hash, other_side(e.team[u])))
               ? d
               : rescan();
  const std::uint32_t t = cur->index;
  if (!live || !still_targets(ctx, u, row, t)) {
    d.cancel_attack = e.target_locked[u] && !dropped_for_doom(ctx, u, *cur);
    return rescan();
  }
  if (inside_minimum_range(ctx, u, row, t)) {
    d.cancel_attack = true;
    return rescan();
  }

  const std::int32_t plain = add(row.range, k.range_extension_to_keep_target);
  if (k.preserve_target_if_hit_started &&
      k.preserve_target_scope == state::PreserveTargetScope::AllAttackers && e.target_locked[u]) {
    if (reaches(ctx, u, add(row.range, locked_hold_beyond(e, k, u)), e.radius[u], t)) return keep();
    d.cancel_attack = true;
    chase(ctx, u, row, *cur, d, buffer);
    return d;
  }
  if (k.preserve_target_if_hit_started &&
      k.preserve_target_scope == state::PreserveTargetScope::ProjectileAttackersOnly &&
      row.projectile) {
    const bool holds = holds_past_reach(
        e, k.projectile_hold_scope == state::ProjectileHoldScope::ClientTroopInAttack,
        k.attack_cycle == state::AttackCycle::WindupLoadTime, u);
    const std::int32_t ext = holds ? HELD_EXTENSION : k.range_extension_to_keep_target;
    bool tested = true;
    if (e.launched_beyond[u])
      tested = k.launch_beyond_position == state::LaunchBeyondPosition::Client15535AfterMove &&
               entity::is_crown_tower(e.kind[u]) && reaches(ctx, u, row.range, e.radius[u], t);
    if (tested && reaches(ctx, u, add(row.range, ext), keep_own_radius(e, k, u, row), t))
      return keep();
    chase(ctx, u, row, *cur, d, buffer);
    return d;
  }
  if (keeps_in(ctx, u, row, plain, t)) return keep();
  chase(ctx, u, row, *cur, d, buffer);
  return d;
}

}  // namespace skirmosim::target

// Transformations: a unit becomes another catalogue row in its own slot, at once or when its
// hitpoints cross its card's threshold.

#include <algorithm>
#include <tuple>

#include "core/fixed.hpp"
#include "state/battle_state.hpp"
#include "state/listed.hpp"
#include "state/mechanics/live_units.hpp"

namespace skirmosim::state {

using card::CardDef;
using fixed::mul;

// Rewrites the slot's columns in place from row `r`, so the unit keeps its id. Hitpoints and their
// maximum are not written here: a unit that crossed its threshold goes on with what it had left.
void BattleCore::rebind_unit(std::uint32_t slot, std::uint16_t r, bool reset_target) {
  require(slot < ents.len(), "an entity slot outside the table");
  const CardDef& d = row(r);
  const bool building = d.kind == card::CardKind::Building;
  // The drag is ended while `hooked_by` still names the hooker, as the building block further down
  // clears that column.
  if (building && ents.hooked_by[slot]) {
    const EntityId hooker = *ents.hooked_by[slot];
    end_drag(slot, hooker.index, hooker.generation);
  }
  const auto m = cards().level_multiplier(r, ents.level[slot]);
  require(m.ok(), "the transformation's level validated at deploy");
  const std::int32_t pct = m.value();
  const Calib& c = config.calib;
  Entities& e = ents;
  e.card[slot] = r;
  // Traits are only added: the bits of the row left behind stay set in the mask.
  scratch.live_units.traits |= row_traits(d);
  e.kind[slot] = building ? EntityKind::Building : EntityKind::Troop;
  // The multiplier is a percentage, and the product is taken in 64 bits before the cut: 75 damage
  // at 121 gives 9075 / 100 = 90.
  e.damage[slot] = fixed::narrow<std::int32_t>(mul<std::int64_t>(d.damage, pct) / 100);
  e.death_damage[slot] = fixed::narrow<std::int32_t>(mul<std::int64_t>(d.death_damage, pct) / 100);
  e.radius[slot] = d.collision_radius;
  spatial.reshaped();
  e.mass[slot] = d.mass;
  e.flying[slot] = d.flying_height > 0;
  e.speed[slot] = row_speed(r);

  // `tunnel_step` keeps a route as long as `route_goal` names the same cell, so the goal has to go
  // together with the route or the emptied route would pass for a finished one.
  e.route[slot].clear();
  e.route_goal[slot].reset();
  e.seg_dir[slot] = Vec2{};
  e.move_frac[slot] = Vec2{};
  e.move_ticks[slot] = 0;
  e.avoid_offset[slot] = 0;
  e.last_plan_tick[slot] = tick;
  e.charge_progress[slot] = 0;
  e.charged[slot] = false;
  e.jumping[slot] = false;
  e.dash_state[slot] = DashState::None;
  e.dash_mark[slot] = 0;
  e.dash_goal[slot] = Vec2{};
  e.dash_target[slot].reset();
  e.dash_blocked[slot] = false;
  e.dash_immune_until[slot] = 0;
  e.special_ms[slot] = 0;
  e.special_on[slot].reset();
  e.hide[slot] = HideState::Up;
  e.hide_ms[slot] = 0;
  e.spawn_ms[slot] = 0;
  e.spawn_wave_left[slot] = 0;
  e.life_state[slot] = 0;
  e.life_ms[slot] = 0;
  e.life_n[slot] = 0;
  e.life_target[slot].reset();
  e.stagger_ms[slot] = 0;
  e.death_slide_centre[slot] = Vec2{};
  e.death_slide_radius[slot] = 0;
  e.death_slide_until[slot] = 0;
  e.death_slide_end[slot] = Vec2{};
  e.kamikaze_from[slot] = 0;
  e.mana_ms[slot] = 0;
  e.enchant_state[slot] = 0;
  e.enchant_ms[slot] = 0;
  e.enchant_picks[slot].clear();
  // A troop keeps a knockback or push under way across the change; only a building drops them.
  if (building) {
    e.knock_rem[slot] = Vec2{};
    e.knock_ms[slot] = 0;
    e.push_target[slot] = Vec2{};
    e.push_speed[slot] = 0;
    e.push_applied[slot] = Vec2{};
    e.push_neighbours[slot] = 0;
    e.push_active[slot] = false;
    e.hooked_by[slot].reset();
    e.drag_idle[slot] = false;
  }
  // Without a reset the unit keeps its target, its lock and the progress of its swing, which then
  // run on under the new row's values.
  if (reset_target || c.transform_attack_state == TransformAttackState::ResetAlways) {
    e.target[slot].reset();
    e.target_locked[slot] = false;
    e.attack_phase[slot] = AttackPhase::Idle;
    e.attack_ms[slot] = 0;
    e.attack_load_ms[slot] = 0;
    e.retarget_wait[slot] = 0;
    e.target_doomed[slot] = false;
    e.fired_at[slot].reset();
    e.launched_beyond[slot] = false;
    e.chase_dropped[slot].reset();
    e.chase_inside[slot].reset();
    e.load_hold[slot] = 0;
    e.landed_at[slot] = 0;
    e.attack_seq[slot] = 0;
    const EntityId id = e.id_of(slot);
    auto& sw = scratch.switched;
    // An id already listed is not added again, so two resets of one unit leave one entry.
    if (std::find(sw.begin(), sw.end(), id) == sw.end()) sw.push_back(id);
  }
  if (c.transform_redeploy == TransformRedeploy::NewRowDeployTime)
    e.deploy_ms[slot] = d.deploy_time_ms;
  // These two columns can be shorter than the entity table, so they grow to reach the slot before
  // the write: slot 5 with 3 entries makes 6. The new row's lifetime then starts in full, with
  // nothing accrued.
  if (lifetime_ms.size() <= slot) lifetime_ms.resize(slot + 1);
  if (lifetime_acc.size() <= slot) lifetime_acc.resize(slot + 1, 0);
  lifetime_ms[slot] = d.lifetime_ms;
  lifetime_acc[slot] = 0;
  spatial.rebuild(ents);
}

// Collects the crossings first and applies them after the scan, so a rebind cannot change what the
// scan reads and a unit changes row at most once a call. Without `only`, the scan covers all live
// slots.
void BattleState::health_triggers(std::optional<std::span<const std::uint32_t>> only) {
  if (!any_live(*this, trait::TRANSFORM_AT_HP)) return;
  const bool strictly = config.calib.transform_compare == TransformCompare::StrictlyBelow;
  // (creation order, slot, row, reset) now, and (creation order, entry) after the delay.
  std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint16_t, bool>> now;
  std::vector<std::pair<std::uint32_t, Scheduled>> later;
  const bool up = only && ascending(*only);
  for (std::uint32_t i : ents.live_indices()) {
    // A live slot can still stand at zero hitpoints; such a unit does not transform.
    if (ents.hp[i] < 1) continue;
    if (only && !names(*only, up, i)) continue;
    const auto& t = row(ents.card[i]).transform_at_hp;
    if (!t) continue;
    // Both sides are multiplied out, so no division rounds the threshold. At 50 percent of 1001
    // the right side is 50050: 500 hitpoints (50000) cross it, 501 (50100) do not. At 50 percent
    // of 1000, exactly 500 crosses only when the comparison is not strict.
    const std::int64_t lhs = mul<std::int64_t>(ents.hp[i], 100);
    const std::int64_t rhs = mul<std::int64_t>(t->pct, ents.max_hp[i]);
    if (strictly ? !(lhs < rhs) : !(lhs <= rhs)) continue;
    const EntityId id = ents.id_of(i);
    // Hitpoints can stay under the threshold all through the delay, so without this test each call
    // would schedule the same change again.
    const bool pending = std::any_of(scheduled.begin(), scheduled.end(), [&](const Scheduled& s) {
      const auto* a = std::get_if<action::Transform>(&s.action);
      return a != nullptr && a->entity == id;
    });
    if (pending) continue;
    if (t->delay_ms <= 0)
      now.emplace_back(ents.creation_seq[i], i, t->unit, t->reset_target);
    else
      later.emplace_back(ents.creation_seq[i],
                         Scheduled{t->delay_ms, action::Transform{id, t->unit, t->reset_target}});
  }
  if (now.empty() && later.empty()) return;
  // Changes are applied in order of creation, whatever order the scan met the slots in;
  // `rebind_unit` appends to the switched list, so this order shows there too.
  std::stable_sort(now.begin(), now.end(),
                   [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  for (const auto& [seq, slot, r, reset] : now) rebind_unit(slot, r, reset);
  std::stable_sort(later.begin(), later.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // Each entry carries the id and row read at the crossing, and joins the schedule only after the
  // immediate changes are done.
  for (auto& [seq, entry] : later) scheduled.push_back(std::move(entry));
}

}  // namespace skirmosim::state

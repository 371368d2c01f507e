// The entity store section of the state hash: the free list, the counters and every slot.
#include "state/snapshot/sections.hpp"

namespace skirmosim::state::snapshot {

namespace {

// A column entry of a slot; a column shorter than the slot count is a broken invariant.
template <class Column>
decltype(auto) column_at(const Column& c, std::uint32_t i) {
  // Reads below that index a column directly, such as combo_ix[i], do so only after this check has
  // passed for the same column and slot, or after a size test of their own.
  require(i < c.size(), "entity column shorter than the slot count");
  // The decltype(auto) return passes on what the column's own operator[] gives, so a long entry
  // such as a route is read by reference and not copied.
  return c[i];
}

// The law-dependent rows, fixed for the whole battle.
struct LawRows {
  // On for any post_kill_wait but None, so AttackFinish turns on both this row and target_doomed.
  bool retarget_wait;
  bool target_doomed;
  bool launched_beyond;
  bool chase_values;
  // Must stay declared before chase_lane_walk: members are initialised in declaration order, and
  // that one's initialiser reads this one.
  bool chase_last_pos;
  bool chase_lane_walk;
  bool load_hold;
  bool landed_at;
  // Gates two columns, spawn_lane and lane_window_end.
  bool spawn_lane;
  bool fired_at;
  bool stagger_ms;
  bool death_slide_end;
  bool dash;

  explicit LawRows(const Calib& c)
      : retarget_wait(c.post_kill_wait != PostKillWait::None),
        target_doomed(c.post_kill_wait == PostKillWait::AttackFinish),
        launched_beyond(c.preserve_target_scope == PreserveTargetScope::ProjectileAttackersOnly),
        chase_values(c.chase_drop_range == ChaseDropRange::ClientSightMinus1000),
        chase_last_pos(c.chase_drop_walking_away == ChaseDropWalkingAway::Client15535GrowingAway),
        chase_lane_walk(chase_last_pos &&
                        c.chase_rescan_pass_over != ChaseRescanPassOver::DropTick),
        load_hold(c.load_timer_target_loss == LoadTimerTargetLoss::Client15535StandsAfterWalkLoss),
        landed_at(c.jump_landing_scope == JumpLandingScope::Client15535WholeTick),
        spawn_lane(c.first_tower_pick != FirstTowerPick::CurrentX),
        fired_at(c.doomed_target_drop != DoomedTargetDrop::Keep),
        stagger_ms(c.formation_stagger_wait == StaggerWait::Client16402),
        death_slide_end(c.death_slide_aim == DeathSlideAim::FixedEndPoint),
        dash(c.dash_attack == DashAttack::ClientDash) {}
};

// The binding names each member of BuffSlot, so a member added there fails to compile here until
// someone decides whether it is hashed.
void buff_slot(Feed& f, const card::CardDb& cards, const BuffSlot& b) {
  const auto& [id, ms, pulse_ms, pulse_amount, source, src_level, crown_amount, reach_hidden] = b;
  f.wide(id);
  f.i32(ms);
  f.i32(pulse_ms);
  f.i32(pulse_amount);
  if (source) f.point(*source);
  // id is one above the number the lookup takes, so id 5 asks about 4. The zero test must come
  // first, or 0 - 1u would wrap to the top of the unsigned range.
  if (id != 0 && buff_with_death_spawn(cards, id - 1u)) f.i32(src_level);
  if (crown_amount > 0) f.i32(crown_amount);
  // The tag has no value after it: its presence is the value.
  if (reach_hidden) f.tag(tag_of("RHID"));
}

void chase_value(Feed& f, const std::optional<EntityId>& v) {
  if (!v) return;
  f.flag(true);
  f.id(*v);
}

}  // namespace

// The order of the feeds is part of the hash. Moving, adding or dropping one changes the result
// for the same battle, and load_with then refuses documents saved earlier, because the hash it
// rebuilds no longer equals the saved one. The legacy form leaves out creation_counter and
// lifetime_acc and puts one fixed filler where the longer middle part of a live slot would go.
void feed_entities(Feed& f, const BattleState& s, bool legacy) {
  // Naming each column makes a new one fail to compile here until it is fed or knowingly left out.
  // The names follow the declaration order of the store, while the feeds below keep an order of
  // their own: attack_load_ms, for one, comes near the end of the slot.
  const auto& [generation, alive, free, team_counter, creation_counter, team, kind, card, level,
               team_seq, spawn_tick, creation_seq, pos, hp, max_hp, shield, damage, death_damage,
               radius, mass, speed, flying, target, target_locked, attack_phase, attack_ms,
               attack_load_ms, deploy_ms, stun_ms, buffs, retarget_on_resume, retarget_wait,
               target_doomed, fired_at, launched_beyond, life_state, life_ms, life_target, life_n,
               reveal_from, mana_ms, attached_to, attach_offset, attack_seq, enchant_state,
               enchant_ms, enchant_picks, enchant, parry_ms, idle_back, chase_dropped, chase_inside,
               chase_last_pos, chase_lane_walk, load_hold, landed_at, combo_ix, spawn_lane,
               lane_window_end, stagger_ms, death_slide_centre, death_slide_radius,
               death_slide_until, death_slide_end, kamikaze_from, acquirable_from, dash_state,
               dash_mark, dash_goal, dash_target, dash_blocked, dash_immune_until, special_ms,
               special_on, hooked_by, drag_idle, tunnel_dest, grounded_ms, cloned, knock_rem,
               push_applied /* per-tick working value */,
               push_neighbours /* per-tick working value */, knock_ms, push_target, push_speed,
               push_active, jumping, hide, hide_ms, spawn_ms, spawn_wave_left, spawned_by,
               source /* the card that made the unit, for views only */, charge_progress, charged,
               move_frac, route, route_goal, last_plan_tick, seg_dir, move_ticks, stomp_clock,
               facing, avoid_offset] = s.ents;
  const card::CardDb& cards = s.cards();
  // The rows come from the battle's own calibration. A load puts the document's calibration in
  // place before it hashes, so saving and loading choose the same rows.
  const LawRows laws(s.calib());

  // The free list goes in as it is stored, not sorted, so the same free slots in another order are
  // different input.
  f.count(free.size());
  for (std::uint32_t i : free) f.u32(i);
  f.u32(team_counter[0]);
  f.u32(team_counter[1]);
  if (!legacy) f.u32(creation_counter);
  // The size of alive is the slot count that the other columns are measured against.
  f.count(alive.size());
  for (std::uint32_t i = 0; i < alive.size(); ++i) {
    // Generation is fed for dead slots too, ahead of the alive flag.
    f.u32(column_at(generation, i));
    f.flag(alive[i]);
    // A dead slot adds just its generation and a false flag. Whatever its other columns still hold
    // stays out of the hash, and its card number is never looked up.
    if (!alive[i]) continue;
    const card::CardDef& row = cards.row(column_at(card, i));
    f.wide(column_at(team, i));
    f.wide(column_at(kind, i));
    f.wide(column_at(card, i));
    f.i32(column_at(level, i));
    f.u32(column_at(team_seq, i));
    f.u32(column_at(spawn_tick, i));
    f.point(column_at(pos, i));
    f.i32(column_at(hp, i));
    f.i32(column_at(max_hp, i));
    f.i32(column_at(shield, i));
    f.i32(column_at(damage, i));
    f.i32(column_at(death_damage, i));
    f.i32(column_at(radius, i));
    f.minus_one(column_at(mass, i));
    f.i32(column_at(speed, i));
    f.flag(column_at(flying, i));
    f.flagged_id(column_at(target, i));
    f.flag(column_at(target_locked, i));
    f.wide(column_at(attack_phase, i));
    f.i32(column_at(attack_ms, i));
    f.i32(column_at(deploy_ms, i));
    f.i32(column_at(stun_ms, i));
    if (legacy) {
      f.zeros(4);
    } else {
      for (const BuffSlot& b : status::slots_of(buffs, i)) buff_slot(f, cards, b);
      f.i32(column_at(stomp_clock, i));
      f.flag(column_at(retarget_on_resume, i));
      // A column whose law is off adds nothing, not even a zero, so its contents cannot change the
      // hash under that calibration.
      if (laws.retarget_wait) f.i32(column_at(retarget_wait, i));
      if (laws.target_doomed) f.flag(column_at(target_doomed, i));
      if (laws.launched_beyond) f.flag(column_at(launched_beyond, i));
      // Here the card decides instead of the law: the four life columns count only for a unit
      // whose card row has life_state.
      if (row.life_state) {
        f.wide(column_at(life_state, i));
        f.i32(column_at(life_ms, i));
        f.zero_filled_id(column_at(life_target, i));
        f.u32(column_at(life_n, i));
      }
      if (row.invisible_when_idle) f.u32(column_at(reveal_from, i));
      if (row.mana && row.mana->collect) f.i32(column_at(mana_ms, i));
      // The offset counts only while there is a carrier; one left over on an unattached unit is
      // not fed.
      if (const auto& carrier = column_at(attached_to, i)) {
        f.id(*carrier);
        f.point(column_at(attach_offset, i));
      }
      // A far shooter's choice is not fed: the snapshot keeps it, the hash does not.
      if (row.attack_select || (row.evo && row.evo->snipe)) f.wide(column_at(attack_seq, i));
      if (row.enchant) {
        f.wide(column_at(enchant_state, i));
        f.i32(column_at(enchant_ms, i));
        ids(f, column_at(enchant_picks, i));
      }
      // An enchant depends on the unit, not on its card or a law, so the block opens with a tag,
      // and a unit without one writes nothing.
      if (const auto& e = column_at(enchant, i)) {
        const auto& [e_source, e_card, e_level, e_count, e_finish_ms] = *e;
        f.tag(tag_of("ENCH"));
        f.id(e_source);
        f.wide(e_card);
        f.i32(e_level);
        f.u32(e_count);
        f.i32(e_finish_ms);
      }
      if (row.parry) f.i32(column_at(parry_ms, i));
      if (row.idle_buff) f.u32(column_at(idle_back, i));
      if (laws.chase_values) {
        chase_value(f, column_at(chase_dropped, i));
        chase_value(f, column_at(chase_inside, i));
      }
      if (laws.chase_last_pos) f.point(column_at(chase_last_pos, i));
      if (laws.chase_lane_walk) f.flag(column_at(chase_lane_walk, i));
      if (laws.load_hold) f.wide(column_at(load_hold, i));
      if (laws.landed_at) f.u32(column_at(landed_at, i));
      // Zero is the silent case: a unit at index 0 writes neither tag nor number, one at index 2
      // writes COMB and then 2.
      if (column_at(combo_ix, i) != 0) {
        f.tag(tag_of("COMB"));
        f.wide(combo_ix[i]);
      }
      if (laws.spawn_lane) {
        f.wide(column_at(spawn_lane, i));
        f.u32(column_at(lane_window_end, i));
      }
      if (laws.fired_at) f.zero_filled_id(column_at(fired_at, i));
      if (laws.stagger_ms) f.i32(column_at(stagger_ms, i));
      // The radius decides for the whole block. At radius 0 neither centre, until nor end is fed,
      // whatever they hold; above 0, until is still left out when it is 0 and the end point when
      // its law is off.
      if (column_at(death_slide_radius, i) > 0) {
        f.point(column_at(death_slide_centre, i));
        f.i32(death_slide_radius[i]);
        if (column_at(death_slide_until, i) != 0) f.u32(death_slide_until[i]);
        if (laws.death_slide_end) f.point(column_at(death_slide_end, i));
      }
      if (row.kamikaze_time_ms > 0) f.u32(column_at(kamikaze_from, i));
      // Fed only while it lies in the future: at tick 100 a value of 101 goes in, but 100 or 60
      // does not. Once the tick is reached, two battles that differ only in this old value hash
      // alike.
      if (column_at(acquirable_from, i) > s.tick) f.u32(acquirable_from[i]);
      if (laws.dash) {
        f.wide(column_at(dash_state, i));
        f.u32(column_at(dash_mark, i));
        f.point(column_at(dash_goal, i));
        f.flagged_id(column_at(dash_target, i));
        f.flag(column_at(dash_blocked, i));
        f.u32(column_at(dash_immune_until, i));
      }
      // Three cases: with an id, true, the id and the time are fed; without one but with 300 ms
      // left, false and 300; without either, nothing.
      if (const auto& on = column_at(special_on, i)) {
        f.flag(true);
        f.id(*on);
        f.i32(column_at(special_ms, i));
      } else if (column_at(special_ms, i) != 0) {
        f.flag(false);
        f.i32(special_ms[i]);
      }
      f.bare_id(column_at(hooked_by, i));
      if (column_at(drag_idle, i)) f.tag(tag_of("IDLE"));
      // This column may be shorter than the slot count, so it is tested by size and not through
      // column_at. A missing entry and an empty one both write nothing.
      if (i < tunnel_dest.size() && tunnel_dest[i]) {
        f.tag(tag_of("TUNL"));
        f.point(*tunnel_dest[i]);
      }
      if (column_at(grounded_ms, i) > 0) {
        f.tag(tag_of("GRND"));
        f.i32(grounded_ms[i]);
      }
      // A lone constant marks a clone; other units write nothing here.
      if (column_at(cloned, i)) f.u32(0xC1);
      // From here to attack_load_ms each call is made for any live unit in the current form, with
      // no law or card test.
      f.point(column_at(knock_rem, i));
      f.i32(column_at(knock_ms, i));
      f.point(column_at(seg_dir, i));
      f.u32(column_at(move_ticks, i));
      f.wide(column_at(hide, i));
      f.i32(column_at(hide_ms, i));
      f.i32(column_at(spawn_ms, i));
      f.i32(column_at(spawn_wave_left, i));
      f.flagged_id(column_at(spawned_by, i));
      f.i32(column_at(charge_progress, i));
      f.flag(column_at(charged, i));
      f.point(column_at(facing, i));
      f.i32(column_at(avoid_offset, i));
      f.point(column_at(push_target, i));
      f.i32(column_at(push_speed, i));
      f.flag(column_at(push_active, i));
      f.flag(column_at(jumping, i));
      f.u32(column_at(creation_seq, i));
      f.i32(column_at(attack_load_ms, i));
    }
    // Both forms meet again here, so the route and lifetime feeds below also shape the legacy
    // hash.
    f.point(column_at(move_frac, i));
    const auto& r = column_at(route, i);
    // The length goes before the points, which keeps the end of the route apart from the goal that
    // follows.
    f.count(r.size());
    for (Vec2 p : r) f.point(p);
    f.flagged_point(column_at(route_goal, i));
    f.u32(column_at(last_plan_tick, i));
    // A lifetime column that stops short of this slot is no error: the slot is fed as having no
    // lifetime.
    f.minus_one(i < s.lifetime_ms.size() ? s.lifetime_ms[i] : std::nullopt);
    // A missing accumulator counts as 0, the same as a stored 0.
    if (!legacy)
      f.u32(i < s.lifetime_acc.size() ? static_cast<std::uint32_t>(s.lifetime_acc[i]) : 0u);
  }
}

}  // namespace skirmosim::state::snapshot

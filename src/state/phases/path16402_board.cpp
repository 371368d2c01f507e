// The contact board of the 16402 path phase: the per-slot masks and one body per slot.

#include <algorithm>

#include "spell/definitions.hpp"
#include "state/held.hpp"
#include "state/phases/path16402_steps.hpp"

namespace skirmosim::state::p16402 {

namespace {

bool live_run_unit(const BattleState& s, const std::optional<EntityId>& id) {
  return id && s.ents.is_alive(*id);
}

void mark(std::vector<std::uint8_t>& mask, const BattleState& s,
          const std::optional<EntityId>& id) {
  if (live_run_unit(s, id)) mask[id->index] = 1;
}

// Native mass: the unit's own, else grown with the cube of its radius; 1 to 20.
std::int32_t body_mass(const Entities& e, std::uint32_t i, std::int32_t r) {
  std::int64_t m = e.mass[i].value_or(0);
  if (m == 0) m = fixed::mul<std::int64_t>(r, fixed::mul<std::int64_t>(r, r) / 1000) / 62500;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(m, 1, 20));
}

const BuffDef* buff_row(const BattleState& s, const std::optional<BuffApply>& a) {
  // A hit names its buff by row, where a buff slot holds row + 1.
  if (!a || a->buff >= s.cards().buffs.size()) return nullptr;
  return &s.cards().buffs[a->buff];
}

// An attracting area this tick: centre (subtiles), its hit, its time value and its duration.
struct Source {
  Vec2 centre;
  const card::SpellHit* hit = nullptr;
  std::int32_t time_ms = 0;
  std::int32_t life_ms = 0;
};

std::optional<Source> source_of(const BattleState& s, const Spell& sp) {
  if (const auto* a = std::get_if<motion::Attached>(&sp.motion)) {
    const card::AttachedArea* def = spell::attached_def(s.cards(), sp.card, a->part);
    if (def == nullptr) return std::nullopt;
    return Source{a->pos, &def->hit, a->life_ms, def->life_ms};
  }
  const auto* pulse = std::get_if<motion::Pulsing>(&sp.motion);
  if (pulse == nullptr || sp.card >= s.cards().rows.size()) return std::nullopt;
  const auto& def = s.row(sp.card).spell;
  if (!def) return std::nullopt;
  const auto* area = def->shape.get_if<card::SpellShape::PulsingAreaEffect>();
  if (area == nullptr) return std::nullopt;
  return Source{pulse->pos, &area->hit, pulse->life_ms, area->life_ms};
}

// The pull of attracting pulsing and attached areas on every live unit, from the start-of-tick
// positions.
void attract(BattleState& s) {
  Pass16402& p = s.scratch.pass16402;
  const Calib& c = s.calib();
  const Entities& e = s.ents;
  for (const Spell& sp : s.spells) {
    const std::optional<Source> src = source_of(s, sp);
    if (!src) continue;
    const card::SpellHit& hit = *src->hit;
    const BuffDef* b1 = buff_row(s, hit.buff);
    const BuffDef* b2 = buff_row(s, hit.buff2);
    const std::int32_t pct = b1 != nullptr && b1->attract_pct != 0 ? b1->attract_pct
                             : b2 != nullptr                       ? b2->attract_pct
                                                                   : 0;
    if (pct == 0) continue;
    const bool counts = c.attract_onset == AttractOnset::AreaFirstTick
                            ? src->time_ms > 0
                            : -c.tick_ms < src->time_ms && src->time_ms < src->life_ms;
    if (!counts) continue;
    for (const std::uint32_t i : e.live_indices()) {
      const std::int32_t base =
          c.attract_base == AttractBase::BaseSpeed ? e.speed[i] : s.effective_speed(i);
      if (base < fixed::SUBTILE_PER_MILLITILE) continue;
      const bool airborne = e.flying[i] && e.grounded_ms[i] <= 0;
      if (hit.only_enemies && e.team[i] == sp.team) continue;
      if (airborne ? !hit.hits_air : !hit.hits_ground) continue;
      if (e.kind[i] != EntityKind::Troop && hit.ignore_buildings) continue;
      const std::int64_t reach = fixed::add<std::int64_t>(
          hit.radius, c.aoe_hit_test == AoeHitTest::EdgeInclusive ? e.radius[i] : 0);
      const Vec2 d = src->centre.sub(e.pos[i]);
      if (d.len2() > fixed::mul(reach, reach)) continue;
      Vec2 pull = native(d);
      move16402::normalize_to(pull, fixed::mul(pct, base / fixed::SUBTILE_PER_MILLITILE) / 100);
      p.pull[i] = p.pull[i].add(pull);
      p.pull_sources[i] = fixed::add(p.pull_sources[i], 1);
    }
  }
}

}  // namespace

void build_masks(BattleState& s) {
  Pass16402& p = s.scratch.pass16402;
  const std::size_t n = s.ents.len();
  for (auto* m :
       {&p.carried, &p.deflected, &p.off_board, &p.no_ally_push, &p.no_enemy_push, &p.warping})
    m->assign(n, 0);
  p.pull.assign(n, Vec2{});
  p.pull_sources.assign(n, 0);
  attract(s);
  for (const SlapRun& r : s.slaps.runs)
    if (r.phase == 2) mark(p.carried, s, r.target);
  for (const auto& [id, until] : s.deflects)
    if (until > s.tick) mark(p.deflected, s, id);
  const auto t = static_cast<std::uint32_t>(s.calib().tick_ms);
  for (const DrillRun& d : s.evo.drills) {
    if (d.under_at == 0 || !s.ents.is_alive(d.id)) continue;
    const auto& evo = s.row(s.ents.card[d.id.index]).evo;
    if (!evo || !evo->drill) continue;
    if (fixed::add(d.under_at, static_cast<std::uint32_t>(evo->drill->hide_ms) / t) > s.tick)
      mark(p.off_board, s, d.id);
  }
  for (const DismountRun& d : s.warps.dismounts) {
    const auto& ability = s.row(d.card).ability;
    const auto* dismount =
        ability ? ability->effect.get_if<card::AbilityEffect::Dismount>() : nullptr;
    if (dismount == nullptr) continue;
    const card::DismountDef& def = dismount->def;
    if (fixed::add(d.made, static_cast<std::uint32_t>(std::max(def.no_collide_ms, 0)) / t) > s.tick)
      mark(p.off_board, s, d.id);
    if (s.calib().dismount_mount_hold_body == DismountMountHoldBody::Client15535NoBody) {
      const std::uint32_t since = s.tick >= d.made ? s.tick - d.made : 0;
      const std::uint32_t hold = static_cast<std::uint32_t>(std::max(def.mount_hold_ms, 0)) / t;
      if (since >= 2 && since <= fixed::add(hold, 2u)) mark(p.off_board, s, d.mount);
    }
  }
  for (const GuardRun& g : s.warps.guards) mark(p.off_board, s, g.guard);
  for (const TombRun& t : s.warps.tombs) {
    const bool tomb = s.ents.is_alive(t.tomb);
    if (!t.pressed || tomb ||
        (s.calib().tomb_monster_step_scope == TombMonsterStepScope::Client15535TombStanding &&
         *t.pressed == s.tick))
      mark(p.off_board, s, t.monster);
  }
  for (const WarpRun& w : s.warps.runs)
    if (!w.arrived) mark(p.warping, s, w.id);
  for (const std::uint32_t i : s.ents.live_indices())
    for (const BuffSlot& b : s.ents.buffs_of(i)) {
      const BuffDef* d = b.id != 0 ? status::slot_def(s.cards().buffs, b) : nullptr;
      if (d == nullptr) continue;
      if (d->no_pushed_by_ally) p.no_ally_push[i] = 1;
      if (d->no_pushed_by_enemy) p.no_enemy_push[i] = 1;
    }
}

void build_board(BattleState& s) {
  const Calib& c = s.calib();
  const Entities& e = s.ents;
  Pass16402& p = s.scratch.pass16402;
  const std::size_t n = e.len();
  const auto cover = move16402::Index::covering(s.arena().cols, s.arena().rows);
  p.index.cols = cover.cols;
  p.index.rows = cover.rows;
  p.index.filed_bodies = 0;
  // A dead slot keeps the empty body: with no radius the index files it nowhere, and every read
  // of a slot by number (a warp's, dash's or chain's target, a goal) asks first that it be alive,
  // while nothing in the pass brings a slot back to life.
  p.board.assign(n, move16402::Body{});
  const bool doomed_static = c.dying_unit_visibility == DyingUnitVisibility::ClientDoomedStatic;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!e.alive[i]) continue;
    move16402::Body& b = p.board[i];
    b.heading = e.facing[i];
    b.pos = b.start = native(e.pos[i]);
    b.offset = e.avoid_offset[i];
    b.seq = e.creation_seq[i];
    b.team = static_cast<std::uint8_t>(e.team[i]);
    b.flying = e.flying[i];
    b.troop = e.kind[i] == EntityKind::Troop;
    b.radius = e.radius[i] / fixed::SUBTILE_PER_MILLITILE;
    b.mass = body_mass(e, i, b.radius);
    const bool held = held_under(e, s.cards().buffs, i, c.full_stop_buff_is_stun);
    const bool doomed = s.scratch.path_doomed[i] != 0;
    const bool unpushed =
        (held && c.held_unit_contact == HeldUnitContact::OutOfThePass) ||
        (e.knock_ms[i] > 0 && c.knock_duration_ms > 0) || e.hooked_by[i].has_value() ||
        (c.spawn_pathfind_body == SpawnPathfindBody::Untouchable && e.tunnel_dest[i]) ||
        p.carried[i] != 0;
    b.alive = true;
    if (p.deflected[i] && c.deflect_contact == DeflectContact::Hidden) b.alive = false;
    if (doomed_static && doomed &&
        c.kamikaze_death_contact == KamikazeDeathContact::Client15535AvoidedNotPushed &&
        s.row(e.card[i]).kamikaze)
      b.alive = false;
    bool chain_off = false;
    for (const ChainRun& r : s.chains)
      if (r.id == e.id_of(i))
        chain_off = chain_off || r.phase == ChainPhase::Dash ||
                    (c.chain_landed_body == ChainLandedBody::Client15535NoBodyToEnd &&
                     r.phase == ChainPhase::Landed);
    if (c.chain_landed_body == ChainLandedBody::Client15535NoBodyToEnd)
      for (const EntityId& id : s.scratch.chain_ended) chain_off = chain_off || id == e.id_of(i);
    bool building_falls = false;
    if (doomed_static && e.kind[i] != EntityKind::Troop && e.shield[i] <= 0) {
      std::int64_t sum = 0;
      // Summed as for the doomed troops: a hidden building shrugs off what cannot reach it.
      const bool immune = c.hide_hidden_immune && e.hide[i] == HideState::Hidden;
      for (const Hit& h : s.dmg.hits)
        if (h.target == e.id_of(i) && h.amount > 0 && !(immune && !h.ignores_hide))
          sum = fixed::add<std::int64_t>(sum, h.amount);
      building_falls = (sum > 0 && sum >= e.hp[i]) ||
                       (c.tick_order == TickOrder::ClientSequentialStrike && e.hp[i] <= 0);
    }
    b.collidable =
        !(unpushed || p.off_board[i] || e.jumping[i] || e.dash_state[i] == DashState::Dashing ||
          chain_off || p.warping[i] || e.attached(i) ||
          (e.cloned[i] && e.deploy_ms[i] > 0 && e.spawn_tick[i] < s.tick) || building_falls ||
          (c.jump_landing_scope == JumpLandingScope::Client15535WholeTick &&
           e.landed_at[i] == s.tick + 1));
    const bool waiting =
        c.formation_stagger_wait == StaggerWait::Client16402 && e.stagger_ms[i] > 0;
    bool cast_hold = false;
    if (c.cast_hold_heading == CastHoldHeading::Client15535NotCounted)
      for (const HeroUnit& h : s.hero_units)
        cast_hold = cast_hold || (h.id == e.id_of(i) && h.casting && e.stun_ms[i] > 0);
    // Any attack phase turns the heading off, whatever the attack cycle holds the unit for.
    b.heading_counts = !(e.attack_phase[i] != AttackPhase::Idle || e.retarget_wait[i] != 0 ||
                         (e.deploy_ms[i] > 0 && c.deploying_heading == DeployingHeading::Zeroed) ||
                         (waiting && c.waiting_heading == WaitingHeading::Zeroed) || cast_hold);
    b.avoid_static =
        (waiting && c.waiting_heading == WaitingHeading::StaticObstacle) ||
        (doomed_static && doomed &&
         !(c.knocked_doomed_avoidance == KnockedDoomedAvoidance::Client15535KnockedMover &&
           e.push_active[i])) ||
        p.deflected[i] ||
        (c.avoidance_obstacle_tag == AvoidanceObstacleTag::Client15535UnpushedObstacle &&
         s.row(e.card[i]).avoidance_as_obstacle);
  }
}

}  // namespace skirmosim::state::p16402

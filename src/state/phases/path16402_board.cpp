// The contact board of the 16402 path phase: the per-slot masks and one body per slot.

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "core/tick_time.hpp"
#include "spell/definitions.hpp"
#include "state/held.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/phases/path16402_steps.hpp"

namespace skirmosim::state::p16402 {

namespace {

// The longest store whose busy slots a board build finds ahead of its bodies.
constexpr std::size_t BUSY_SLOTS = 512;
// The fewest slots whose plain bodies a board build keeps for the next.
constexpr std::size_t KEPT_SLOTS = 32;
// The builds after one where too many bodies moved that file every body without counting.
constexpr std::uint8_t UNLISTED_BUILDS = 3;

bool live_run_unit(const BattleState& s, const std::optional<EntityId>& id) {
  return id && s.ents.is_alive(*id);
}

void mark(std::vector<std::uint8_t>& mask, BattleState& s, const std::optional<EntityId>& id) {
  if (!live_run_unit(s, id)) return;
  mask[id->index] = 1;
  s.scratch.pass16402.marked = true;
}

// Native mass: the unit's own, else grown with the cube of its radius; 1 to 20.
[[gnu::always_inline]] inline std::int32_t clamped_mass(std::int64_t m) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(m, 1, 20));
}
[[gnu::always_inline]] inline std::int32_t radius_mass(std::int32_t r) {
  return clamped_mass(fixed::mul<std::int64_t>(r, fixed::mul<std::int64_t>(r, r) / 1000) / 62500);
}
std::int32_t body_mass(const Entities& e, std::uint32_t i, std::int32_t r) {
  const std::int64_t m = e.mass[i].value_or(0);
  return m != 0 ? clamped_mass(m) : radius_mass(r);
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
      move16402::normalize_to(
          pull, fixed::narrow<std::int32_t>(
                    fixed::mul<std::int64_t>(pct, base / fixed::SUBTILE_PER_MILLITILE) / 100));
      p.pull[i] = p.pull[i].add(pull);
      p.pull_sources[i] = fixed::add(p.pull_sources[i], 1);
      p.marked = true;
    }
  }
}

// Whether none of the first n slots is busy (see `build_board`): eight a step.
bool none_busy(const std::array<std::uint8_t, BUSY_SLOTS>& busy, std::size_t n) {
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, busy.data() + i, sizeof word);
    any |= word;
  }
  for (; i < n; ++i) any |= busy[i];
  return any == 0;
}

// With no slot busy (see `build_board`): whether every slot is free of the other columns that turn
// a body from the plain one (hooked, under ground, riding), and every live one is alive, took the
// plain body at the last build (`plain`), does not leap, and flies as its body does. Each term of
// the first walk joined without a branch, several slots a step.
bool plain_as_built(const Entities& e, std::span<const move16402::Body> board,
                    std::span<const std::uint32_t> live, std::span<const std::uint8_t> plain) {
  const std::size_t n = e.len();
  std::uint32_t held = 0;
  for (std::size_t i = 0; i < n; ++i)
    held |= static_cast<std::uint32_t>(e.hooked_by[i].has_value()) |
            static_cast<std::uint32_t>(e.tunnel_dest[i].has_value()) |
            static_cast<std::uint32_t>(e.attached_to[i].has_value());
  if (held != 0) return false;
  const auto alive = e.alive.cbegin();
  const auto flying = e.flying.cbegin();
  const auto jumping = e.jumping.cbegin();
  for (const std::uint32_t i : live)
    if (!alive[i] || plain[i] == 0 || jumping[i] || flying[i] != board[i].flying) return false;
  return true;
}

// The laws a body reads, read once for a whole board.
struct BodyLaws {
  bool doomed_static, held_out, knock_off, tunnel_off, deflect_hidden, kamikaze_hidden, landed_off,
      chains, landing_off, staggers, cast_holds, deploy_zeroed, waiting_zeroed, waiting_static,
      knocked_mover, tagged;
  std::uint32_t landing_tick;
};

BodyLaws body_laws(const BattleState& s) {
  const Calib& c = s.calib();
  BodyLaws l{};
  l.doomed_static = c.dying_unit_visibility == DyingUnitVisibility::ClientDoomedStatic;
  l.held_out = c.held_unit_contact == HeldUnitContact::OutOfThePass;
  l.knock_off = c.knock_duration_ms > 0;
  l.tunnel_off = c.spawn_pathfind_body == SpawnPathfindBody::Untouchable;
  l.deflect_hidden = c.deflect_contact == DeflectContact::Hidden;
  l.kamikaze_hidden = l.doomed_static &&
                      c.kamikaze_death_contact == KamikazeDeathContact::Client15535AvoidedNotPushed;
  l.landed_off = c.chain_landed_body == ChainLandedBody::Client15535NoBodyToEnd;
  l.chains = !s.chains.empty() || (l.landed_off && !s.scratch.chain_ended.of(s.tick).empty());
  l.landing_off = c.jump_landing_scope == JumpLandingScope::Client15535WholeTick;
  l.staggers = c.formation_stagger_wait == StaggerWait::Client16402;
  l.cast_holds =
      c.cast_hold_heading == CastHoldHeading::Client15535NotCounted && !s.hero_units.empty();
  l.deploy_zeroed = c.deploying_heading == DeployingHeading::Zeroed;
  l.waiting_zeroed = c.waiting_heading == WaitingHeading::Zeroed;
  l.waiting_static = c.waiting_heading == WaitingHeading::StaticObstacle;
  l.knocked_mover = c.knocked_doomed_avoidance == KnockedDoomedAvoidance::Client15535KnockedMover;
  l.tagged = c.avoidance_obstacle_tag == AvoidanceObstacleTag::Client15535UnpushedObstacle;
  l.landing_tick = s.tick + 1;
  return l;
}

// The body of live slot i read from every column it may read. `rare`: the slot may hold a column
// that only a knocked, waiting, deploying, dashing, doomed, carried, deflected, off-board, warping
// or landing unit sets (see `build_board`); a slot that holds none reads alike either way.
[[gnu::always_inline]] inline void read_body(const BattleState& s, const BodyLaws& l,
                                             std::uint32_t i, bool rare, move16402::Body& b) {
  const Calib& c = s.calib();
  const Entities& e = s.ents;
  const Pass16402& p = s.scratch.pass16402;
  // Every field is worked out before the body is written: a store to one of its byte-wide
  // fields may alias the columns' own pointers, which would each be loaded again after it.
  const std::int32_t radius = e.radius[i] / fixed::SUBTILE_PER_MILLITILE;
  // Each term that reads a column of `busy` is asked only of a busy slot, where it may hold.
  const bool doomed = rare && s.scratch.path_doomed[i] != 0;
  const bool unpushed =
      (l.held_out && held_under(e, s.cards().buffs, i, c.full_stop_buff_is_stun)) ||
      e.hooked_by[i].has_value() || (l.tunnel_off && e.tunnel_dest[i]) ||
      (rare && ((e.knock_ms[i] > 0 && l.knock_off) || p.carried[i] != 0));
  const bool deflected = rare && p.deflected[i] != 0;
  const bool alive = !(deflected && l.deflect_hidden) &&
                     !(l.kamikaze_hidden && doomed && s.row(e.card[i]).kamikaze);
  bool chain_off = false;
  if (l.chains) {
    const EntityId id = e.id_of(i);
    for (const ChainRun& r : s.chains)
      if (r.id == id)
        chain_off = chain_off || r.phase == ChainPhase::Dash ||
                    (l.landed_off && r.phase == ChainPhase::Landed);
    if (l.landed_off)
      for (const EntityId& ended : s.scratch.chain_ended) chain_off = chain_off || ended == id;
  }
  bool building_falls = false;
  if (l.doomed_static && e.kind[i] != EntityKind::Troop && e.shield[i] <= 0) {
    std::int64_t sum = 0;
    // Summed as for the doomed troops: a hidden building shrugs off what cannot reach it.
    const bool immune = c.hide_hidden_immune && e.hide[i] == HideState::Hidden;
    for (const Hit& h : s.dmg.hits)
      if (h.target == e.id_of(i) && h.amount > 0 && !(immune && !h.ignores_hide))
        sum = fixed::add<std::int64_t>(sum, h.amount);
    building_falls = (sum > 0 && sum >= e.hp[i]) ||
                     (c.tick_order == TickOrder::ClientSequentialStrike && e.hp[i] <= 0);
  }
  // As `Entities::attached` asks it.
  const bool attached =
      i < e.attached_to.size() && e.attached_to[i] && e.is_alive(*e.attached_to[i]);
  const bool collidable =
      !(unpushed || e.jumping[i] || chain_off || attached || building_falls ||
        (l.landing_off && e.landed_at[i] == l.landing_tick) ||
        (rare && (p.off_board[i] || e.dash_state[i] == DashState::Dashing || p.warping[i] ||
                  (e.cloned[i] && e.deploy_ms[i] > 0 && e.spawn_tick[i] < s.tick))));
  const bool waiting = rare && l.staggers && e.stagger_ms[i] > 0;
  bool cast_hold = false;
  if (l.cast_holds) {
    const EntityId id = e.id_of(i);
    for (const HeroUnit& h : s.hero_units)
      cast_hold = cast_hold || (h.id == id && h.casting && e.stun_ms[i] > 0);
  }
  // Any attack phase turns the heading off, whatever the attack cycle holds the unit for.
  const bool heading_counts =
      !(e.attack_phase[i] != AttackPhase::Idle || e.retarget_wait[i] != 0 || cast_hold ||
        (rare && ((e.deploy_ms[i] > 0 && l.deploy_zeroed) || (waiting && l.waiting_zeroed))));
  const bool avoid_static = (waiting && l.waiting_static) ||
                            (l.doomed_static && doomed && !(l.knocked_mover && e.push_active[i])) ||
                            deflected || (l.tagged && s.row(e.card[i]).avoidance_as_obstacle);
  // Filled in place, every field: a body made aside costs a copy of it.
  b.heading = e.facing[i];
  b.pos = b.start = native(e.pos[i]);
  b.radius = radius;
  b.mass = body_mass(e, i, radius);
  b.offset = e.avoid_offset[i];
  b.seq = e.creation_seq[i];
  b.team = static_cast<std::uint8_t>(e.team[i]);
  b.flying = e.flying[i];
  b.troop = e.kind[i] == EntityKind::Troop;
  b.alive = alive;
  b.collidable = collidable;
  b.heading_counts = heading_counts;
  b.avoid_static = avoid_static;
  b.group_walker = false;
}

}  // namespace

void rebuild_body(const BattleState& s, std::uint32_t i, move16402::Body& b) {
  read_body(s, body_laws(s), i, true, b);
}

void build_masks(BattleState& s) {
  Pass16402& p = s.scratch.pass16402;
  const std::size_t n = s.ents.len();
  // Nothing else writes the masks: with no mark from the last build they are still all zero, and
  // most ticks mark nothing.
  if (p.marked || p.carried.size() != n)
    zero(n, p.carried, p.deflected, p.off_board, p.no_ally_push, p.no_enemy_push, p.warping, p.pull,
         p.pull_sources);
  p.marked = false;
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
    if (tick_at(d.under_at, static_cast<std::uint32_t>(evo->drill->hide_ms) / t) > s.tick)
      mark(p.off_board, s, d.id);
  }
  for (const DismountRun& d : s.warps.dismounts) {
    const auto& ability = s.row(d.card).ability;
    const auto* dismount =
        ability ? ability->effect.get_if<card::AbilityEffect::Dismount>() : nullptr;
    if (dismount == nullptr) continue;
    const card::DismountDef& def = dismount->def;
    if (tick_at(d.made, static_cast<std::uint32_t>(std::max(def.no_collide_ms, 0)) / t) > s.tick)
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
  // The kept list of live slots, which may still name a unit marked dead earlier in the tick.
  // The buffs column's length read once for all slots; a row beyond it still faults below.
  const std::vector<BuffSlot>& column = s.ents.buffs;
  const std::size_t rows = column.size() / status::BUFF_SLOTS;
  for (const std::uint32_t i : live_slots(s)) {
    const std::span<const BuffSlot, status::BUFF_SLOTS> slots =
        i < rows ? std::span<const BuffSlot, status::BUFF_SLOTS>(
                       column.data() + status::BUFF_SLOTS * i, status::BUFF_SLOTS)
                 : status::slots_of(column, i);
    // Most units carry no buff: that test comes first, the cheaper of the two.
    if (status::all_empty(slots) || !s.ents.alive[i]) continue;
    for (const BuffSlot& b : slots) {
      const BuffDef* d = b.id != 0 ? status::slot_def(s.cards().buffs, b) : nullptr;
      if (d == nullptr) continue;
      if (d->no_pushed_by_ally) p.no_ally_push[i] = 1;
      if (d->no_pushed_by_enemy) p.no_enemy_push[i] = 1;
      p.marked = p.marked || d->no_pushed_by_ally || d->no_pushed_by_enemy;
    }
  }
}

void build_board(BattleState& s) {
  const Calib& c = s.calib();
  const Entities& e = s.ents;
  Pass16402& p = s.scratch.pass16402;
  const std::size_t n = e.len();
  // The index's grid follows from the arena's alone: worked out again only for other dimensions,
  // or an index that no longer holds the grid worked out last.
  const std::array<std::int32_t, 4> covered{s.arena().cols, s.arena().rows, p.index.cols,
                                            p.index.rows};
  if (covered != p.covered) {
    const auto cover = move16402::Index::covering(s.arena().cols, s.arena().rows);
    p.index.cols = cover.cols;
    p.index.rows = cover.rows;
    p.covered = {s.arena().cols, s.arena().rows, cover.cols, cover.rows};
  }
  p.index.filed_bodies = 0;
  const bool filed = std::exchange(p.filed, false);
  // Through one iterator, whose word pointer a store to a body cannot be taken to change.
  const auto alive = e.alive.cbegin();
  const std::span<const std::uint32_t> live = live_slots(s);
  // The laws, read once for the whole board.
  const BodyLaws laws = body_laws(s);
  const bool doomed_static = laws.doomed_static;
  const bool held_out = laws.held_out;
  const bool chains = laws.chains;
  const bool landing_off = laws.landing_off;
  const bool cast_holds = laws.cast_holds;
  const bool tagged = laws.tagged;
  const std::uint32_t landing_tick = laws.landing_tick;
  const std::size_t riders = e.attached_to.size();
  // Whether a slot holds a column that only a knocked, waiting, deploying, dashing, doomed,
  // carried, deflected, off-board, warping or landing unit sets: found a column at a time over all
  // slots, several a step, so that the other bodies skip those reads. A store longer than the array
  // reads them for every body.
  std::array<std::uint8_t, BUSY_SLOTS> busy;
  // A walk over every slot pays for itself only while most slots hold a unit. While a chain run
  // or a casting hero may take any body out, and under the check's kept ways off, every body takes
  // the full reading.
  const bool sorted = n <= BUSY_SLOTS && n <= 4 * live.size() && !chains && !cast_holds &&
                      riders >= n && !s.scratch.kept_off;
  // A plain body is the same function of its columns whatever the tick: one whose slot was plain
  // at the last build, as it is now, takes again only the fields whose columns have changed since.
  // A row's tag reads the catalogue, which may change in place; on a small board the compares and
  // copies of the columns cost more than the bodies they spare.
  KeptBoard& k = p.kept;
  const bool keeping = !s.scratch.kept_off && sorted && !tagged && live.size() >= KEPT_SLOTS;
  // A dead slot keeps the empty body: with no radius the index files it nowhere, and every read
  // of a slot by number (a warp's, dash's or chain's target, a goal) asks first that it be alive,
  // while nothing in the pass brings a slot back to life. While the bodies are kept they are built
  // into the kept board, which the pass never sees, and handed to it as a copy; else into the
  // pass's board as it left it, whose bodies past its slots (blockers, bombs) go first, and where
  // the pass only ever clears a flag of a slot not written below. Either way, of the slots only
  // those filled at the last build and dead now need emptying, as the live ones are written below.
  static_assert(sizeof(move16402::Body) == 48, "each body below is written field by field");
  std::vector<move16402::Body>& board = keeping ? k.built : p.board;
  if (!keeping) {
    k.whole = false;
    board.resize(std::min(p.board_slots, n));
    board.resize(n);
  } else if (!k.whole || board.size() != n) {
    board.assign(n, move16402::Body{});
    k.whole = false;
  }
  p.board_slots = n;
  // With the same slots live as the last build filled, each of them is met below, where a dead
  // one is emptied; otherwise those of the last build's gone from the list are emptied here.
  const bool same_slots = p.filled.size() == live.size() &&
                          (live.empty() || std::memcmp(p.filled.data(), live.data(),
                                                       live.size() * sizeof(std::uint32_t)) == 0);
  if (!same_slots)
    for (const std::uint32_t i : p.filled)
      if (i < n && !alive[i]) board[i] = move16402::Body{};
  if (sorted) {
    const std::int32_t* knock = e.knock_ms.data();
    const std::int32_t* stagger = e.stagger_ms.data();
    const std::int32_t* deploy = e.deploy_ms.data();
    const DashState* dash = e.dash_state.data();
    const std::uint8_t* doomed = s.scratch.path_doomed.data();
    const std::uint32_t* landed = e.landed_at.data();
    // Each test as a number, so that the slot's are joined without a branch.
    const auto bit = [](bool b) { return static_cast<std::uint32_t>(b); };
    for (std::size_t i = 0; i < n; ++i)
      busy[i] = static_cast<std::uint8_t>(
          bit(knock[i] > 0) | bit(stagger[i] > 0) | bit(deploy[i] > 0) |
          bit(dash[i] == DashState::Dashing) | bit(doomed[i] != 0) | bit(p.carried[i] != 0) |
          bit(p.deflected[i] != 0) | bit(p.off_board[i] != 0) | bit(p.warping[i] != 0) |
          bit(landing_off & (landed[i] == landing_tick)));
  }
  // The columns a plain body reads, through pointers taken once: a store to a body's byte-wide
  // field may alias the columns' own pointers.
  const Vec2* const facing = e.facing.data();
  const Vec2* const pos = e.pos.data();
  const std::int32_t* const radii = e.radius.data();
  const std::optional<std::int32_t>* const masses = e.mass.data();
  const std::int32_t* const offsets = e.avoid_offset.data();
  const std::uint32_t* const seqs = e.creation_seq.data();
  const Team* const teams = e.team.data();
  const EntityKind* const kinds = e.kind.data();
  const AttackPhase* const phases = e.attack_phase.data();
  const std::int16_t* const waits = e.retarget_wait.data();
  const std::optional<EntityId>* const hooks = e.hooked_by.data();
  const std::optional<Vec2>* const tunnels = e.tunnel_dest.data();
  const std::optional<EntityId>* const mounts = e.attached_to.data();
  // Every slot met at the last build is met now only while the same slots are live.
  const bool keep = keeping && k.whole && same_slots;
  if (keeping && !keep) k.plain.assign(n, 0);
  const auto same = [&]<class T>(const std::vector<T>& was, const T* now) {
    return keep && std::memcmp(was.data(), now, n * sizeof(T)) == 0;
  };
  static_assert(std::has_unique_object_representations_v<Vec2>, "Vec2 compared as bytes");
  const bool same_facing = same(k.facing, facing);
  const bool same_pos = same(k.pos, pos);
  const bool same_place = same_facing && same_pos;
  const bool same_build =
      same(k.radius, radii) && keep && std::equal(k.mass.begin(), k.mass.end(), masses);
  const bool same_offset = same(k.offset, offsets);
  const bool same_seq = same(k.seq, seqs);
  const bool same_team = same(k.team, teams);
  const bool same_kind = same(k.kind, kinds);
  const bool same_stance = same(k.phase, phases) && same(k.wait, waits);
  // Asked once for the fields that seldom change, and once more for those but the offset, which
  // changes whenever a unit steers round another.
  const bool same_fixed = same_build && same_seq && same_team && same_kind;
  const bool same_rest = same_fixed && same_offset;
  // A board whose bodies' columns are as they were at the last build, where every live slot took
  // the plain body: while each is still alive and no slot holds a column that turns a body from the
  // plain one, every body would be written as it stands, and none moved. Only the heading's count
  // follows the stance, as the plain body takes it.
  if (keep && same_place && same_rest && !held_out && !doomed_static && none_busy(busy, n) &&
      plain_as_built(e, board, live, k.plain)) {
    if (!same_stance) {
      for (const std::uint32_t i : live)
        board[i].heading_counts = phases[i] == AttackPhase::Idle && waits[i] == 0;
      k.phase.assign(phases, phases + n);
      k.wait.assign(waits, waits + n);
    }
    p.listed = same_build && same_kind && filed;
    p.moves = 0;
    p.board.assign(board.begin(), board.end());
    return;
  }
  // Whether some live slot's body was written whole, which the filing cannot follow.
  bool written_whole = false;
  std::uint8_t* const plain = k.plain.data();
  const auto flying = e.flying.cbegin();
  const auto jumping = e.jumping.cbegin();
  // Written by place: a push would call out for every body.
  p.filled.resize(live.size());
  std::size_t filled = 0;
  for (const std::uint32_t i : live) {
    // The kept list may still name a unit marked dead earlier in the tick, whose slot holds the
    // empty body.
    if (!alive[i]) {
      board[i] = move16402::Body{};
      if (keeping) plain[i] = 0;
      written_whole = true;
      continue;
    }
    p.filled[filled++] = i;
    // A slot in none of the rare states, hooked, under ground, leaping, riding, held in a pass
    // that takes the held out, or a building that may fall, takes the plain body: in contact,
    // alive, and static only by its row's tag. A store that is sorted holds every rider's column.
    if (sorted && busy[i] == 0 && !hooks[i] && !tunnels[i] && !jumping[i] && !mounts[i] &&
        !(doomed_static && kinds[i] != EntityKind::Troop) &&
        !(held_out && held_under(e, s.cards().buffs, i, c.full_stop_buff_is_stun))) {
      if (keep && plain[i] != 0) {
        move16402::Body& b = board[i];
        if (!same_place) {
          b.heading = facing[i];
          b.pos = b.start = native(pos[i]);
        }
        if (!same_offset) b.offset = offsets[i];
        if (!same_fixed) {
          if (!same_build) {
            const std::int32_t radius = radii[i] / fixed::SUBTILE_PER_MILLITILE;
            const std::int64_t m = masses[i].value_or(0);
            b.radius = radius;
            b.mass = m != 0 ? clamped_mass(m) : radius_mass(radius);
          }
          if (!same_seq) b.seq = seqs[i];
          if (!same_team) b.team = static_cast<std::uint8_t>(teams[i]);
          if (!same_kind) b.troop = kinds[i] == EntityKind::Troop;
        }
        if (!same_stance) b.heading_counts = phases[i] == AttackPhase::Idle && waits[i] == 0;
        b.flying = flying[i];
        continue;
      }
      if (keeping) plain[i] = 1;
      written_whole = true;
      const std::int32_t radius = radii[i] / fixed::SUBTILE_PER_MILLITILE;
      const std::int64_t m = masses[i].value_or(0);
      const std::int32_t mass = m != 0 ? clamped_mass(m) : radius_mass(radius);
      const bool heading_counts = phases[i] == AttackPhase::Idle && waits[i] == 0;
      const bool avoid_static = tagged && s.row(e.card[i]).avoidance_as_obstacle;
      const bool flies = flying[i];
      move16402::Body& b = board[i];
      b.heading = facing[i];
      b.pos = b.start = native(pos[i]);
      b.radius = radius;
      b.mass = mass;
      b.offset = offsets[i];
      b.seq = seqs[i];
      b.team = static_cast<std::uint8_t>(teams[i]);
      b.flying = flies;
      b.troop = kinds[i] == EntityKind::Troop;
      b.alive = true;
      b.collidable = true;
      b.heading_counts = heading_counts;
      b.avoid_static = avoid_static;
      b.group_walker = false;
      continue;
    }
    read_body(s, laws, i, !sorted || busy[i] != 0, board[i]);
    if (keeping) plain[i] = 0;
    written_whole = true;
  }
  p.filled.resize(filled);
  p.listed = false;
  if (!keeping) return;
  // Every body kept is filed as at the last build, the start aside, where the radii and kinds are
  // those of the last build and the index was filed from its board: only the bodies that moved
  // are filed again. Past a third of them the whole filing is the cheaper.
  p.listed = keep && !written_whole && same_build && same_kind && filed;
  std::size_t moved = 0;
  if (p.listed && !same_pos && p.unlisted > 0) {
    --p.unlisted;
    p.listed = false;
  } else if (p.listed && !same_pos) {
    // Counted first over every slot, a few at a time without a branch, until too many have
    // moved: on a board where most move the list would not pay, and the next few builds do not
    // count. A slot off the list of live ones has no body, and filed again files nothing.
    const Vec2* const was = k.pos.data();
    const std::size_t most = n / 3;
    for (std::size_t i = 0; i < n && moved <= most; i += 16)
      for (std::size_t j = i, end = std::min(n, i + 16); j < end; ++j)
        moved += static_cast<std::size_t>((was[j].x != pos[j].x) | (was[j].y != pos[j].y));
    p.listed = moved <= most;
    if (!p.listed) p.unlisted = UNLISTED_BUILDS;
    if (p.listed) {
      if (p.moved.size() < moved) p.moved.resize(n);
      std::uint32_t* const moves = p.moved.data();
      moved = 0;
      for (std::size_t i = 0; i < n; ++i)
        if (was[i] != pos[i]) moves[moved++] = static_cast<std::uint32_t>(i);
    }
  }
  p.moves = moved;
  p.board.assign(board.begin(), board.end());
  k.whole = true;
  const auto save = [n]<class T>(bool same, std::vector<T>& was, const T* now) {
    if (!same) was.assign(now, now + n);
  };
  save(same_facing, k.facing, facing);
  save(same_pos, k.pos, pos);
  save(same_build, k.radius, radii);
  save(same_build, k.mass, masses);
  save(same_offset, k.offset, offsets);
  save(same_seq, k.seq, seqs);
  save(same_team, k.team, teams);
  save(same_kind, k.kind, kinds);
  save(same_stance, k.phase, phases);
  save(same_stance, k.wait, waits);
}

void file_board(BattleState& s) {
  Pass16402& p = s.scratch.pass16402;
  const std::size_t n = s.ents.len();
  // A board with bodies past its slots (blockers, bombs) is filed whole, and so is the next.
  if (p.listed && p.board.size() == n)
    p.index.refile(p.board, p.filled, n, std::span(p.moved).first(p.moves), true);
  else
    p.index.file(p.board, p.filled, n);
  p.filed = p.board.size() == n;
}

}  // namespace skirmosim::state::p16402

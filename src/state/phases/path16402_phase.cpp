// The 16402 path phase: the order of work of one call and the dispatch of each unit.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>

#include "core/tick_time.hpp"
#include "state/held.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/phases/path16402_steps.hpp"

namespace skirmosim::state {
namespace p16402 {

bool attacking(const BattleState& s, std::uint32_t i) {
  return s.calib().attack_cycle == AttackCycle::ProgressCredit
             ? s.ents.attack_phase[i] != AttackPhase::Idle
             : s.ents.attack_phase[i] == AttackPhase::Windup;
}

bool stands(const BattleState& s, std::uint32_t i) {
  return attacking(s, i) || s.ents.retarget_wait[i] > 0;
}

namespace {

// Per live troop, the positive pending hits that bring it to 0 with no shield left.
void fill_doomed(BattleState& s) {
  std::vector<std::uint8_t>& doomed = s.scratch.path_doomed;
  const Calib& c = s.calib();
  const bool sequential = c.tick_order == TickOrder::ClientSequentialStrike;
  if (c.dying_unit_visibility == DyingUnitVisibility::WholeTick) return;
  if (!sequential && s.dmg.hits.empty()) return;
  std::vector<std::int64_t> sum(s.ents.len(), 0);
  for (const Hit& h : s.dmg.hits) {
    if (!s.ents.is_alive(h.target) || h.amount <= 0) continue;
    if (c.hide_hidden_immune && !h.ignores_hide && s.ents.hide[h.target.index] == HideState::Hidden)
      continue;
    sum[h.target.index] = fixed::add<std::int64_t>(sum[h.target.index], h.amount);
  }
  for (const std::uint32_t i : s.ents.live_indices()) {
    if (s.ents.kind[i] != EntityKind::Troop) continue;
    if ((sum[i] > 0 && s.ents.shield[i] <= 0 && s.ents.hp[i] - sum[i] <= 0) ||
        (sequential && s.ents.hp[i] <= 0))
      doomed[i] = 1;
  }
}

void refresh_grid(BattleState& s) {
  auto& grid = s.grid16402;
  if (!grid)
    grid = path16402::Grid16402::create(s.arena(), path16402::PathCosts::from_calib(s.calib()));
  // Under the check nothing is kept from before it was set.
  grid->memo_off = grid->goals.off = s.scratch.plans_off;
  if (grid->goals.off) grid->goals.clear();
  // Element by element: the array's own comparison is a library call.
  const auto& sig = s.scratch.friendly_sig;
  if (grid->epochs[0] == sig[0] && grid->epochs[1] == sig[1]) return;
  std::vector<path16402::Occluder> occ;
  occ.reserve(s.scratch.obstacles[0].size());
  for (const path::Obstacle& o : s.scratch.obstacles[0])
    occ.push_back(path16402::occluder_of(o.shape, o.radius));
  grid->refresh(std::move(occ), s.scratch.friendly_sig);
}

void prune_freed(BattleState& s) {
  auto& freed = s.evo.freed;
  std::erase_if(freed,
                [&](const UnitTick& e) { return e.second < s.tick || !s.ents.is_alive(e.first); });
}

bool freed_now(const BattleState& s, std::uint32_t i) {
  // Asked of every unit, where the list is nearly always empty.
  return !s.evo.freed.empty() && std::any_of(s.evo.freed.begin(), s.evo.freed.end(),
                                             [&](const UnitTick& e) { return e.first.index == i; });
}

// The tick's lethal strikes whose victims still stand, by (striker's creation_seq, victim slot).
void gather_strikes(BattleState& s) {
  auto& strikes = s.scratch.pass16402.strikes;
  strikes.clear();
  for (const auto& [victim, seq] : s.scratch.strike_lethal.of(s.tick))
    if (s.ents.is_alive(victim)) strikes.emplace_back(seq, victim.index);
  std::stable_sort(strikes.begin(), strikes.end());
}

// Consumes the strikes landed by strikers created no later than `upto`: their victims leave the
// board's living.
void consume_strikes(BattleState& s, std::uint32_t upto) {
  Pass16402& p = s.scratch.pass16402;
  while (p.strikes_taken < p.strikes.size() && p.strikes[p.strikes_taken].first <= upto) {
    const std::uint32_t victim = p.strikes[p.strikes_taken++].second;
    p.index.touch(p.board, victim);
    const move16402::Body before = p.board[victim];
    p.board[victim].alive = false;
    if (p.index.recalling) p.index.note(p.board, victim, before);
  }
}

bool struck_earlier(const BattleState& s, std::uint32_t i) {
  const auto& strikes = s.scratch.pass16402.strikes;
  return std::any_of(strikes.begin(), strikes.end(), [&](const auto& k) {
    return k.second == i && k.first < s.ents.creation_seq[i];
  });
}

// Death bombs stand in the way as still blockers while their fuse burns. A bomb is dropped where
// it lands (its aim is its own point), so the fuse is the only clock that tells it is still out.
void add_death_bombs(BattleState& s) {
  Pass16402& p = s.scratch.pass16402;
  for (const Spell& sp : s.spells) {
    const auto* f = std::get_if<motion::Flight>(&sp.motion);
    if (f == nullptr || f->delay_ms <= 0 || sp.card >= s.cards().rows.size()) continue;
    const card::CardDef& row = s.row(sp.card);
    if (row.collision_radius <= 0 || !row.spell || !row.summon_only) continue;
    move16402::Body b;
    b.pos = b.start = native(f->pos);
    b.radius = row.collision_radius / fixed::SUBTILE_PER_MILLITILE;
    b.team = static_cast<std::uint8_t>(sp.team);
    b.seq = std::numeric_limits<std::uint32_t>::max();
    b.collidable = true;
    p.board.push_back(b);
  }
}

void ordinary(BattleState& s, std::uint32_t i, UnitStep& u, const target::TargetCtx& walk) {
  const bool warping = s.scratch.pass16402.warping[i] != 0;
  const bool chains = !s.chains.empty();
  const bool dashes = row_of(s, i, u).dash.has_value();
  // A standing unit that neither warps, runs a chain, dashes nor leaps reads no goal: its plan
  // only clears its route.
  if (!u.standing || warping || chains || dashes || s.ents.jumping[i])
    u.goal = goal_target(s, i, walk);
  // Each is asked only of a unit it can act on: one with a warp under way, while a chain run is
  // on the board, one whose row dashes.
  if (warping && warp_step(s, i)) return;
  if (chains && chain_step(s, i, u)) return;
  if (dashes && dash_block(s, i, u)) return;
  if (s.ents.jumping[i]) {
    leap(s, i, u);
    return;
  }
  plan(s, i, u);
  step_of(s, i, u);
}

// `whole`: the buff column held n rows when the pass began; a pass only adds rows. `rows`: the
// catalogue, which no pass changes.
[[gnu::always_inline]] inline void dispatch(BattleState& s, std::uint32_t i,
                                            const target::TargetCtx& walk, bool whole,
                                            std::span<const card::CardDef> rows) {
  const Calib& c = s.calib();
  Entities& e = s.ents;
  if (s.scratch.pass16402.strike_order) {
    if (c.struck_contact_order == StruckContactOrder::Client15535AfterStriker)
      consume_strikes(s, e.creation_seq[i]);
    else
      consume_strikes(s, std::numeric_limits<std::uint32_t>::max());
    if (struck_earlier(s, i)) return;
  }
  const bool doomed = s.scratch.path_doomed[i] != 0;
  if (doomed && c.dying_unit_visibility == DyingUnitVisibility::ClientDoomedStatic &&
      c.doomed_own_update == DoomedOwnUpdate::Client15535KamikazeStays && s.row(e.card[i]).kamikaze)
    return;
  if (doomed && c.dying_unit_visibility == DyingUnitVisibility::CreationOrderBeforeVictim) {
    s.scratch.pass16402.board[i].collidable = false;
    return;
  }
  if (e.push_active[i]) return ladder_tick(s, i);
  if (e.death_slide_radius[i] > 0 && e.knock_ms[i] == 0) return death_slide(s, i);
  if (freed_now(s, i)) return;
  const bool deploying = e.deploy_ms[i] > 0;
  if (c.formation_stagger_wait == StaggerWait::Client16402 && e.stagger_ms[i] > 0)
    return pull_only(s, i, deploying && !e.flying[i]);
  // Most walkers are neither stunned nor buffed: both are told from their columns at once, and
  // only the rest take the full reading, which faults on a short buff column.
  const BuffSlot* const b = whole ? e.buffs.data() + std::size_t{status::BUFF_SLOTS} * i : nullptr;
  const bool buffed =
      b == nullptr ||
      !status::all_empty(std::span<const BuffSlot, status::BUFF_SLOTS>(b, status::BUFF_SLOTS));
  const bool held =
      e.stun_ms[i] > 0 || (buffed && held_under(e, s.cards().buffs, i, c.full_stop_buff_is_stun));
  const bool knocked = e.knock_ms[i] > 0;
  const bool hooked = e.hooked_by[i].has_value();
  if (held || knocked || hooked) cancel_dash(s, i);
  if (knocked || hooked) return idle(s, i);
  const bool standing = stands(s, i);
  const bool frozen = c.attacking_unit_movement == AttackingUnitMovement::Frozen;
  if (held) {
    bool clone_hold = false;
    if (c.clone_hold_deploy == CloneHoldDeploy::Client15535CoversDeploy)
      for (const BuffSlot& b : e.buffs_of(i)) {
        const BuffDef* d = b.id != 0 ? status::slot_def(s.cards().buffs, b) : nullptr;
        clone_hold = clone_hold || (d != nullptr && d->clone_hold);
      }
    if (c.held_unit_contact == HeldUnitContact::OutOfThePass || clone_hold ||
        s.scratch.pass16402.carried[i] || e.jumping[i] || (standing && frozen))
      return idle(s, i);
  } else if (standing && frozen) {
    return idle(s, i);
  }
  UnitStep u;
  // Read once: the plan and the walk ask it again and again, and nothing in the update changes
  // the unit's row. In range it is the plain index: the catalogue's own read is a call here.
  const std::uint16_t card = e.card[i];
  u.row = card < rows.size() ? &rows[card] : &s.row(card);
  u.standing = standing;
  u.held = held;
  u.deploying = deploying;
  ordinary(s, i, u, walk);
}

// Whether the unit's update, with none of the rare states the pass's own laws and lists rule out
// (see `plain_pass`), would plan as a standing unit (clearing its route) and take the standing
// step, unheld and not deploying: one in none of the states the dispatch turns aside for. A row
// beyond the catalogue's is read as the dispatch reads it.
[[gnu::always_inline]] inline bool stands_plainly(const BattleState& s, std::uint32_t i,
                                                  std::span<const card::CardDef> rows) {
  const Entities& e = s.ents;
  if (s.scratch.path_doomed[i] != 0 || e.push_active[i] || e.death_slide_radius[i] > 0 ||
      e.stagger_ms[i] > 0 || e.stun_ms[i] > 0 || e.knock_ms[i] > 0 || e.deploy_ms[i] > 0 ||
      e.hooked_by[i].has_value() || e.jumping[i] || !stands(s, i))
    return false;
  const BuffSlot* const b = e.buffs.data() + std::size_t{status::BUFF_SLOTS} * i;
  if (!status::all_empty(std::span<const BuffSlot, status::BUFF_SLOTS>(b, status::BUFF_SLOTS)))
    return false;
  const std::uint16_t card = e.card[i];
  return !(card < rows.size() ? rows[card] : s.row(card)).dash.has_value();
}

// In a plain pass (see the phase), on the board the last pass left, which it changed nothing of:
// while no unit of this pass has changed it, a unit that stood plainly in that pass, stands plainly
// now, and whose scan of that pass was asked alike, takes the same scan and the same move on the
// same point (see `stand_step`), and gives the same push. Only the writes of that step are made
// again: its plan's (the route cleared), the scan's pass, its push and its move. Steps the units
// in order while each is so; tells how many it stepped.
[[gnu::noinline]] std::size_t replay(BattleState& s, std::span<const std::uint32_t> order,
                                     std::span<const card::CardDef> rows) {
  Pass16402& p = s.scratch.pass16402;
  Entities& e = s.ents;
  const std::uint64_t pass = p.passes;
  const bool grouped = p.index.grouped;
  std::size_t k = 0;
  for (; k < order.size(); ++k) {
    const std::uint32_t i = order[k];
    StillStep& was = p.still_of[i];
    StoodMove& m = p.stood[i];
    if (was.pass + 1 != pass || m.scanned + 1 != pass || !m.separate || m.ignore != 0 ||
        !stands_plainly(s, i, rows))
      break;
    s.scratch.stop.ask();
    if (grouped) p.index.touch(p.board, i);
    ++p.index.steps;
    e.route[i].clear();
    e.route_goal[i].reset();
    e.seg_dir[i] = {};
    m.scanned = pass;
    e.push_applied[i] = was.push;
    e.push_neighbours[i] = was.count;
    p.index.pushes += static_cast<std::uint64_t>(was.count);
    // The body's point is the unit's, truncated to millitiles, as every build makes it: back in
    // subtiles it lies within a millitile of the unit's, and the checked arithmetic cannot fault.
    const Vec2 at = p.board[i].pos;
    s.scratch.moves[i] = {at.x * fixed::SUBTILE_PER_MILLITILE - e.pos[i].x,
                          at.y * fixed::SUBTILE_PER_MILLITILE - e.pos[i].y};
    was.plain = was.pass = pass;
    if (grouped) p.index.settle(p.board, i);
  }
  p.still_steps += k;
  p.replayed += k;
  return k;
}

// In a plain pass, of a unit its update steps: whether it stands plainly, for the pass, if still,
// to keep what its step gave.
[[gnu::noinline]] void note_plain(BattleState& s, std::uint32_t i,
                                  std::span<const card::CardDef> rows) {
  if (stands_plainly(s, i, rows))
    s.scratch.pass16402.still_of[i].plain = s.scratch.pass16402.passes;
}

// After a still plain pass: the push each unit that stood plainly was given, by its own step, for
// the next pass to give again.
[[gnu::noinline]] void keep_still_steps(BattleState& s, std::span<const std::uint32_t> order) {
  Pass16402& p = s.scratch.pass16402;
  for (const std::uint32_t i : order) {
    StillStep& was = p.still_of[i];
    if (was.plain != p.passes || was.pass == p.passes) continue;
    was.pass = p.passes;
    was.push = s.ents.push_applied[i];
    was.count = s.ents.push_neighbours[i];
  }
}

// The bodies of a first step over some units: those kept from other passes, and the flags of the
// dying. Rare, so kept out of the phase's own body.
[[gnu::noinline]] void first_step_bodies(BattleState& s, std::span<const std::uint32_t> no_collide,
                                         std::span<const move16402::Body> blockers,
                                         std::span<const move16402::Body> dying) {
  const std::size_t n = s.ents.len();
  const Calib& c = s.calib();
  std::vector<move16402::Body>& board = s.scratch.pass16402.board;
  for (const std::uint32_t i : no_collide)
    if (i < n) board[i].collidable = false;
  for (std::uint32_t i = 0; i < n; ++i) {
    if (s.scratch.path_doomed[i] == 0) continue;
    if (c.first_step_dying == FirstStepDying::Hidden) board[i].collidable = false;
    if (c.first_step_dying_contact == FirstStepDyingContact::Client15535AvoidanceOnly)
      board[i].alive = false;
  }
  if (c.first_step_dying != FirstStepDying::Hidden)
    for (move16402::Body b : dying) {
      if (c.first_step_dying_contact == FirstStepDyingContact::Client15535AvoidanceOnly)
        b.alive = false;
      board.push_back(b);
    }
  // Riders' bodies kept for their mounts' first steps, whatever the dying law.
  for (const move16402::Body& b : s.scratch.mount_bodies) board.push_back(b);
  // A blocker keeps its position, radius, team, layer and group flag: not alive, collidable.
  for (move16402::Body b : blockers) {
    b.start = b.pos;
    b.heading = {};
    b.mass = 0;
    b.offset = 0;
    b.seq = std::numeric_limits<std::uint32_t>::max();
    b.troop = b.alive = b.heading_counts = b.avoid_static = false;
    b.collidable = true;
    board.push_back(b);
  }
}

// After the step of unit i apart: what the end of a call of its own would do with its landings,
// ladders and ends of dashes.
[[gnu::noinline]] void end_apart_step(BattleState& s, std::uint32_t i) {
  Pass16402& p = s.scratch.pass16402;
  if (s.calib().jump_landing_scope == JumpLandingScope::Client15535WholeTick)
    for (const std::uint32_t l : p.landings) s.ents.landed_at[l] = fixed::add(s.tick, 1u);
  std::erase_if(s.ladder_asks, [&](const auto& a) {
    const EntityId& id = std::get<0>(a);
    return !s.ents.is_alive(id) || !s.ents.push_active[id.index];
  });
  if (s.ents.death_slide_radius[i] == 0) {
    s.ents.death_slide_until[i] = 0;
    s.ents.death_slide_end[i] = {};
  }
  if (!p.dash_landings.empty() || !p.chain_landings.empty() || !p.warp_arrivals.empty() ||
      !p.ended_dashes.empty())
    after_pass(s);
  p.landings.clear();
  p.dash_landings.clear();
  p.chain_landings.clear();
  p.warp_arrivals.clear();
  p.ended_dashes.clear();
}

// Body i made over between two steps: left out of its group, rebuilt or changed by `make`, filed
// anew and grouped again.
template <class Make>
void make_over(BattleState& s, std::uint32_t i, Make make) {
  Pass16402& p = s.scratch.pass16402;
  p.index.touch(p.board, i);
  const move16402::Body before = p.board[i];
  make(p.board[i]);
  p.index.refile_one(p.board, i, before);
  p.index.settle(p.board, i);
}

// The units of a first update stepped apart (see `BattleState::phase_path16402_for`), on the
// board built once for all of them, out of contact: a call for each would build it again for
// each, which differs only in the unit stepping, back in contact, and in those stepped before
// it, where their steps took them. `units`: the whole list, in its order, of which the pass steps
// those of its order; `at`: the place in `units` of the last unit a call was made for. Out of
// line, as the pass's own loop is the every-tick one.
//
// Before unit i (the k-th of the order) steps: the calls for the units before it in the list count
// their passes, and it comes into contact as the build made it.
[[gnu::noinline]] void before_apart_step(BattleState& s, std::span<const std::uint32_t> units,
                                         std::size_t& at, std::size_t k, std::uint32_t i) {
  Pass16402& p = s.scratch.pass16402;
  // A call for each unit counts a pass, whether it steps the unit or not; the pass itself counted
  // the first.
  for (; units[at] != i; ++at)
    if (at != 0) ++p.passes;
  if (at != 0) ++p.passes;
  const bool contact = p.apart_contact[k] != 0;
  make_over(s, i, [&](move16402::Body& b) { b.collidable = contact; });
}

// After it: what the end of a call of its own would do, its move taken, and, unless its call is
// the last, its working columns cleared as the next call would clear them and its body rebuilt
// where it now stands, out of contact.
[[gnu::noinline]] void after_apart_step(BattleState& s, std::span<const std::uint32_t> units,
                                        std::size_t& at, std::uint32_t i) {
  Scratch& sc = s.scratch;
  end_apart_step(s, i);
  s.settle_first_step(i);
  if (++at == units.size()) return;
  sc.moves[i] = {};
  sc.walk_step[i] = 0;
  sc.pushed[i] = 0;
  sc.jumped[i] = 0;
  make_over(s, i, [&](move16402::Body& b) {
    rebuild_body(s, i, b);
    b.collidable = false;
  });
}

}  // namespace

}  // namespace p16402

bool BattleState::arm16402() const {
  return config.path_model == static_cast<std::uint8_t>(PathModel::Oracle2026) &&
         calib().path_search == PathSearch::Client16402;
}

void BattleState::phase_path16402_for(std::optional<std::span<const std::uint32_t>> only,
                                      std::span<const std::uint32_t> no_collide,
                                      std::span<const move16402::Body> blockers,
                                      std::span<const move16402::Body> dying, bool apart) {
  using namespace p16402;
  const std::size_t n = ents.len();
  Scratch& sc = scratch;
  Pass16402& p = sc.pass16402;
  if (!only) {
    build_obstacles();
    zero(n, sc.path_doomed);
    fill_doomed(*this);
  } else {
    // A first update before the tick's Path phase plans among the buildings standing now.
    current_obstacles();
    if (sc.path_doomed.size() < n) sc.path_doomed.resize(n, 0);
  }
  refresh_grid(*this);
  zero(n, sc.moves, sc.walk_step, sc.pushed, sc.jumped);
  sc.moves.filled_for(tick);
  sc.walk_step.filled_for(tick);
  sc.pushed.filled_for(tick);
  sc.jumped.filled_for(tick);
  if (p.stood.size() < n) p.stood.resize(n);
  p.landings.clear();
  p.dash_landings.clear();
  p.chain_landings.clear();
  p.warp_arrivals.clear();
  p.ended_dashes.clear();
  const auto stepped = [&](std::uint32_t i) {
    return !only || std::find(only->begin(), only->end(), i) != only->end();
  };
  if (!only) {
    // As bytes: the library's fill of a pair of ints goes one slot a step.
    if (n != 0) std::memset(static_cast<void*>(ents.push_applied.data()), 0, n * sizeof(Vec2));
    std::fill_n(ents.push_neighbours.begin(), n, 0);
  } else {
    for (const std::uint32_t i : *only)
      if (i < n) {
        ents.push_applied[i] = {};
        ents.push_neighbours[i] = 0;
      }
  }
  // The kept list of live slots still names a unit marked dead earlier in the tick, so its
  // liveness is asked again, after the kind, which passes over the buildings at once. Written by
  // place into a list that only grows: a push, or a resize each call, would call out.
  const std::span<const std::uint32_t> live = live_slots(*this);
  if (p.order.size() < live.size()) p.order.resize(live.size());
  std::size_t stepping = 0;
  // As `Entities::attached` asks it, with the column's length read once.
  const std::size_t riders = ents.attached_to.size();
  const auto attached = [&](std::uint32_t i) {
    return i < riders && ents.attached_to[i] && ents.is_alive(*ents.attached_to[i]);
  };
  // Through one iterator, whose word pointer a store to the order cannot be taken to change.
  const auto alive = ents.alive.cbegin();
  const auto steps = [&](std::uint32_t i) {
    return ents.kind[i] == EntityKind::Troop && alive[i] && !ents.tunnel_dest[i] && !attached(i);
  };
  if (!apart) {
    for (const std::uint32_t i : live)
      if (steps(i) && stepped(i)) p.order[stepping++] = i;
  } else {
    // In the units' own order, each stepping as a call of its own would step it.
    if (p.order.size() < only->size()) p.order.resize(only->size());
    for (const std::uint32_t i : *only)
      if (i < n && steps(i)) p.order[stepping++] = i;
  }
  const std::span<std::uint32_t> order(p.order.data(), stepping);
  // The masks, the stomp credits, the board and its index serve only the units stepped below:
  // with none (towers and buildings alone) nothing reads them, and they are not made.
  const bool queried = !order.empty();
  const bool whole = queried && ents.buffs.size() / status::BUFF_SLOTS >= n;
  if (queried) {
    build_masks(*this);
    // Only the walk of a stepped unit reads its credit, written here first: the other slots'
    // are left as they stand.
    if (sc.stomp_credits.size() < n) sc.stomp_credits.resize(n);
    // A unit with no buff advances by the tick, answered here without the call. Every stepped
    // slot lies below n: with the buff column whole for n rows its bound is asked once.
    const std::int32_t tick_ms = calib().tick_ms;
    if (whole) {
      const BuffSlot* const buffs = ents.buffs.data();
      std::int32_t* const credits = sc.stomp_credits.data();
      for (const std::uint32_t i : order) {
        const BuffSlot* b = buffs + std::size_t{status::BUFF_SLOTS} * i;
        credits[i] =
            status::all_empty(std::span<const BuffSlot, status::BUFF_SLOTS>(b, status::BUFF_SLOTS))
                ? tick_ms
                : stomp_advance(i);
      }
    } else {
      for (const std::uint32_t i : order)
        sc.stomp_credits[i] =
            status::all_empty(status::slots_of(ents.buffs, i)) ? tick_ms : stomp_advance(i);
    }
    build_board(*this);
  }
  // Apart, each unit comes into contact for its own step as the build made it.
  if (apart) {
    p.apart_contact.resize(order.size());
    for (std::size_t k = 0; k < order.size(); ++k)
      p.apart_contact[k] = static_cast<std::uint8_t>(p.board[order[k]].collidable);
  }
  if (queried && only) first_step_bodies(*this, no_collide, blockers, dying);
  // By creation, equal ones in slot order: an insertion sort, stable and without the buffer a
  // library stable sort takes on every call, over a list that is short and mostly in order.
  // Apart, the units step in their own order.
  for (std::size_t k = apart ? order.size() : 1; k < order.size(); ++k) {
    const std::uint32_t v = order[k];
    const std::uint32_t seq = ents.creation_seq[v];
    std::size_t j = k;
    for (; j > 0 && seq < ents.creation_seq[order[j - 1]]; --j) order[j] = order[j - 1];
    order[j] = v;
  }
  p.strike_order = calib().struck_contact_order != StruckContactOrder::WholePass &&
                   calib().tick_order == TickOrder::ClientSequentialStrike;
  p.strikes.clear();
  p.strikes_taken = 0;
  require(!(apart && p.strike_order), "a pass apart under the strike order");
  if (p.strike_order) gather_strikes(*this);
  if (queried) {
    if (calib().death_bomb_avoidance == DeathBombAvoidance::Client15535StaticBlocker)
      add_death_bombs(*this);
    // Filed once the board is whole, death bombs included. Of the units' slots only those the
    // build filled hold a body with a radius: a dead one keeps the empty body.
    file_board(*this);
    // Before the comparing clears them: the walks of the last pass that moved, and the bodies
    // changed since. A pass after one in which some moved is not watched for changing nothing,
    // nor one whose strikes change their victims' bodies between the steps.
    p.watching = p.index.changes == 0 && !only && !p.strike_order && !sc.kept_off;
    p.index.compare(p.board, sc.scans_off);
  } else {
    p.watching = false;
  }
  prune_freed(*this);
  // Whether the pass begins on the board the last one left, which that one did not change. An
  // index that recalls has just compared the board with the one the last pass left.
  const bool still_before = p.still;
  p.still = false;
  ++p.passes;
  p.same_board =
      still_before && queried && !only && !p.strike_order &&
      (p.index.recalling ? p.index.unchanged
                         : p.still_board.size() == p.board.size() &&
                               std::memcmp(static_cast<const void*>(p.still_board.data()),
                                           static_cast<const void*>(p.board.data()),
                                           p.board.size() * sizeof(move16402::Body)) == 0);
  p.still_base = p.still_steps;
  // A pass watched for changing nothing, with no mark on the masks (no pull, no push let off, no
  // warp), no freed unit, no chain run, standing units free to step, and no unit's push let off by
  // its row's tag: every unit that stands plainly takes the standing step with no pull, reading
  // only the board, its own point and offset, and its kept scan and move.
  const bool plain_pass =
      queried && p.watching && !p.marked && whole && evo.freed.empty() && chains.empty() &&
      calib().attacking_unit_movement != AttackingUnitMovement::Frozen &&
      calib().avoidance_obstacle_tag != AvoidanceObstacleTag::Client15535UnpushedObstacle;
  // Apart, `at` follows the calls for the units of `only`.
  std::size_t at = 0;
  bool keeping_steps = false;
  if (queried) {
    const target::TargetCtx walk = walk_context(*this);
    // Bodies alike on one point are met as one while the pass steps the board; a unit's body
    // changes only in its own update, or as a strike's victim, and leaves its group first.
    p.index.group(p.board, p.filled, n, sc.scans_off);
    const bool grouped = p.index.grouped;
    const std::span<const card::CardDef> rows = cards().rows;
    if (plain_pass && p.still_of.size() < n) p.still_of.resize(n);
    // Asked only in a plain pass, and out of line: inline, they would crowd the registers of
    // every other unit's update.
    const std::size_t given = plain_pass && p.same_board ? replay(*this, order, rows) : 0;
    for (std::size_t k = given; k < order.size(); ++k) {
      const std::uint32_t i = order[k];
      if (apart) before_apart_step(*this, *only, at, k, i);
      scratch.stop.ask();
      if (grouped) p.index.touch(p.board, i);
      ++p.index.steps;
      if (plain_pass) note_plain(*this, i, rows);
      const bool noted = p.index.recalling;
      // Copied only when noted: a body made for nothing would be cleared for every unit.
      alignas(move16402::Body) std::byte before[sizeof(move16402::Body)];
      if (noted) std::memcpy(before, &p.board[i], sizeof before);
      dispatch(*this, i, walk, whole, rows);
      if (noted) p.index.note(p.board, i, std::bit_cast<move16402::Body>(before));
      if (grouped) p.index.settle(p.board, i);
      if (apart) after_apart_step(*this, *only, at, i);
    }
    // A unit given again keeps what it gave; the others' pushes are kept once the pass is still.
    keeping_steps = plain_pass && given < order.size();
    p.index.ungroup();
    p.index.keep(p.board);
  }
  // The calls for the units after the last one stepped count their passes too.
  if (apart)
    for (; at < only->size(); ++at)
      if (at != 0) ++p.passes;
  if (calib().jump_landing_scope == JumpLandingScope::Client15535WholeTick)
    for (const std::uint32_t i : p.landings) ents.landed_at[i] = tick_at(tick, 1u);
  std::erase_if(ladder_asks, [&](const auto& a) {
    const EntityId& id = std::get<0>(a);
    return !ents.is_alive(id) || !ents.push_active[id.index];
  });
  {
    // Each walk over every slot goes without a branch, so that it takes several slots a step.
    const std::int32_t* radius = ents.death_slide_radius.data();
    std::uint32_t* until = ents.death_slide_until.data();
    Vec2* end = ents.death_slide_end.data();
    // A long store is cleared with masks, which the compiler widens to several slots a step
    // but which cost more than the selects on a few. Mostly no unit slides: the radii are
    // joined first, and with none the two columns are cleared as bytes.
    std::int32_t any = 0;
    if (n >= 32)
      for (std::size_t i = 0; i < n; ++i) any |= radius[i];
    if (n < 32) {
      for (std::size_t i = 0; i < n; ++i) {
        const bool sliding = radius[i] != 0;
        until[i] = sliding ? until[i] : 0;
        end[i] = sliding ? end[i] : Vec2{};
      }
    } else if (any == 0) {
      std::memset(until, 0, n * sizeof(std::uint32_t));
      std::memset(static_cast<void*>(end), 0, n * sizeof(Vec2));
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t keep = -static_cast<std::int32_t>(radius[i] != 0);
        until[i] &= static_cast<std::uint32_t>(keep);
        end[i].x &= keep;
        end[i].y &= keep;
      }
    }
  }
  // Only a stepped unit lands or ends a dash.
  const bool landed = !p.dash_landings.empty() || !p.chain_landings.empty() ||
                      !p.warp_arrivals.empty() || !p.ended_dashes.empty();
  if (landed) after_pass(*this);
  // A pass of standing units that changed nothing keeps its board for the next to compare.
  p.still = p.watching && p.still_steps - p.still_base == order.size() && !landed;
  // After a pass that began on the kept board and changed nothing, the kept board is this one.
  if (p.still && !p.same_board) p.still_board.assign(p.board.begin(), p.board.end());
  // Every step of a still pass changed nothing, and each unit's push is the one its step gave.
  if (p.still && keeping_steps) keep_still_steps(*this, order);
}

}  // namespace skirmosim::state

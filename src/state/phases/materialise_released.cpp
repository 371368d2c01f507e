// The units released during the tick are created at the end of its Reap phase, and the flagged
// ones take their first step among the bodies the tick's dead left.

#include <algorithm>

#include "state/battle_state.hpp"
#include "state/spawn_marks.hpp"

namespace skirmosim::state {

namespace {

// Squared reach of a tomb press over the side's new units: just short of 54,000 subtiles.
constexpr std::int64_t PRESS_REACH_SQ = 2915967233;

// Fields not set here keep the defaults of Body.
move16402::Body blocker_body(const ParentBlocker& p) {
  move16402::Body b;
  b.pos = p.pos;
  b.radius = p.radius;
  b.flying = p.flying;
  b.team = static_cast<std::uint8_t>(p.team);
  b.group_walker = p.pushes;
  return b;
}

}  // namespace

// Every queued release is made a unit first, and those flagged for a first update are listed in
// creation order and stepped afterwards, so each steps with all the tick's new units already in
// place. Both ways out clear the same three scratch lists, so nothing gathered this tick reaches
// the next.
void BattleState::materialise_released() {
  const Calib& c = calib();
  ReapScratch& r = scratch.reap;
  std::vector<std::uint32_t>& listed = r.created;
  listed.clear();
  r.taken.clear();
  // The queue is swapped out before the walk, so a release queued while units are being made lands
  // in the emptied list and cannot disturb the iteration.
  r.taken.swap(released);
  for (const PendingSpawn& e : r.taken) {
    const card::CardDef& d = row(e.card);
    require(d.kind != card::CardKind::Spell,
            "internal error: entered unreachable code: a release is a unit, never a spell");
    next_source = e.source;
    const EntityKind kind =
        d.kind == card::CardKind::Building ? EntityKind::Building : EntityKind::Troop;
    auto made = spawn_with(e.team, e.card, e.level, e.pos.x, e.pos.y, kind, true);
    require(made.ok(), "level validated at release");
    const std::uint32_t k = made.value().index;
    carry_spawn_marks(ents, k, e, tick);
    if (e.acquire_delay) delay_acquisition(k, e.action_made);
    if (e.cloned) make_copy(k);
    // An absent value keeps the deploy time the unit was made with; zero counts as deployed at
    // once.
    if (e.deploy_ms) {
      ents.deploy_ms[k] = *e.deploy_ms;
      if (*e.deploy_ms == 0) on_deployed(k);
    }
    if (e.first_update) listed.push_back(k);
    if (e.morph_birth && c.morph_birth_drain == MorphBirthDrain::OneDrainStep &&
        c.lifetime_hp_decay == LifetimeDecay::LinearDrain)
      if (const auto q = lifetime_drain_per_tick(k)) {
        // The drain is in hundredths of a hit point: 250 takes 2 points now and leaves 50 in the
        // accumulator. The remainder is assigned, not added, so nothing left in a reused slot
        // carries over.
        ents.hp[k] = fixed::sub(ents.hp[k], *q / 100);
        if (lifetime_acc.size() <= k) lifetime_acc.resize(k + 1, 0);
        lifetime_acc[k] = *q % 100;
      }
  }
  r.taken.clear();
  std::vector<move16402::Body>& blockers = scratch.first_blockers;
  blockers.clear();
  for (const ParentBlocker& p : r.parent_blockers) blockers.push_back(blocker_body(p));
  // Most ticks make no unit whose first update is due, and the first updates below are all left.
  if (listed.empty()) {
    scratch.dying_bodies.clear();
    scratch.tomb_press_kills.clear();
    scratch.mount_bodies.clear();
    return;
  }
  spatial.rebuild(ents);
  const auto pressed = [&](std::uint32_t u) {
    return std::any_of(scratch.tomb_press_kills.begin(), scratch.tomb_press_kills.end(),
                       [&](const TombPressKill& t) {
                         // Widened to 64 bits because a square near the limit, about 2.9 billion,
                         // overflows a signed 32-bit value. With dy zero, a dx of 53,999 is inside
                         // and 54,000 is outside.
                         const std::int64_t dx = fixed::sub<std::int64_t>(t.pos.x, ents.pos[u].x);
                         const std::int64_t dy = fixed::sub<std::int64_t>(t.pos.y, ents.pos[u].y);
                         return t.team == ents.team[u] &&
                                fixed::add(fixed::mul(dx, dx), fixed::mul(dy, dy)) < PRESS_REACH_SQ;
                       });
  };
  const bool start_of_tick =
      c.tomb_press_spawn_first_update == TombPressSpawnFirstUpdate::Client15535StartOfTick &&
      std::any_of(listed.begin(), listed.end(), pressed);
  if (!start_of_tick) {
    first_update(listed, true, blockers, scratch.dying_bodies);
  } else {
    std::vector<std::uint32_t>& rest = scratch.first_others_all;
    std::vector<std::uint32_t>& hit = scratch.first_pressed;
    rest.clear();
    hit.clear();
    for (const std::uint32_t u : listed) (pressed(u) ? hit : rest).push_back(u);
    first_update(rest, true, blockers, scratch.dying_bodies);
    // The pressed units step on the board as it stood when the tick began.
    std::vector<std::pair<std::uint32_t, Vec2>>& saved = scratch.saved_positions;
    saved.clear();
    for (const std::uint32_t i : ents.live_indices()) {
      // Pressed units are left out, so their step is not undone when positions are put back. A
      // slot with no saved start, or now held by another id, stays where it is.
      if (std::find(hit.begin(), hit.end(), i) != hit.end() || i >= scratch.tick_start.size())
        continue;
      const TickStart& ts = scratch.tick_start[i];
      if (!ts.saved || ts.id != ents.id_of(i)) continue;
      saved.emplace_back(i, ents.pos[i]);
      ents.pos[i] = ts.pos;
    }
    spatial.rebuild(ents);
    first_update(hit, true, blockers, scratch.dying_bodies);
    // These positions were taken after the rest had stepped, so those first updates survive the
    // rewind.
    for (const auto& [i, p] : saved) ents.pos[i] = p;
    spatial.rebuild(ents);
  }
  scratch.dying_bodies.clear();
  scratch.tomb_press_kills.clear();
  scratch.mount_bodies.clear();
}

}  // namespace skirmosim::state

// Copies: the copy rule, the copies Clone areas ask for, the duplication copies of evolved units,
// the Spectrals of fallen army soldiers, and the contact body a dying unit leaves for the first
// steps of new units.

#include <algorithm>
#include <optional>

#include "movement/move16402.hpp"
#include "state/battle_state.hpp"
#include "state/held.hpp"
#include "state/phases/effects.hpp"

namespace skirmosim::state {

using card::CardDef;
using fixed::add;
using fixed::mul;

namespace {

using fixed::SUBTILE_PER_MILLITILE;

using fixed::native;

// The slide of a clone pair under the column-edge law: toward the centre of the edge row of the
// unit's column, `s` native units a tick over `n` ticks.
Vec2 edge_slide(const BattleState& b, Vec2 pos, bool toward_red, std::int32_t s, std::int32_t n) {
  // Works in native units: `cx` is the left edge of the unit's cell column plus `a.cell / 36`, and
  // `ey` lies that same distance in from the chosen edge. The floor of 1 on `cn` keeps the
  // division valid when a cell is smaller than one native unit.
  const Arena& a = b.arena();
  const std::int32_t cn = std::max(a.cell / SUBTILE_PER_MILLITILE, 1);
  const Vec2 p = native(pos);
  const std::int32_t cx = add(mul(cn, fixed::floor_div(p.x, cn)), a.cell / 36);
  const std::int32_t ey = toward_red ? a.height / SUBTILE_PER_MILLITILE - a.cell / 36 : a.cell / 36;
  Vec2 v{fixed::sub(cx, p.x), fixed::sub(ey, p.y)};
  move16402::normalize_to(v, 256);
  // The step is cut to whole native units per tick before it is multiplied by the ticks, so the
  // total equals `n` equal steps. With v.x = 100, s = 10 and n = 5, each step is 1000 / 256 = 3
  // and the slide is 15, not 19.
  return {mul(mul(mul(v.x, s) / 256, n), SUBTILE_PER_MILLITILE),
          mul(mul(mul(v.y, s) / 256, n), SUBTILE_PER_MILLITILE)};
}

// The Move phase plays the slide out over the hold.
void slide_over(Entities& e, std::uint32_t slot, Vec2 by, std::int32_t hold_ms) {
  // Displacements add up while the time takes the longer of the two, so a unit cloned by two
  // requests in one pass makes both slides within a single hold.
  e.knock_rem[slot] = e.knock_rem[slot].add(by);
  e.knock_ms[slot] = std::max(e.knock_ms[slot], hold_ms);
}

}  // namespace

void BattleState::make_copy(std::uint32_t slot) {
  const auto [hp, shield] = calib().clone_hitpoints;
  ents.hp.at(slot) = hp;
  ents.max_hp[slot] = hp;
  // The shield survives only if the spawned unit has one and the global flag is set; an absent
  // flag counts as false. A kept shield takes the configured clone value, not the card's own.
  const bool keeps_shield =
      ents.shield[slot] >= 1 && cards().globals.clone_flag("CLONE_PRESERVE_SHIELD").value_or(false);
  ents.shield[slot] = keeps_shield ? shield : 0;
  ents.cloned[slot] = true;
}

void BattleState::materialise_clones() {
  const Calib& c = calib();
  const std::int32_t t = c.tick_ms;
  std::vector<spell::CloneRequest>& list = scratch.clone_requests;
  // The size is read again each turn and the request is copied out, so an append to the list
  // during the loop would not leave `q` dangling.
  for (std::size_t r = 0; r < list.size(); ++r) {
    const spell::CloneRequest q = list[r];
    if (!ents.is_alive(q.unit)) continue;
    const auto& spell = row(q.card).spell;
    const auto* clone = spell ? std::get_if<card::SpellShape::Clone>(&spell->shape) : nullptr;
    if (clone == nullptr) continue;
    const std::uint32_t u = q.unit.index;
    const CardDef& own = row(ents.card[u]);
    // An evolved card may name another row for its copies; without one the copy uses the unit's
    // own row.
    const std::uint16_t copy_row =
        own.evo && own.evo->cloned_as ? *own.evo->cloned_as : ents.card[u];
    std::int32_t level = ents.level[u];
    // The spell's level is used only where the copy's row has a multiplier for it; otherwise the
    // copy keeps the level of its source.
    if (c.clone_level == CloneLevel::SpellLevel && cards().level_multiplier(copy_row, q.level).ok())
      level = q.level;
    const std::int32_t d = std::max(0, ents.deploy_ms[u]);
    const std::int32_t deploy = c.clone_copy_deploy == CloneCopyDeploy::Deployed ? 0 : d;
    // Has to be set before the spawn below. A copy of a copy passes on the source already
    // recorded, so the chain leads back to the first card and not to the one in between.
    next_source = ents.source[u] == card::NO_ROW ? ents.card[u] : ents.source[u];
    auto made = spawn_with(ents.team[u], copy_row, level, ents.pos[u].x, ents.pos[u].y,
                           ents.kind[u], false);
    // On a failed spawn the request is dropped whole: the source unit is neither held nor slid.
    if (!made.ok()) continue;
    const EntityId kid = made.value();
    const std::uint32_t k = kid.index;
    make_copy(k);
    ents.facing[k] = ents.facing[u];
    ents.deploy_ms[k] = deploy;
    if (deploy == 0) on_deployed(k);
    // Units attached to the new copy get clone hitpoints as well, so this has to follow the spawn
    // that gives the copy its id.
    for (const std::uint32_t j : ents.live_indices())
      if (ents.attached_to[j] == kid) make_copy(j);
    // Buffs go across slot for slot and before the hold buff lands; done afterwards, the copying
    // could overwrite the hold. Slots whose definition is missing or marked `not_cloned` leave the
    // copy's slot as it was.
    if (c.clone_copy_buffs == CloneCopyBuffs::CopiedExceptNotCloned) {
      for (std::size_t b = 0; b < status::BUFF_SLOTS; ++b) {
        const BuffSlot& from = ents.buffs_of(u)[b];
        const BuffDef* def = status::slot_def(cards().buffs, from);
        if (def != nullptr && !def->not_cloned) ents.buffs_of(k)[b] = from;
      }
      ents.enchant[k] = ents.enchant[u];
    }
    const std::int32_t h = clone->hold.time_ms;
    BuffHit hold;
    hold.target = kid;
    hold.buff = clone->hold.buff;
    hold.time_ms = h;
    land_buff(ents, cards(), c, k, hold);
    // The maximum keeps a longer stun already running on the copy.
    ents.stun_ms[k] = std::max(ents.stun_ms[k], h);
    // Here `d` is the source's remaining deploy time, even when the copy itself starts deployed.
    // With h = 500 and d = 800, both units are stunned for at least 800 ms and the hold buff lands
    // on both with that time.
    if (c.clone_hold_deploy == CloneHoldDeploy::Client15535CoversDeploy && h < d) {
      for (const std::uint32_t x : {u, k}) ents.stun_ms[x] = std::max(ents.stun_ms[x], d);
      hold.time_ms = d;
      for (const std::uint32_t x : {u, k}) {
        hold.target = ents.id_of(x);
        land_buff(ents, cards(), c, x, hold);
      }
    }
    // Only whole ticks count: a hold of 500 ms at 50 ms a tick gives n = 10.
    const std::int32_t n = h / t;
    const std::int32_t s = clone->rules.distance_y / 2;
    const bool blue = ents.team[u] == Team::Blue;
    if (c.clone_offset == CloneOffset::OwnerAxisSlideOverHold) {
      // Source and copy move by the same amount in opposite directions, a blue source toward
      // larger y. With n = 10 and s = 30 each goes 300 native units, which leaves them 600 apart.
      const std::int32_t dy = mul(mul(mul(n, s), blue ? 1 : -1), SUBTILE_PER_MILLITILE);
      slide_over(ents, u, {0, dy}, h);
      slide_over(ents, k, {0, fixed::neg(dy)}, h);
    } else {
      slide_over(ents, u, edge_slide(*this, ents.pos[u], blue, s, n), h);
      // The copy's slide is also worked out from the source's position, so both halves of the pair
      // use the same column and differ only in the edge they head for.
      slide_over(ents, k, edge_slide(*this, ents.pos[u], !blue, s, n), h);
    }
  }
  list.clear();
}

move16402::Body BattleCore::dying_body(std::uint32_t k) const {
  const Calib& c = calib();
  const Entities& e = ents;
  move16402::Body b;
  b.heading = e.facing[k];
  b.pos = b.start = native(e.pos[k]);
  b.radius = e.radius[k] / SUBTILE_PER_MILLITILE;
  const std::int64_t r = b.radius;
  std::int64_t m = e.mass[k].value_or(0);
  // A missing or zero mass is derived from the cube of the native radius, then held to 1..20.
  // Radius 500 gives 500 * 1000 / 62500 = 8; radius 750 gives 27, which is cut to 20.
  if (m == 0) m = mul(r, mul(r, r) / 250) / 62500;
  b.mass = static_cast<std::int32_t>(std::clamp<std::int64_t>(m, 1, 20));
  b.offset = e.avoid_offset[k];
  b.seq = e.creation_seq[k];
  b.team = static_cast<std::uint8_t>(e.team[k]);
  b.flying = e.flying[k];
  b.troop = e.kind[k] == EntityKind::Troop;
  b.alive = true;
  // States that take the unit out of the contact pass altogether; jumping, dashing and being
  // attached are tested separately below, and either group makes the body not collidable.
  const bool out_of_pass =
      (c.spawn_pathfind_body == SpawnPathfindBody::Untouchable && e.tunnel_dest[k]) ||
      (held_under(e, cards().buffs, k, c.full_stop_buff_is_stun) &&
       c.held_unit_contact == HeldUnitContact::OutOfThePass) ||
      (e.knock_ms[k] >= 1 && c.knock_duration_ms >= 1) || e.hooked_by[k].has_value();
  b.collidable =
      !out_of_pass && !(e.jumping[k] || e.dash_state[k] == DashState::Dashing || e.attached(k));
  const bool stagger16402 = c.formation_stagger_wait == StaggerWait::Client16402;
  // This test comes first, so an attacking, retargeting or zeroed deploying unit has no counting
  // heading whatever its stagger time says.
  if (e.attack_phase[k] != AttackPhase::Idle || e.retarget_wait[k] != 0 ||
      (e.deploy_ms[k] > 0 && c.deploying_heading == DeployingHeading::Zeroed))
    b.heading_counts = false;
  else if (c.waiting_heading == WaitingHeading::Zeroed && stagger16402)
    b.heading_counts = e.stagger_ms[k] < 1;
  else
    b.heading_counts = true;
  b.avoid_static =
      c.waiting_heading == WaitingHeading::StaticObstacle && stagger16402 && e.stagger_ms[k] > 0;
  return b;
}

void BattleState::note_dying_bodies() {
  ReapScratch& r = scratch.reap;
  // Asked once for each dead unit: the parents' keys, not scans of them.
  r.parent_set.assign(r.parents, [](std::uint32_t p) { return p; });
  // Keys the mounts that the listed parents are attached to; a parent with no mount adds no key.
  r.mounts.assign_some(r.parents, [&](std::uint32_t p) -> std::optional<std::uint64_t> {
    const auto& mount = ents.attached_to[p];
    return mount ? std::optional(id_key(*mount)) : std::nullopt;
  });
  for (const EntityId id : r.dead) {
    // The body is read from the entity's slot, so this must run while the listed units still count
    // as alive; ids that no longer do are skipped.
    if (!ents.is_alive(id)) continue;
    const std::uint32_t i = id.index;
    // A unit that is a listed parent, or the mount of one, leaves no body.
    if (!r.parent_set.contains(i) && !r.mounts.contains(id_key(id)))
      scratch.dying_bodies.push_back(dying_body(i));
  }
}

bool EvoBoard::is_empty() const { return *this == EvoBoard{}; }

void BattleState::evo_copies() {
  const Calib& c = calib();
  std::vector<EvoCopyRequest>& list = scratch.evo_copies;
  // With no request and none of the lists below holding anything, the pass has nothing to do.
  if (list.empty() && evo.members.empty() && evo.hits.empty() && evo.snipers.empty() &&
      evo.snipe_last.empty() && evo.spears.empty())
    return;
  std::vector<std::uint32_t>& made = scratch.reap.created;
  // This buffer is shared with make_spectrals, so each pass clears it first and its contents do
  // not outlast the next pass.
  made.clear();
  for (std::size_t r = 0; r < list.size(); ++r) {
    const EvoCopyRequest q = list[r];
    const CardDef& d = row(q.card);
    if (!d.evo || !d.evo->duplication) continue;
    const card::DuplicationDef& dup = *d.evo->duplication;
    const bool source_live = ents.is_alive(q.source);
    if (dup.alive_required && !source_live) continue;
    // Counted afresh for each request, and copies made earlier in this loop are already members.
    // With a `group_max` of 4 and three alive, the first of two requests is granted and the second
    // finds 4 < 4 false.
    std::int64_t live = 0;
    for (const auto& [member, group] : evo.members)
      if (group == q.group && ents.is_alive(member)) ++live;
    const bool granted =
        c.evo_copy_count == EvoCopyCount::AfterReap ? live < dup.group_max : q.granted;
    if (!granted) continue;
    // A live source places the copy from where it stands now; a dead one falls back on the point
    // stored in the request.
    const Vec2 p = source_live ? evo_copy_point(ents.pos[q.source.index], q.team) : q.point;
    const EntityKind kind =
        d.kind == card::CardKind::Building ? EntityKind::Building : EntityKind::Troop;
    auto k = spawn_with(q.team, q.card, q.level, p.x, p.y, kind, true);
    if (!k.ok()) continue;
    ents.deploy_ms[k.value().index] = 0;
    on_deployed(k.value().index);
    evo.members.emplace_back(k.value(), q.group);
    made.push_back(k.value().index);
  }
  list.clear();
  if (!made.empty()) {
    // The hash must hold the new units before their first update or targeting looks up neighbours.
    spatial.rebuild(ents);
    if (c.spawned_first_step == SpawnedFirstStep::SameTick && first_updates_apply())
      first_update(made, false, {}, {});
    else
      phase_target_with(std::span<const std::uint32_t>(made), projectiles.size());
  }
  const auto dead = [&](EntityId id) { return !ents.is_alive(id); };
  // Dead members go before the hit counters are judged, since a counter stays only while its group
  // still has a member.
  std::erase_if(evo.members, [&](const UnitTick& m) { return dead(m.first); });
  if (!evo.hits.empty()) {
    // Asked once for each counter: a few scan the members, more ask the members' groups.
    KeySet<std::uint32_t>& groups = scratch.reap.copy_groups;
    const bool indexed = groups.pays(evo.hits.size(), evo.members.size());
    if (indexed) groups.assign(evo.members, [](const UnitTick& m) { return m.second; });
    const auto kept = [&](std::uint32_t group) {
      return indexed ? groups.contains(group)
                     : std::any_of(evo.members.begin(), evo.members.end(),
                                   [&](const UnitTick& m) { return m.second == group; });
    };
    std::erase_if(evo.hits,
                  [&](const std::pair<std::uint32_t, std::uint32_t>& h) { return !kept(h.first); });
  }
  std::erase_if(evo.snipers, [&](const auto& s) { return dead(std::get<0>(s)); });
  std::erase_if(evo.snipe_last, [&](const auto& s) { return dead(s.first); });
  std::erase_if(evo.spears, [&](const auto& s) { return dead(s.first); });
}

void BattleState::make_spectrals() {
  const Calib& c = calib();
  std::vector<SpectralToMake>& list = scratch.spectrals;
  if (list.empty()) return;
  std::vector<move16402::Body>& blockers = scratch.spectral_blockers;
  blockers.clear();
  // Blockers are gathered from every request before the first spawn, so a request whose spawn then
  // fails still contributes one.
  if (c.spectral_parent_blocker != SpectralParentBlocker::None)
    for (const SpectralToMake& m : list) {
      move16402::Body b;
      b.pos = native(m.point);
      b.radius = m.radius / SUBTILE_PER_MILLITILE;
      b.flying = m.flying;
      b.team = static_cast<std::uint8_t>(m.team);
      b.group_walker =
          c.spectral_parent_blocker == SpectralParentBlocker::Client15535StaticWalkerGroup;
      blockers.push_back(b);
    }
  std::vector<std::uint32_t>& made = scratch.reap.created;
  made.clear();
  const Arena& a = arena();
  for (const SpectralToMake& m : list) {
    Vec2 p = m.point;
    // Negative coordinates are ruled out first because integer division would round them into
    // column or row 0. A point in a water cell shifts one native unit along x, once, without a
    // second look at where it lands.
    if (c.spectral_birth_point == SpectralBirthPoint::Client15535WaterNudge && a.cell > 0 &&
        p.x >= 0 && p.y >= 0) {
      const std::int32_t col = p.x / a.cell, rw = p.y / a.cell;
      if (col < a.cols && rw < a.rows && (a.cell_bits(col, rw) & a.bit_water) != 0)
        p.x = add(p.x, SUBTILE_PER_MILLITILE);
    }
    auto k = spawn_with(m.team, m.card, m.level, p.x, p.y, EntityKind::Troop, true);
    if (!k.ok()) continue;
    const std::uint32_t i = k.value().index;
    on_deployed(i);
    const CardDef& d = row(m.card);
    if (d.evo && d.evo->army) {
      BuffHit h;
      h.target = k.value();
      h.buff = d.evo->army->spectral_buff.buff;
      h.time_ms = d.evo->army->spectral_buff.time_ms;
      land_buff(ents, cards(), c, i, h);
    }
    evo.armies.push_back(ArmyMember{k.value(), m.group, ArmyRole::Spectral});
    made.push_back(i);
  }
  list.clear();
  // Rebuilt after all spawns and before the first update, so that the new units can find one
  // another.
  spatial.rebuild(ents);
  if (!made.empty() && c.spectral_first_update != SpectralFirstUpdate::None)
    first_update(made, c.spectral_first_update == SpectralFirstUpdate::Client15535SameTickApart,
                 blockers, {});
  std::erase_if(evo.armies, [&](const ArmyMember& m) { return !ents.is_alive(m.id); });
}

}  // namespace skirmosim::state

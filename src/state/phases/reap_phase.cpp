// The Reap phase: the tick's dead are removed in waves, each wave running everything a death
// causes before its rows are freed; then the units the tick released are made.

#include <algorithm>

#include "combat/spell_hit.hpp"
#include "state/battle_state.hpp"
#include "state/mechanics/armies.hpp"
#include "state/mechanics/cages.hpp"
#include "state/mechanics/flags.hpp"
#include "state/mechanics/guards.hpp"
#include "state/mechanics/souls.hpp"
#include "state/mechanics/surfacing.hpp"
#include "state/phases/fire.hpp"

namespace skirmosim::state {

using card::CardDef;
using fixed::add;
using fixed::mul;

namespace {

using fixed::percent_of;

Team other(Team t) { return t == Team::Blue ? Team::Red : Team::Blue; }

}  // namespace

// Deaths are settled first and units are made after, so nothing released by one wave is on the
// board while a later wave runs. A further wave starts only from victims that still stand at zero
// hitpoints, and it despawns them, so each repeat uses up at least one unit.
void BattleState::phase_reap() {
  if (calib().soul_point_base == SoulPointBase::Client15535PostMove && !warps.soul_runs.empty())
    soul_pass(*this, warps, client_rng);
  ReapScratch& r = scratch.reap;
  // Emptied once for the phase and not in reap_wave, so the footprints left by every wave are
  // still listed when the released units are made.
  r.parent_blockers.clear();
  for (;;) {
    r.dead.assign(death_queue.begin(), death_queue.end());
    death_queue.clear();
    reap_wave();
    std::vector<EntityId>& v = r.blow_victims;
    // Most waves leave no victim of a death blow, and so end the reap.
    if (v.empty()) break;
    // Marks are reset through the whole list before it is filtered. Filtering first would leave
    // some marks at 1, and death_blow would then pass over a later victim in the same slot.
    for (const EntityId id : v) r.blow_marks[id.index] = 0;
    // A victim that was itself among the wave's dead was despawned when the wave ended, so it
    // drops out here and is not reaped twice.
    std::erase_if(v, [&](EntityId id) { return !ents.is_alive(id) || ents.hp[id.index] > 0; });
    // The next wave goes in slot order, not in the order the blows landed; unique also needs equal
    // ids side by side.
    std::stable_sort(v.begin(), v.end(), [](EntityId a, EntityId b) { return a.index < b.index; });
    v.erase(std::unique(v.begin(), v.end()), v.end());
    const bool again =
        !v.empty() && calib().death_blow_victim_reap == DeathBlowVictimReap::Client15535SameReap;
    if (again) death_queue.assign(v.begin(), v.end());
    v.clear();
    if (!again) break;
  }
  if (!scratch.clone_requests.empty()) materialise_clones();
  timed_units(*this, warps, evo);
  materialise_released();
  bind_guards_and_ghosts(*this, warps, evo);
  evo_copies();
  if (!scratch.spectrals.empty()) make_spectrals();
  // Rows were freed and made above, so the index is rebuilt last; a rebuild any earlier would miss
  // the units made after it.
  spatial.rebuild(ents);
}

// Spawns are collected and queued first, then areas, blows, pushes and elixir follow. The dead
// keep their rows to the last line, as these steps read their card, team, position and buffs.
void BattleState::reap_wave() {
  ReapScratch& r = scratch.reap;
  const Calib& c = calib();
  r.parents.clear();
  r.spawns.clear();
  r.kamikaze.clear();
  // Swapping with the emptied list takes this wave's entries and leaves none behind, so a second
  // wave does not see them again.
  r.kamikaze.swap(scratch.kamikaze_deaths);
  // Every step below but the one for the units that surfaced acts on the wave's dead, and most
  // waves have none.
  if (r.dead.empty()) {
    despawn_surfaced(*this);
    return;
  }
  reap_souls(*this, warps);
  // Each dead unit asks the list: its keys, not a scan.
  r.kamikazes.assign(r.kamikaze, id_key);
  const std::vector<EntityId>& thrown = scratch.thrown.of(tick);
  // death_blow repeats this size test to choose between the keys and a scan. The two must agree,
  // or it would look in keys that were not filled for this wave.
  if (thrown.size() > r.thrown.SCAN_MAX) r.thrown.assign(thrown, id_key);
  // A unit in the kamikaze list leaves no death spawn of its own card, but the buff spawns in the
  // next loop still apply to it.
  for (const EntityId id : r.dead)
    if (ents.is_alive(id) && row(ents.card[id.index]).death_spawn &&
        !r.kamikazes.contains(id_key(id)))
      death_spawn(id.index);
  for (const EntityId id : r.dead)
    if (ents.is_alive(id)) buff_death_spawns(id.index);
  // The order depends on team, the parent's sequence and the member number, not on who was queued
  // first. Buff spawns count from 256: a parent leaving members 0 and 1 plus one from buff slot 2
  // gives 0, 1, 258.
  std::stable_sort(r.spawns.begin(), r.spawns.end(), [](const WaveSpawn& a, const WaveSpawn& b) {
    return std::tie(a.team, a.team_seq, a.member) < std::tie(b.team, b.team_seq, b.member);
  });
  auto& to = c.release_timing == ReleaseTiming::EndOfEventPhase ? released : spawn_queue;
  for (const WaveSpawn& w : r.spawns) to.push_back(w.spawn);
  reap_flags(*this, warps);
  reap_rage_ghosts(*this, evo);
  death_areas();
  death_projectiles();
  const bool cages = !evo.cages.empty();
  if (cages) key_cages(*this, evo);
  for (const EntityId id : r.dead) {
    if (!ents.is_alive(id)) continue;
    if (cages) release_keyed(*this, evo, id);
    soul_drain(*this, evo, id);
    death_blow(id.index);
    tower_fall(id);
  }
  if (cages) drop_released(*this, evo);
  if (!r.knocks.knocks.empty()) {
    // The wave's pushes land now, apart from the effects queued for the next drain.
    std::swap(effects, r.knocks);
    apply_effects();
    std::swap(effects, r.knocks);
    // The swap has put the waiting effects back; the pushes just applied are dropped so the next
    // wave does not apply them again.
    r.knocks.knocks.clear();
  }
  despawn_surfaced(*this);
  elixir_on_death();
  if (c.first_step_dying == FirstStepDying::Seen) note_dying_bodies();
  reap_armies(*this, evo);
  // Freeing rows must stay last: the steps above skip ids that are no longer alive, so an earlier
  // despawn would cost blows, tower falls and elixir.
  for (const EntityId id : r.dead) ents.despawn(id);
}

// A spawned row that is a summon-only spell goes straight into the spell list and the method
// returns, with no entry in parents or parent_blockers. Anything else becomes one WaveSpawn per
// placed member, sorted later by reap_wave.
void BattleState::death_spawn(std::uint32_t u) {
  ReapScratch& r = scratch.reap;
  const Calib& c = calib();
  const CardDef& dead = row(ents.card[u]);
  const card::DeathSpawnDef& d = *dead.death_spawn;
  const CardDef& spawned = row(d.unit);
  auto level = cards().unit_level(ents.card[u], d.unit, std::nullopt, ents.level[u]);
  require(level.ok(), "death spawn level validated at deploy");
  const Team t = ents.team[u];
  if (spawned.summon_only && spawned.spell) {
    auto m = cards().level_multiplier(d.unit, level.value());
    require(m.ok(), "death bomb level validated at deploy");
    Vec2 p = ents.pos[u];
    if (dead.evo && dead.evo->barrel) {
      // Offsets are given for Blue and negated on both axes for Red: (100, 300) moves a Blue bomb
      // by +100, +300 and a Red one by -100, -300.
      const std::int32_t sign = t == Team::Blue ? 1 : -1;
      p = p.add({mul(dead.evo->barrel->death_offset_x, sign),
                 mul(dead.evo->barrel->death_offset_y, sign)});
    }
    Spell s;
    s.team = t;
    s.card = d.unit;
    s.level = level.value();
    s.damage = percent_of(spawned.death_damage, m.value());
    // Both points are p, so the bomb stays where it is while the deploy time runs as its delay.
    s.motion = motion::Flight{p, p, Vec2{}, spawned.deploy_time_ms};
    spells.push_back(std::move(s));
    return;
  }
  place_death_spawn(u, d, r.members);
  // A time given by the definition wins, even zero. Without one, the rule either sets 0 or leaves
  // the value unset in the pending spawn.
  std::optional<std::int32_t> deploy = d.deploy_time_ms;
  if (!deploy && c.death_spawn_deploy_default == DeathSpawnDeploy::Zero) deploy = 0;
  const char* flag = spawned.kind == card::CardKind::Building ? "CLONE_DEATH_SPAWN_BUILDINGS"
                                                              : "CLONE_DEATH_SPAWN_UNITS";
  const bool cloned = ents.cloned[u] &&
                      c.clone_death_spawns == CloneDeathSpawns::ClonedAtCloneHitpoints &&
                      cards().globals.clone_flag(flag).value_or(false);
  // A unit that already carries a source row hands that one on instead of its own card, so the
  // origin survives a chain of death spawns.
  const std::uint16_t source = ents.source[u] == NO_ROW ? ents.card[u] : ents.source[u];
  for (std::size_t m = 0; m < r.members.size(); ++m) {
    PendingSpawn e = r.members[m];
    e.team = t;
    e.card = d.unit;
    e.level = level.value();
    e.deploy_ms = deploy;
    e.source = source;
    e.acquire_delay = true;
    e.first_update = !dead.death_spawn_pushback;
    e.cloned = cloned;
    r.spawns.push_back(WaveSpawn{t, ents.team_seq[u], static_cast<std::uint32_t>(m), e});
  }
  r.parents.push_back(u);
  // The same condition sets first_update on the members above. The footprint is copied by value,
  // in millitiles with the remainder cut off, because the parent's row is freed before the units
  // are made.
  if (!dead.death_spawn_pushback) {
    const Vec2 p = ents.pos[u];
    r.parent_blockers.push_back(
        ParentBlocker{{p.x / fixed::SUBTILE_PER_MILLITILE, p.y / fixed::SUBTILE_PER_MILLITILE},
                      ents.radius[u] / fixed::SUBTILE_PER_MILLITILE,
                      ents.flying[u],
                      t,
                      false});
  }
}

// Each buff slot that qualifies adds its own spawn, so a unit with two such buffs leaves two units
// and stands twice in parents.
void BattleState::buff_death_spawns(std::uint32_t u) {
  ReapScratch& r = scratch.reap;
  const Calib& c = calib();
  const Arena& a = arena();
  for (std::uint32_t k = 0; k < 4; ++k) {
    // Each unit owns four consecutive slots: unit 5 reads 20 to 23.
    const BuffSlot& b = ents.buffs.at(4 * u + k);
    // A slot holds its buff row plus one; 0 is empty.
    if (b.empty() || b.id > cards().buffs.size()) continue;
    const auto& ds = cards().buffs[b.id - 1u].death_spawn;
    if (!ds || ds->unit == NO_ROW) continue;
    const CardDef& unit = row(ds->unit);
    const std::int32_t level =
        c.buff_death_spawn_level == BuffDeathSpawnLevel::SourceLevel ? b.src_level : ents.level[u];
    // Unlike in death_spawn, a level without a multiplier is no broken requirement here; the slot
    // just leaves nothing.
    if (!cards().level_multiplier(ds->unit, level).ok()) continue;
    std::int32_t deploy = 0;
    if (ds->deploy_delay && c.buff_death_spawn_deploy == BuffDeathSpawnDeploy::UnitDeployTime)
      deploy = unit.deploy_time_ms;
    const Team own = ents.team[u];
    Vec2 p = ents.pos[u];
    if (!ds->same_location &&
        c.buff_death_spawn_point == BuffDeathSpawnPoint::SameLocationOrVictimForward) {
      // The sum of both radii sets the circles edge to edge. With radii 500 and 400 and y at
      // 10000, Blue's spawn goes to 10900 and Red's to 9100. The direction follows the dead unit's
      // side, even if the spawn joins the other.
      const std::int32_t reach = add(ents.radius[u], unit.collision_radius);
      p.y = own == Team::Blue ? add(p.y, reach) : fixed::sub(p.y, reach);
    }
    // The forward step can pass the arena's edge, so the point is clamped before the water lookup.
    p = {std::clamp(p.x, 0, a.width), std::clamp(p.y, 0, a.height)};
    const Team t = ds->for_other_side ? other(own) : own;
    // Ground units are moved off water; if no passable ground is found, the point stays as it is.
    if (unit.flying_height <= 0 && (a.touching_bits(p) & a.bit_water) != 0)
      p = a.nearest_passable_ground(p, t == Team::Red).value_or(p);
    PendingSpawn e;
    e.team = t;
    e.card = ds->unit;
    e.level = level;
    e.pos = p;
    e.deploy_ms = deploy;
    r.spawns.push_back(WaveSpawn{t, ents.team_seq[u], 256 + k, e});
    r.parents.push_back(u);
  }
}

void BattleState::death_blow(std::uint32_t u) {
  const CardDef& d = row(ents.card[u]);
  if (ents.death_damage[u] <= 0 || d.death_damage_radius <= 0) return;
  const Calib& c = calib();
  ReapScratch& r = scratch.reap;
  // dmg.hits may already hold other hits, so everything below works only from this index on.
  const std::size_t from = dmg.hits.size();
  combat::splash(ents, spatial, ents.team[u], ents.pos[u], d.death_damage_radius, true, true,
                 ents.death_damage[u], d.death_crown_pct.value_or(d.crown_tower_damage_percent),
                 c.crown_rounding, dmg.hits, r.near);
  if (c.thrown_unit_death_blow == ThrownUnitDeathBlow::Client15535Unreached &&
      !scratch.thrown.empty()) {
    // A few are scanned; more were keyed as the wave began.
    const std::vector<EntityId>& t = scratch.thrown.of(tick);
    const bool keyed = t.size() > r.thrown.SCAN_MAX;
    // Thrown units are taken out before the push loop, so they receive neither the damage nor the
    // push.
    dmg.hits.erase(
        std::remove_if(dmg.hits.begin() + static_cast<std::ptrdiff_t>(from), dmg.hits.end(),
                       [&](const Hit& h) {
                         return keyed ? r.thrown.contains(id_key(h.target))
                                      : std::find(t.begin(), t.end(), h.target) != t.end();
                       }),
        dmg.hits.end());
  }
  if (c.troop_death_pushback == TroopDeathPushback::Client15535Ladder &&
      ents.kind[u] == EntityKind::Troop && d.death_pushback > 0) {
    const spell::HitContext ctx{ents, spatial, cards(), c};
    // Pushes are gathered in r.knocks and applied by reap_wave after the last blow, so one blow's
    // push does not shift who the next one reaches.
    for (std::size_t h = from; h < dmg.hits.size(); ++h)
      spell::push_from(ctx, ents.team[u], dmg.hits[h].target.index, ents.pos[u].x, ents.pos[u].y,
                       d.death_pushback, false, false, r.knocks);
  }
  // Under the other rule the hits stay in dmg.hits and no victim is noted, so the blow starts no
  // further wave.
  if (c.death_damage_tick != DeathDamageTick::Client15535DeathTick) return;
  for (std::size_t h = from; h < dmg.hits.size(); ++h) r.struck.push_back(dmg.hits[h].target);
  land_strike(from);
  // No slot is freed or reused within a wave, so a live victim is known by its slot.
  if (r.blow_marks.size() < ents.len()) r.blow_marks.resize(ents.len(), 0);
  // The mark keeps a unit felled by several blows to one entry.
  for (const EntityId id : r.struck)
    if (ents.is_alive(id) && ents.hp[id.index] <= 0 && r.blow_marks[id.index] == 0) {
      r.blow_marks[id.index] = 1;
      r.blow_victims.push_back(id);
    }
  r.struck.clear();
}

void BattleState::tower_fall(EntityId id) {
  for (std::size_t s = 0; s < 2; ++s)
    for (std::size_t k = 0; k < 3; ++k) {
      if (towers[s][k] != id) continue;
      towers_down[s][k] = true;
      // Index 0 does not start the wake time, and a second fall on the same side leaves a started
      // one untouched.
      if (k > 0 && !king_wake_ms[s]) king_wake_ms[s] = 0;
    }
}

void BattleState::elixir_on_death() {
  const Calib& c = calib();
  // Summed wide: a tick's deaths may pay past 64 bits what the cap then takes back.
  std::array<fixed::i128, 2> sum{};
  for (const EntityId id : scratch.reap.dead) {
    if (!ents.is_alive(id)) continue;
    const auto& mana = row(ents.card[id.index]).mana;
    if (!mana) continue;
    const std::size_t own = team_index(ents.team[id.index]);
    sum[own] += fixed::i128{mana_unit} * mana->on_death;
    fixed::i128 theirs = fixed::i128{mana_unit} * mana->on_death_for_opponent;
    // Amounts are in thousandths here: 500 pays half a mana_unit. The division is done for each
    // dead unit, so remainders are cut off one by one and not on the sum.
    if (c.mana_for_opponent_unit == ForOpponentUnit::MilliElixir) theirs /= 1000;
    sum[1 - own] += theirs;
  }
  const std::int64_t cap = mul<std::int64_t>(mana_unit, c.max_mana);
  // A side holding 9 units of mana with a cap of 10 that gains 3 ends at 10; a side with no gain
  // is not touched.
  for (std::size_t s = 0; s < 2; ++s)
    if (sum[s] > 0)
      players[s].mana = static_cast<std::int64_t>(
          std::min<fixed::i128>(cap, fixed::i128{players[s].mana} + sum[s]));
}

}  // namespace skirmosim::state

#pragma once
// Hand-built battles for the state hash tests: a catalogue of four rows, and a state with every
// law-dependent entity row switched on or off.

#include <memory>

#include "state/battle_state.hpp"

namespace hash_test {

using namespace skirmosim;
using namespace skirmosim::state;

enum Row : std::uint16_t { PLAIN = 0, MIRROR = 1, LOADED = 2, BUILDING = 3 };

// PLAIN has no blocks; LOADED has every block that brings an entity row into the hash. Buff row 0
// releases a unit on death, buff row 1 does not.
inline CatalogueHandle catalogue() {
  auto db = std::make_shared<card::CardDb>();
  card::CardDef plain;
  plain.name = "Plain";
  plain.kind = card::CardKind::Troop;
  db->push(plain).value();
  card::CardDef mirror;
  mirror.name = "Mirror";
  mirror.kind = card::CardKind::Spell;
  mirror.spell = card::SpellDef{card::SpellShape::Mirror{}, card::SpellPlacement::Anywhere{}};
  db->push(mirror).value();
  card::CardDef loaded = plain;
  loaded.name = "Loaded";
  loaded.life_state = card::LifeStateDef{};
  loaded.invisible_when_idle = 1000;
  loaded.mana = card::ManaDef{};
  loaded.mana->collect = std::pair{1, 1000};
  loaded.attack_select = card::AttackSelectDef{};
  loaded.enchant = card::EnchantDef{};
  loaded.parry = card::ParryDef{};
  loaded.idle_buff = card::IdleBuffDef{};
  loaded.kamikaze_time_ms = 500;
  db->push(loaded).value();
  card::CardDef building = plain;
  building.name = "Building";
  building.kind = card::CardKind::Building;
  db->push(building).value();
  BuffDef releases;
  releases.death_spawn = BuffDeathSpawn{};
  db->buffs = {releases, BuffDef{}};
  return db;
}

// Every law that gates an entity, projectile or spawn-queue member, set so the member is fed.
inline Calib all_laws_on() {
  Calib c;
  c.post_kill_wait = PostKillWait::AttackFinish;
  c.preserve_target_scope = PreserveTargetScope::ProjectileAttackersOnly;
  c.chase_drop_range = ChaseDropRange::ClientSightMinus1000;
  c.chase_drop_walking_away = ChaseDropWalkingAway::Client15535GrowingAway;
  c.chase_rescan_pass_over = ChaseRescanPassOver::Client15535RecedingLaneWalk;
  c.load_timer_target_loss = LoadTimerTargetLoss::Client15535StandsAfterWalkLoss;
  c.jump_landing_scope = JumpLandingScope::Client15535WholeTick;
  c.first_tower_pick = FirstTowerPick::ClientSpawnLane;
  c.doomed_target_drop = DoomedTargetDrop::ProjectileAttackers;
  c.formation_stagger_wait = StaggerWait::Client16402;
  c.death_slide_aim = DeathSlideAim::FixedEndPoint;
  c.dash_attack = DashAttack::ClientDash;
  c.spawned_unit_acquire_delay = SpawnedUnitAcquireDelay::Client8thFrame;
  c.spawned_first_step = SpawnedFirstStep::SameTick;
  c.death_spawn_layout = DeathSpawnLayout::FacingRingRounded;
  return c;
}

inline BattleState bare_state(Calib calib = Calib{}) {
  BattleState s;
  s.config.calib = std::move(calib);
  s.config.cards = catalogue();
  return s;
}

inline EntityId add_unit(BattleState& s, std::uint16_t row, Team team = Team::Blue) {
  NewEntity e;
  e.team = team;
  e.card = row;
  e.pos = Vec2{9000, 18000};
  e.hp = 100;
  return s.ents.spawn(e);
}

}  // namespace hash_test

#pragma once
// The evolution's own part of an `evolutions` row: which card it evolves, how many cycles charge
// it, which unit a clone of it uses, and one optional block per evolution mechanic. The row is
// also a whole card row, which the loader reads separately; this record skips those keys.

#include <cstdint>
#include <optional>
#include <string>

#include "card/table/raw_evo_area.hpp"
#include "card/table/raw_evo_attack.hpp"
#include "card/table/raw_evo_spawn.hpp"

namespace skirmosim::card {

struct RawEvo {
  std::string form_of;
  std::optional<RawBarrage> evo_barrage;
  std::optional<RawDuplication> evo_duplication;
  std::optional<RawSnipe> evo_snipe;
  std::optional<RawSpear> evo_spear;
  std::optional<RawRam> evo_ram;
  std::optional<RawStages> evo_stages;
  std::optional<RawWind> evo_wind;
  std::optional<RawGhost> evo_ghost;
  std::optional<RawArmy> evo_army;
  std::optional<RawCapture> evo_capture;
  std::optional<RawBarrel> evo_barrel;
  std::optional<RawShotSpawn> evo_shot_spawn;
  std::optional<RawFall> evo_fall;
  std::optional<RawFirstHit> evo_first_hit;
  std::optional<RawRing> evo_ring;
  std::optional<RawChargeAfterShield> evo_charge_after_shield;
  std::optional<RawShieldBlast> evo_shield_blast;
  std::optional<RawDataOnly> evo_data_only;
  std::optional<RawSpawnRage> evo_hit_rage;
  std::optional<RawBounce> evo_bounce;
  std::optional<RawAttackArea> evo_attack_area;
  std::optional<RawFarShot> evo_far_shot;
  std::optional<RawUppercut> evo_uppercut;
  std::optional<RawKillHeal> evo_kill_heal;
  std::optional<RawDeathAction> evo_death_action;
  std::optional<RawImpactArea> evo_impact_area;
  std::optional<RawFireworks> evo_fireworks;
  std::optional<RawSoulDrain> evo_soul_drain;
  std::optional<RawCage> evo_cage;
  std::optional<RawAxe> evo_axe;
  std::optional<RawSpawnBelow> evo_spawn_below;
  std::optional<RawFreezeVolley> evo_freeze_volley;
  std::optional<RawNet> evo_net;
  std::optional<RawDartPoison> evo_dart_poison;
  std::optional<RawFurnace> evo_furnace;
  std::optional<RawEvoChain> evo_chain;
  std::optional<RawDrill> evo_drill;
  std::optional<RawMirror> evo_mirror;
  std::optional<RawRageGhost> evo_rage_ghost;
  std::optional<std::int32_t> evo_cycles;
  std::optional<std::string> cloned_version;  // the unit version a clone of the row uses

  bool operator==(const RawEvo&) const = default;
};

}  // namespace skirmosim::card

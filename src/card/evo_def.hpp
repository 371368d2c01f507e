/*
 * Holds the data of an evolved row as plain structs. EvoDef names the base row and carries the
 * blocks by value, most of them optional, and a block that is present marks a mechanic the row
 * runs. Nothing here checks ranges or computes, so such checks belong to the code that fills a
 * block, and a member left alone stays at its default. Each struct compares member by member, so
 * two evolutions are equal when the same blocks are present with equal contents. A new mechanic
 * with its own block touches three places: the struct, a member of EvoDef, and a debug_text
 * overload.
 */
#pragma once
// The evolution of an evolved row and the blocks of the mechanics it runs.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "card/attached_area.hpp"
#include "card/attack.hpp"
#include "card/spell_def.hpp"
#include "core/status.hpp"

namespace skirmosim::card {

// Positions are whole half tiles: x across the arena, ahead in the side's forward direction.
struct BarrageBomb {
  std::int32_t x = 0;
  // Counted in half tiles, so 3 means one and a half tiles; forward is taken per side, so one
  // value serves both sides.
  std::int32_t ahead = 0;
  std::int32_t life_ms = 0;
  bool operator==(const BarrageBomb&) const = default;
};

// One shot and one crown_damage serve the whole list, while position and life are set per bomb.
// The list is empty by default, and its order counts in equality.
struct BarrageDef {
  std::vector<BarrageBomb> bombs;
  SpellDef shot;
  std::int32_t crown_damage = 0;
  bool operator==(const BarrageDef&) const = default;
};

struct DuplicationDef {
  std::int32_t group_max = 0;
  std::uint32_t hits_per_copy = 0;
  bool alive_required = false;
  bool operator==(const DuplicationDef&) const = default;
};

struct SnipeDef {
  // Eight bits hold 0 to 255; a plain conversion of 256 would give 0, so the range has to be
  // checked before narrowing.
  std::uint8_t ammo = 0;
  std::int32_t min = 0;
  std::int32_t max = 0;
  std::int32_t clip = 0;
  std::int32_t locked_clip = 0;
  bool skip_pending = false;
  bool skip_towers = false;
  std::int32_t reach = 0;
  std::int32_t speed = 0;
  std::int32_t damage = 0;
  std::int32_t crown_pct = 0;
  bool operator==(const SnipeDef&) const = default;
};

struct SpearDef {
  std::int32_t min = 0;
  std::int32_t max = 0;
  std::int32_t start_radius = 0;
  std::int32_t speed = 0;
  std::int32_t damage = 0;
  std::int32_t crown_pct = 0;
  std::int32_t cooldown_ms = 0;
  std::int32_t trail_first_ms = 0;
  std::int32_t trail_every_ms = 0;
  bool operator==(const SpearDef&) const = default;
};

struct RamPushDef {
  std::int32_t delay_ms = 0;
  std::int32_t radius = 0;
  std::int32_t offset = 0;
  std::int32_t strength = 0;
  std::int32_t damage = 0;
  bool operator==(const RamPushDef&) const = default;
};

struct RamDef {
  RamPushDef push;
  bool operator==(const RamDef&) const = default;
};

struct HitRageDef {
  std::uint32_t hits = 0;
  BuffApply apply;
  bool operator==(const HitRageDef&) const = default;
};

// Four damages against three bounds: three bounds part a range into four steps, so the two lengths
// have to change together.
struct StagesDef {
  // The braces set the elements to 0; without them a StagesDef declared with no initialiser would
  // hold indeterminate values.
  std::array<std::int32_t, 4> damages{};
  std::array<std::uint8_t, 3> below{};
  std::uint8_t cap = 0;
  std::int32_t decay_ms = 0;
  bool operator==(const StagesDef&) const = default;
};

struct ShotSpawnDef {
  FormUnit unit;
  std::int32_t deploy_ms = 0;
  bool operator==(const ShotSpawnDef&) const = default;
};

struct BounceDef {
  std::uint8_t count = 0;
  std::int32_t range = 0;
  bool operator==(const BounceDef&) const = default;
};

struct AxeDef {
  std::int32_t strong_damage = 0;
  std::int32_t strong_range = 0;
  std::int32_t push = 0;
  bool operator==(const AxeDef&) const = default;
};

struct FreezeVolleyDef {
  std::uint8_t every = 0;
  CustomShotDef freeze;
  // Optional, unlike freeze and area: an empty buff and a default BuffApply are different values
  // and compare unequal.
  std::optional<BuffApply> buff;
  AttachedArea area;
  bool operator==(const FreezeVolleyDef&) const = default;
};

struct NetDef {
  std::int32_t range = 0;
  std::int32_t cooldown_ms = 0;
  std::int32_t initial_ms = 0;
  std::int32_t cast_ms = 0;
  std::int32_t start_extra = 0;
  std::int32_t speed = 0;
  BuffApply snare;
  bool operator==(const NetDef&) const = default;
};

// checks and damages have a fixed length of three. A list filled with fewer values ends in zeros,
// which cannot be told from zeros that were given.
struct DartPoisonDef {
  std::array<std::int32_t, 3> checks{};
  std::int32_t interval_ms = 0;
  std::int32_t tower_ms = 0;
  std::int32_t radius = 0;
  std::int32_t first_ms = 0;
  bool hits_air = false;
  bool hits_ground = false;
  std::int32_t delay_ms = 0;
  std::array<std::int32_t, 3> damages{};
  std::int32_t crown_pct = 0;
  bool operator==(const DartPoisonDef&) const = default;
};

struct EvoChainDef {
  std::uint8_t remember = 0;
  std::int32_t range = 0;
  std::uint8_t strong = 0;
  std::uint8_t towers_until = 0;
  std::int32_t weak_damage = 0;
  std::int32_t weak_speed = 0;
  bool invisible = false;
  bool operator==(const EvoChainDef&) const = default;
};

struct FarShotDef {
  std::int32_t range = 0;
  std::int32_t damage = 0;
  bool operator==(const FarShotDef&) const = default;
};

struct UppercutDef {
  std::uint8_t every = 0;
  std::int32_t push = 0;
  std::int32_t root_delay_ms = 0;
  std::int32_t root_ms = 0;
  bool operator==(const UppercutDef&) const = default;
};

// Three buffs against two bounds, one more as in StagesDef. Changing the length of one array alone
// may still compile, so check the other with it.
struct KillHealDef {
  std::int32_t level = 0;
  std::array<std::int32_t, 2> below{};
  std::array<BuffApply, 3> buffs{};
  bool operator==(const KillHealDef&) const = default;
};

// Positional brace initialisation goes by declaration order. half_w and half_h share a type, as do
// enemy and ally, so reordering such members changes what existing initialisers mean without a
// compile error.
struct WindDef {
  std::int32_t ahead = 0;
  std::int32_t half_w = 0;
  std::int32_t half_h = 0;
  std::int32_t life_ms = 0;
  std::int32_t hit_speed_ms = 0;
  std::int32_t stay_ms = 0;
  BuffApply enemy;
  BuffApply ally;
  bool operator==(const WindDef&) const = default;
};

struct RingDef {
  bool on_start = false;
  std::int32_t min_radius = 0;
  std::int32_t max_radius = 0;
  std::int32_t life_ms = 0;
  bool hits_air = false;
  bool hits_ground = false;
  std::int32_t damage = 0;
  std::int32_t crown_hit = 0;
  BuffApply stop;
  bool operator==(const RingDef&) const = default;
};

struct AttackAreaDef {
  AttachedArea area;
  std::optional<BuffApply> self_buff;
  bool operator==(const AttackAreaDef&) const = default;
};

struct FireworksDef {
  AttachedArea big;
  AttachedArea small;
  bool operator==(const FireworksDef&) const = default;
};

struct WitchWaves {
  std::int32_t first_ms = 0;
  std::int32_t every_ms = 0;
  std::int32_t count = 0;
  bool operator==(const WitchWaves&) const = default;
};

// heal and waves are held by value, so they exist whenever the block does; a WitchWaves left alone
// has a count of 0.
struct SoulDrainDef {
  std::int32_t flight_ms = 0;
  BuffApply heal;
  WitchWaves waves;
  bool operator==(const SoulDrainDef&) const = default;
};

struct CageDef {
  std::int32_t reach = 0;
  std::int32_t grab_delay_ms = 0;
  std::int32_t pause_ms = 0;
  std::int32_t damage = 0;
  std::int32_t hit_ms = 0;
  std::int32_t cooldown_ms = 0;
  // Starts at 0, while the row members spirit and goblin start at NO_ROW; the row marker is no
  // test for whether this one was set.
  std::uint16_t hide = 0;
  bool operator==(const CageDef&) const = default;
};

struct FurnaceDef {
  // NO_ROW marks a row not yet filled in; a default of 0 could pass for a real row index.
  std::uint16_t spirit = NO_ROW;
  std::int32_t move_ms = 0;
  std::int32_t delay_ms = 0;
  std::int32_t quick_after_ms = 0;
  std::int32_t quick_ms = 0;
  std::int32_t launch_ms = 0;
  std::int32_t side_x = 0;
  std::int32_t back_y = 0;
  bool operator==(const FurnaceDef&) const = default;
};

struct DrillDef {
  std::array<std::uint8_t, 2> thresholds{};
  // As many waves as thresholds, each wave being two signed 8-bit numbers from -128 to 127.
  std::array<std::array<std::int8_t, 2>, 2> waves{};
  std::int32_t hide_ms = 0;
  std::uint16_t goblin = NO_ROW;
  std::int32_t goblin_deploy_ms = 0;
  std::int32_t spawn_ms = 0;
  bool operator==(const DrillDef&) const = default;
};

struct ArmyDef {
  FormUnit general;
  std::int32_t general_offset_x = 0;
  std::int32_t general_offset_y = 0;
  FormUnit spectral;
  BuffApply spectral_buff;
  bool operator==(const ArmyDef&) const = default;
};

struct BarrelDef {
  std::int32_t at_hp_pct = 0;
  FormUnit extra;
  std::int32_t extra_offset_x = 0;
  std::int32_t extra_offset_y = 0;
  std::int32_t death_offset_x = 0;
  std::int32_t death_offset_y = 0;
  bool operator==(const BarrelDef&) const = default;
};

struct FallDef {
  std::int32_t at_hp_pct = 0;
  bool on_attack = false;
  std::int32_t transition_ms = 0;
  FormUnit grounded;
  SpellDef landing;
  std::int32_t reset_path_ms = 0;
  bool operator==(const FallDef&) const = default;
};

struct GhostDef {
  std::int32_t distance = 0;
  // The length is two in all cases, so a missing second unit shows as an entry with default values
  // and not as a shorter list.
  std::array<PairUnit, 2> pair{};
  std::int32_t strike_delay_ms = 0;
  SpellDef strike;
  bool operator==(const GhostDef&) const = default;
};

struct RageGhostDef {
  FormUnit ghost;
  BuffApply buff;
  std::int32_t life_ms = 0;
  std::int32_t radius = 0;
  std::int32_t pulse_ms = 0;
  std::int32_t area_ms = 0;
  std::int32_t buff_time_ms = 0;
  bool operator==(const RageGhostDef&) const = default;
};

// An evolved row's base row, its cycle length, and one block per evolution mechanic it runs.
struct EvoDef {
  std::uint16_t base = NO_ROW;
  std::uint8_t cycles = 0;
  // Presence is what counts here and for the optionals below: a BarrageDef with all members at
  // their defaults still counts as present, so assign a block only when the row runs the mechanic.
  std::optional<BarrageDef> barrage;
  std::optional<DuplicationDef> duplication;
  std::optional<SnipeDef> snipe;
  std::optional<SpearDef> spear;
  std::optional<RamDef> ram;
  std::optional<HitRageDef> hit_rage;
  std::optional<StagesDef> stages;
  std::optional<WindDef> wind;
  std::optional<GhostDef> ghost;
  std::optional<ArmyDef> army;
  std::optional<BarrelDef> barrel;
  std::optional<ShotSpawnDef> shot_spawn;
  std::optional<FallDef> fall;
  std::optional<BuffApply> first_hit;
  std::optional<RingDef> ring;
  std::optional<SpellDef> shield_blast;
  std::optional<BounceDef> bounce;
  std::optional<AttackAreaDef> attack_area;
  std::optional<AttachedArea> impact_area;
  std::optional<FireworksDef> fireworks;
  std::optional<SoulDrainDef> soul_drain;
  // This mechanic has no numbers and so no block: false stands for absent, as it does for
  // charge_after_shield.
  bool death_on_kill_only = false;
  std::optional<CageDef> cage;
  std::optional<AxeDef> axe;
  std::optional<FreezeVolleyDef> freeze_volley;
  std::optional<NetDef> net;
  std::optional<DartPoisonDef> dart_poison;
  std::optional<FurnaceDef> furnace;
  std::optional<EvoChainDef> chain;
  std::optional<DrillDef> drill;
  std::optional<RageGhostDef> rage_ghost;
  // Absence is an empty optional here and in cloned_as, not NO_ROW as in base. Test has_value and
  // not the number, since a stored 0 also counts as present.
  std::optional<std::uint16_t> mirror;
  std::optional<FarShotDef> far_shot;
  std::optional<UppercutDef> uppercut;
  std::optional<KillHealDef> kill_heal;
  bool charge_after_shield = false;
  std::optional<std::uint16_t> cloned_as;
  // Empty optionals equal each other and differ from filled ones. Each member type must be
  // comparable: a new block without its own operator== would leave this one deleted.
  bool operator==(const EvoDef&) const = default;
};

// The overloads sit in the namespace of the structs, so argument-dependent lookup finds the one
// for each type from other namespaces too.
void debug_text(debug::DebugText& t, const BarrageBomb& v);
void debug_text(debug::DebugText& t, const BarrageDef& v);
void debug_text(debug::DebugText& t, const DuplicationDef& v);
void debug_text(debug::DebugText& t, const SnipeDef& v);
void debug_text(debug::DebugText& t, const SpearDef& v);
void debug_text(debug::DebugText& t, const RamPushDef& v);
void debug_text(debug::DebugText& t, const RamDef& v);
void debug_text(debug::DebugText& t, const HitRageDef& v);
void debug_text(debug::DebugText& t, const StagesDef& v);
void debug_text(debug::DebugText& t, const ShotSpawnDef& v);
void debug_text(debug::DebugText& t, const BounceDef& v);
void debug_text(debug::DebugText& t, const AxeDef& v);
void debug_text(debug::DebugText& t, const FreezeVolleyDef& v);
void debug_text(debug::DebugText& t, const NetDef& v);
void debug_text(debug::DebugText& t, const DartPoisonDef& v);
void debug_text(debug::DebugText& t, const EvoChainDef& v);
void debug_text(debug::DebugText& t, const FarShotDef& v);
void debug_text(debug::DebugText& t, const UppercutDef& v);
void debug_text(debug::DebugText& t, const KillHealDef& v);
void debug_text(debug::DebugText& t, const WindDef& v);
void debug_text(debug::DebugText& t, const RingDef& v);
void debug_text(debug::DebugText& t, const AttackAreaDef& v);
void debug_text(debug::DebugText& t, const FireworksDef& v);
void debug_text(debug::DebugText& t, const WitchWaves& v);
void debug_text(debug::DebugText& t, const SoulDrainDef& v);
void debug_text(debug::DebugText& t, const CageDef& v);
void debug_text(debug::DebugText& t, const FurnaceDef& v);
void debug_text(debug::DebugText& t, const DrillDef& v);
void debug_text(debug::DebugText& t, const ArmyDef& v);
void debug_text(debug::DebugText& t, const BarrelDef& v);
void debug_text(debug::DebugText& t, const FallDef& v);
void debug_text(debug::DebugText& t, const GhostDef& v);
void debug_text(debug::DebugText& t, const RageGhostDef& v);
void debug_text(debug::DebugText& t, const EvoDef& v);

}  // namespace skirmosim::card

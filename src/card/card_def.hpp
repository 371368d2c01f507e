#pragma once
// One catalogue row: a playable card, a crown tower, or a unit, object, evolved form or hero form
// that another row puts on the board. Rows are built whole by the loaders and never change.
// The member order is a stored contract: the card-data fingerprint prints every member by name
// in this order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "card/ability_def.hpp"
#include "card/attack.hpp"
#include "card/card_kind.hpp"
#include "card/evo_def.hpp"
#include "card/movement_def.hpp"
#include "card/spawning.hpp"
#include "card/spell_def.hpp"
#include "card/support.hpp"
#include "core/fixed.hpp"
#include "core/status.hpp"

namespace skirmosim::card {

// Distances are subtiles, durations ms, speeds card-table units; hit points and damage are the
// values at the row's base level.
struct CardDef {
  // Out of line: compiled into every source that holds one, these special members (and those
  // of all the members) cost more than the rest of such a source.
  CardDef();
  CardDef(const CardDef&);
  CardDef(CardDef&&) noexcept;
  CardDef& operator=(const CardDef&);
  CardDef& operator=(CardDef&&) noexcept;
  ~CardDef();

  std::string name;
  std::string unit_name;
  CardKind kind = CardKind::Troop;
  std::int32_t elixir = 0;
  std::string rarity;
  std::int32_t hitpoints = 0;
  std::int32_t damage = 0;
  std::int32_t hit_speed_ms = 0;
  std::int32_t load_time_ms = 0;
  std::int32_t speed = 0;
  std::int32_t range = 0;
  std::int32_t sight_range = 0;
  std::int32_t collision_radius = 0;
  std::optional<std::int32_t> mass;
  std::int32_t deploy_time_ms = 0;
  bool attacks_air = false;
  bool attacks_ground = false;
  bool target_only_buildings = false;
  std::int32_t flying_height = 0;
  std::int32_t area_damage_radius = 0;
  std::optional<ProjectileDef> projectile;
  std::int32_t count = 0;
  std::int32_t shield_hitpoints = 0;
  std::int32_t crown_tower_damage_percent = 0;
  std::int32_t death_damage = 0;
  std::int32_t death_damage_radius = 0;
  std::optional<std::int32_t> death_crown_pct;
  bool self_as_aoe_center = false;
  std::optional<std::int32_t> lifetime_ms;
  std::optional<std::vector<std::int32_t>> level_table;
  std::optional<Vec2> no_deploy_size;
  bool ignore_pushback = false;
  std::optional<SpellDef> spell;
  bool summon_only = false;
  std::int32_t stop_movement_after_ms = 0;
  std::int32_t wait_ms = 0;
  std::optional<HideDef> hide;
  std::optional<SpawnerDef> spawner;
  std::optional<DeathSpawnDef> death_spawn;
  std::optional<ChargeDef> charge;
  std::optional<JumpDef> jump;
  std::optional<std::int32_t> level_base;
  FormationDef formation;
  std::int32_t projectile_start_radius = 0;
  bool kamikaze = false;
  std::optional<BuffApply> attack_buff;
  bool projectile_homing = false;
  std::optional<SpellDef> death_area_effect;
  bool death_spawn_pushback = false;
  std::optional<DashDef> dash;
  std::optional<ReflectDef> reflect;
  std::optional<RangeShotDef> range_shot;
  std::int32_t multiple_projectiles = 0;
  std::optional<CustomShotDef> custom_first_projectile;
  std::int32_t multiple_targets = 0;
  bool all_targets_hit = false;
  std::optional<SpellDef> deploy_projectile;
  bool load_first_hit = false;
  std::optional<VariableDamageDef> variable_damage;
  std::int32_t attack_pushback = 0;
  std::optional<SpecialDef> special;
  std::optional<SpellDef> death_projectile;
  std::optional<SpellDef> deploy_area_effect;
  std::optional<SpellDef> spawn_area_effect;
  bool hovering = false;
  std::int32_t minimum_range = 0;
  std::optional<SparkDef> spark;
  std::optional<SpellDef> projectile_area;
  std::optional<LifeStateDef> life_state;
  std::optional<std::int32_t> invisible_when_idle;
  bool starts_visible = false;
  bool no_damage = false;
  std::int32_t projectile_area_ahead = 0;
  std::optional<SpawnPathfindDef> spawn_pathfind;
  bool can_deploy_on_enemy_side = false;
  std::optional<ManaDef> mana;
  bool omit_from_starting_hand = false;
  std::optional<AttachDef> attach;
  bool target_only_troops = false;
  std::optional<std::uint16_t> deprioritize_buff;
  std::optional<std::vector<SummonMemberDef>> summon_members;
  bool summon_offsets_x_mirrored = false;
  std::optional<AttackSelectDef> attack_select;
  std::vector<std::uint16_t> ignore_buffs;
  bool attack_buff_first = false;
  std::optional<EnchantDef> enchant;
  std::optional<TransformDef> transform_at_hp;
  std::optional<ParryDef> parry;
  std::int32_t kamikaze_time_ms = 0;
  std::int32_t death_pushback = 0;
  bool dropped_by_ability = false;
  bool ignore_clone = false;
  bool ignore_resurrect = false;
  bool fly_direct_paths = false;
  std::int32_t projectile_y_offset = 0;
  std::optional<EvoDef> evo;
  std::optional<std::uint16_t> form_of;
  std::optional<AbilityDef> ability;
  std::optional<IdleBuffDef> idle_buff;
  std::optional<SpellDef> idle_area;
  std::optional<SpellDef> deploy_spawn_area;
  std::optional<ComboDef> combo;
  bool override_attack_finish = false;
  std::optional<ChainHitDef> chain_hit;
  std::optional<RampDef> ramp;
  bool avoidance_as_obstacle = false;

  // The distinct buff rows the row can hang on units, in order of first appearance.
  std::vector<std::uint16_t> hung_buffs() const;

  bool operator==(const CardDef&) const = default;
};

void debug_text(debug::DebugText& t, const CardDef& v);

// A champion: a troop whose ability is one of the kinds a champion's button fires.
bool is_champion(const CardDef& c);

}  // namespace skirmosim::card

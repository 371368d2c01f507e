/*
 * Gathers small value records, one per behaviour, that RawCard holds directly or through another
 * block. The reader fills the members and the card conversion looks at them later; nothing here
 * computes or rejects a value. Presence therefore has two layers: whether the row has the block,
 * and which of the block's members were given. Some members are plain values or lists with a
 * default instead of optionals, and for those a missing key and a written default look the same.
 */
#pragma once
// The behaviour blocks a card row may carry. The reader checks JSON types only; values and
// combinations are the card conversion's to judge.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "card/table/raw_action_graph.hpp"
#include "card/table/raw_buff.hpp"
#include "card/table/raw_projectile.hpp"
#include "json/codec.hpp"

namespace skirmosim::card {

// ---- spawning ----

// A periodic spawner, or with `attach` the riders a unit carries.
struct RawSpawner {
  std::optional<std::string> character;
  std::optional<std::int32_t> number;
  std::optional<std::int32_t> interval_ms;
  std::optional<std::int32_t> start_time_ms;
  std::optional<std::int32_t> pause_time_ms;
  std::optional<std::int32_t> limit;
  std::optional<std::int32_t> radius_milli;
  // This flag decides what the block means, so look at it before using the timing members: a true
  // value makes the units riders and not a periodic spawn.
  std::optional<bool> attach;
  std::optional<std::string> character2;

  bool operator==(const RawSpawner&) const = default;
};

// The units a unit leaves where it dies.
struct RawDeathSpawn {
  // Belongs to the unit's own row. RawBuffDeathSpawn is the counterpart that comes with a buff and
  // depends on who carries it, so one unit can be subject to both.
  std::optional<std::string> character;
  std::optional<std::int32_t> count;
  std::optional<std::int32_t> radius_milli;
  std::optional<std::int32_t> deploy_time_ms;

  bool operator==(const RawDeathSpawn&) const = default;
};

// One member of a card laid out by explicit offsets.
struct RawSummonMember {
  std::optional<std::string> character;
  // An unset offset is a different input from 0, so the conversion can tell a member without a
  // given place from one placed at the centre line.
  std::optional<std::int32_t> offset_x_milli;
  std::optional<std::int32_t> offset_y_milli;

  bool operator==(const RawSummonMember&) const = default;
};

struct RawSecondSummon {
  std::optional<std::string> character;
  std::optional<std::int32_t> count;

  bool operator==(const RawSecondSummon&) const = default;
};

// Underground travel to the deploy point.
struct RawSpawnPathfind {
  std::optional<std::int32_t> speed;
  std::optional<std::string> morph;

  bool operator==(const RawSpawnPathfind&) const = default;
};

// A block apart from RawSpawner: RawCard has a member for each, so a row can carry either or both.
struct RawIntervalSpawner {
  std::optional<std::int32_t> start_counter_at_ms;
  std::optional<std::int32_t> interval_ms;
  std::optional<bool> affected_by_spawn_speed;
  // A plain list, so a row without the key and a row with an empty list give the same record.
  std::vector<std::string> pause_tags;
  std::optional<std::string> character;
  std::optional<std::int32_t> deploy_time_ms;
  // Counted in half tiles, so 3 stands for one and a half tiles. Convert before combining it with
  // values in another unit, such as the _milli offsets.
  std::optional<std::int32_t> mirrored_x;  // half tiles
  std::optional<std::int32_t> mirrored_y;  // half tiles
  std::optional<std::int32_t> health_pct;

  bool operator==(const RawIntervalSpawner&) const = default;
};

// ---- lifecycle ----

struct RawLifeState {
  std::optional<std::int32_t> action_delay_ms;
  std::optional<std::int32_t> spawn_interval_ms;
  std::optional<std::string> character;
  std::optional<std::int32_t> number;
  std::optional<std::int32_t> offset_milli;
  std::optional<std::int32_t> offset_angle_deg;
  std::optional<std::string> object_filter;

  bool operator==(const RawLifeState&) const = default;
};

struct RawTransform {
  std::optional<std::int32_t> pct;
  std::optional<std::string> into;
  std::optional<bool> reset_target;
  // Unset and empty are different: unset says no delays were given, while an empty list was given
  // and has no entries. The same holds for noop_spawns below.
  std::optional<std::vector<std::int32_t>> group_delays_ms;
  std::optional<std::int32_t> at;
  std::optional<std::vector<std::string>> noop_spawns;

  bool operator==(const RawTransform&) const = default;
};

// The area an idle buff puts down again and again.
struct RawIdleArea {
  std::optional<std::int32_t> interval_ms;
  // Held as text and not as an inline area record, so the area's own data has to come from
  // elsewhere.
  std::optional<std::string> area;

  bool operator==(const RawIdleArea&) const = default;
};

struct RawMana {
  std::optional<std::int32_t> collect_amount;
  std::optional<std::int32_t> generate_time_ms;
  // The amounts for the two sides are separate optionals; setting one implies nothing about the
  // other.
  std::optional<std::int32_t> on_death;
  std::optional<std::int32_t> on_death_for_opponent;

  bool operator==(const RawMana&) const = default;
};

// ---- enchanting ----

struct RawEnchantCollect {
  std::optional<std::int32_t> action_delay_ms;
  std::optional<std::int32_t> cooldown_ms;
  std::optional<std::int32_t> max_targets;
  std::optional<std::int32_t> pick_radius_milli;
  std::optional<std::int32_t> buff_radius_milli;
  std::optional<std::int32_t> buff_delay_ms;

  bool operator==(const RawEnchantCollect&) const = default;
};

struct RawEnchantBolt {
  std::optional<std::int32_t> speed;

  bool operator==(const RawEnchantBolt&) const = default;
};

struct RawEnchantBuff {
  std::optional<std::int32_t> attack_amount;
  std::optional<std::int32_t> added_damage;
  std::optional<std::int32_t> added_crown_tower_damage;
  std::optional<std::int32_t> finish_if_instigator_dies_ms;
  // A vector of pairs and not a RawMap: the order is kept and a row named twice stays as two
  // entries, where the map would sort them and keep the later one. Values are per mille, so 1000
  // stands for exactly 1 and 1250 for 1.25.
  std::vector<std::pair<std::string, std::int32_t>> multipliers;  // row name, per mille

  bool operator==(const RawEnchantBuff&) const = default;
};

// Every member is defaulted: an absent sub-block has nothing given, an absent list is empty.
struct RawEnchantFriends {
  // The sub-blocks are held directly, so code can go straight to enchant.added_damage and test
  // just that member. Whether the row has the block at all is told by the optional around it in
  // RawCard.
  RawEnchantCollect collect;
  RawEnchantBolt projectile;
  RawEnchantBuff enchant;
  std::vector<std::string> excluded_units;
  std::vector<std::string> classes;

  bool operator==(const RawEnchantFriends&) const = default;
};

// ---- attacks ----

struct RawAttackSelect {
  std::optional<std::int32_t> melee_range_milli;
  std::optional<bool> melee_ground_only;
  std::optional<std::int32_t> melee_damage;
  std::optional<std::int32_t> melee_index;
  std::optional<std::int32_t> ranged_index;

  bool operator==(const RawAttackSelect&) const = default;
};

// A hook that drags its target to the unit.
struct RawSpecial {
  std::optional<std::int32_t> range_milli;
  std::optional<std::int32_t> min_range_milli;
  std::optional<std::int32_t> load_time_ms;
  // A typed record here, whereas RawCard::projectile stays a JSON tree until later. The two cannot
  // be handed to the same code without reading the tree first.
  std::optional<RawProjectileObj> projectile;
  std::optional<std::int32_t> drag_margin_milli;

  bool operator==(const RawSpecial&) const = default;
};

struct RawVariableDamage {
  std::optional<std::int32_t> damage2;
  std::optional<std::int32_t> damage3;
  std::optional<std::int32_t> time1_ms;
  std::optional<std::int32_t> time2_ms;

  bool operator==(const RawVariableDamage&) const = default;
};

struct RawBuffOnDamage {
  // The buff and its time are given separately, so the block can hold one without the other.
  // RawBuff has no duration that could fill the gap.
  std::optional<RawBuff> buff;
  std::optional<std::int32_t> time_ms;

  bool operator==(const RawBuffOnDamage&) const = default;
};

// ---- defence and idle ----

struct RawParry {
  std::optional<std::int32_t> counter_cooldown_ms;
  std::optional<bool> deploy_active;
  std::optional<std::int32_t> damage_scalar_pct;
  std::optional<std::int32_t> defense_scalar_pct;
  // The three delay lists in this block are independent, each with its own length and each
  // possibly unset or empty. A position that is valid in one need not exist in another.
  std::optional<std::vector<std::int32_t>> root_delays_ms;
  std::optional<std::int32_t> counter_at;
  std::optional<std::vector<std::int32_t>> self_delays_ms;
  std::optional<std::int32_t> self_forced_ms;
  std::optional<std::int32_t> self_tag_ms;
  std::optional<std::vector<std::int32_t>> instigator_delays_ms;
  std::optional<std::int32_t> stun_at;
  std::optional<std::int32_t> reflect_at;
  std::optional<RawBuff> stun;
  std::optional<std::int32_t> stun_time_ms;
  std::optional<bool> reflect_level_scaling;

  bool operator==(const RawParry&) const = default;
};

struct RawReflectedAttack {
  std::optional<std::int32_t> damage;
  std::optional<std::int32_t> crown_tower_damage;
  std::optional<std::int32_t> radius_milli;
  std::optional<RawBuff> buff;
  std::optional<std::int32_t> buff_duration_ms;

  bool operator==(const RawReflectedAttack&) const = default;
};

struct RawIdleBuff {
  // The name and the inline buff can both be set; the record does not say which one counts.
  std::optional<std::string> buff_name;
  std::optional<RawBuff> buff;
  std::optional<std::int32_t> time_ms;
  std::optional<RawIdleArea> area;
  std::optional<RawActionGraph> action_graph;

  bool operator==(const RawIdleBuff&) const = default;
};

struct RawIdleInvisibility {
  std::optional<std::int32_t> time_ms;
  std::optional<bool> area_damage_when_invisible;
  std::optional<bool> starts_hidden;

  bool operator==(const RawIdleInvisibility&) const = default;
};

// ---- movement ----

struct RawDash {
  std::optional<std::int32_t> damage;
  std::optional<std::int32_t> min_range_milli;
  std::optional<std::int32_t> max_range_milli;
  std::optional<std::int32_t> radius_milli;
  std::optional<std::int32_t> cooldown_ms;
  std::optional<std::int32_t> immune_to_damage_time_ms;
  std::optional<std::int32_t> pushback_milli;
  // std::optional has a single empty state and would merge the two cases. Copying this member into
  // an optional loses a dash without a speed.
  json::Tristate<std::int32_t> speed;  // absent: no dash at all; null: a dash without a speed
  std::optional<std::int32_t> constant_time_ms;
  std::optional<std::int32_t> landing_time_ms;

  bool operator==(const RawDash&) const = default;
};

struct RawJump {
  std::optional<std::int32_t> height_raw;
  std::optional<std::int32_t> speed;

  bool operator==(const RawJump&) const = default;
};

struct RawCharge {
  std::optional<std::int32_t> damage_special;
  std::optional<std::int32_t> charge_range_raw;
  std::optional<std::int32_t> charge_speed_multiplier_percent;

  bool operator==(const RawCharge&) const = default;
};

// ---- ramps and combos ----

struct RawRampLevel {
  // Holds a number in every case, and 0 is both the default and a value that may be written. The
  // end stays optional, so a level given without one is not taken for a level that ends at 0.
  std::int32_t at = 0;
  std::optional<std::int32_t> until;
  std::optional<RawBuff> buff;

  bool operator==(const RawRampLevel&) const = default;
};

struct RawRamp {
  // Zero when not given, so it can be used without a presence test.
  std::int32_t grace_ms = 0;
  std::vector<RawRampLevel> levels;

  bool operator==(const RawRamp&) const = default;
};

struct RawComboStage {
  // Optional, so a stage that gives no damage differs from one that gives 0. The pushback members
  // need no such distinction and default to none.
  std::optional<std::int32_t> damage;
  std::int32_t pushback_milli = 0;
  bool pushback_all = false;

  bool operator==(const RawComboStage&) const = default;
};

struct RawCombo {
  // With {0, 0, 1} the first two hits use stages[0], the third uses stages[1] and the fourth
  // starts again at stages[0]. The position is the hit count modulo the length, so an empty
  // sequence must be ruled out first. The type is signed and the record does not tie it to stages,
  // so check each index against 0 and stages.size() before using it.
  std::vector<std::int64_t> sequence;  // stage index of each hit, cycling
  std::vector<RawComboStage> stages;

  bool operator==(const RawCombo&) const = default;
};

}  // namespace skirmosim::card

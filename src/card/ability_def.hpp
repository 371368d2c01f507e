/*
 * Holds ability data as plain value records that compare member by member and check nothing
 * themselves. AbilityDef is the root and carries one AbilityEffect, a variant whose alternatives
 * either list their values directly or wrap one of the Def records declared first. The ActionGroup
 * alternative opens a second level: timed AbilityStep entries, each with an AbilityAction, which
 * is a smaller variant. Code that uses an ability asks the variant for an alternative with get_if
 * and gets null for the others. Adding an alternative means extending the variant's type list, the
 * alias list and the debug_text overloads together.
 */
#pragma once
// The ability of a hero form or champion: what a press costs, how long the cast and its trigger
// take, and what the ability does.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "card/attached_area.hpp"
#include "card/attack.hpp"
#include "card/spell_def.hpp"
#include "core/status.hpp"

namespace skirmosim::card {

struct QuestDef {
  std::int32_t start_delay_ms = 0;
  std::int32_t interval_ms = 0;
  std::int32_t per_hit_ms = 0;
  std::int32_t max_resets = 0;
  // The defaulted operator compares all members, so a new one takes part without further work. Its
  // type must be comparable itself, or this operator becomes deleted.
  bool operator==(const QuestDef&) const = default;
};

struct TauntDef {
  std::int32_t radius = 0;
  std::int32_t life_ms = 0;
  bool hits_air = false;
  bool hits_ground = false;
  std::int32_t troop_ms = 0;
  std::int32_t tower_ms = 0;
  // Empty means that no row was given. The `unit` members of the records below mark that with
  // NO_ROW instead, so test the optional here and not the number.
  std::optional<std::uint16_t> stop_unit;
  bool operator==(const TauntDef&) const = default;
};

struct WarpDef {
  std::int32_t speed = 0;
  std::int32_t accel = 0;
  std::int32_t instant_range = 0;
  BuffApply strike;
  std::int32_t strike_damage = 0;
  std::int32_t strike_crown_pct = 0;
  std::int32_t after_crown_pct = 0;
  std::int32_t after_delay_ms = 0;
  std::int32_t available_after_ms = 0;
  bool operator==(const WarpDef&) const = default;
};

struct SlapDef {
  std::int32_t radius = 0;
  std::int32_t hold_ms = 0;
  std::int32_t push_delay_ms = 0;
  std::int32_t push = 0;
  std::int32_t flight_ms = 0;
  BuffApply stun;
  // A complete spell definition held by value, not a row number, so copying a SlapDef copies the
  // spell with it.
  SpellDef landing;
  bool landing_level_scaled = false;
  std::int32_t retry_ms = 0;
  bool operator==(const SlapDef&) const = default;
};

// Speed, damage and crown percentage sit beside `shot` and not inside it; RangeShotDef covers
// matters such as range, reach and whether air or ground is hit.
struct PowerArrow {
  std::int32_t speed = 0;
  std::int32_t damage = 0;
  std::int32_t crown_pct = 0;
  RangeShotDef shot;
  bool operator==(const PowerArrow&) const = default;
};

// `middle` and `side` are independent records. A value that both arrows share has to be set in
// each, and changing one leaves the other as it was.
struct PowerShotDef {
  PowerArrow middle;
  PowerArrow side;
  std::int32_t count = 0;
  std::int32_t distance = 0;
  bool operator==(const PowerShotDef&) const = default;
};

// The delays and durations are stored as given. Nothing here orders them or checks that one step
// ends before another starts, so code that builds this record must supply consistent times.
struct DecoyWarpDef {
  BuffApply buff;
  std::int32_t buff_delay_ms = 0;
  std::int32_t warp_y = 0;
  std::int32_t warp_delay_ms = 0;
  // NO_ROW marks a row that has not been set. Compare with it before using the number as an index,
  // here and in the other row members that start this way.
  std::uint16_t decoy = NO_ROW;
  std::int32_t decoy_life_ms = 0;
  std::int32_t power_ms = 0;
  PowerShotDef power;
  // Starts at 0 and not at NO_ROW, so an unset value cannot be told from a 0 that was set on
  // purpose.
  std::uint16_t stay = 0;
  bool operator==(const DecoyWarpDef&) const = default;
};

struct SiegeDef {
  BuffApply buff;
  BuffApply rate;
  std::int32_t no_attack_ms = 0;
  std::int32_t reset_target_ms = 0;
  std::uint16_t unit = NO_ROW;
  std::int32_t near_range = 0;
  std::int32_t near_start = 0;
  bool operator==(const SiegeDef&) const = default;
};

struct WarpBackDef {
  BuffApply buff;
  std::int32_t warp_delay_ms = 0;
  std::int32_t warp_y = 0;
  // Eight bits wide, so 255 is the largest count; converting 256 to this type gives 0.
  std::uint8_t charges = 0;
  std::int32_t cooldown_ms = 0;
  bool operator==(const WarpBackDef&) const = default;
};

struct LaneSwitchDef {
  std::uint16_t bomb = NO_ROW;
  std::int32_t speed = 0;
  bool operator==(const LaneSwitchDef&) const = default;
};

// The type does not enforce that `min_radius` is at most `max_radius`. Code that picks a distance
// between them has to rely on the data for that.
struct SoulSummonDef {
  std::uint16_t unit = NO_ROW;
  std::int32_t base = 0;
  std::int32_t limit = 0;
  std::int32_t first_ms = 0;
  std::int32_t every_ms = 0;
  std::int32_t deploy_ms = 0;
  std::int32_t min_radius = 0;
  std::int32_t max_radius = 0;
  std::int32_t area_radius = 0;
  std::int32_t life_ms = 0;
  bool operator==(const SoulSummonDef&) const = default;
};

// `dx` and `dy` are signed, so an entry can lie on either side of its origin. The delay is stored
// per entry, which lets the units of one FlagSpawnsDef have different times.
struct FlagSpawn {
  std::uint16_t unit = NO_ROW;
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  std::int32_t delay_ms = 0;
  bool operator==(const FlagSpawn&) const = default;
};

struct FlagSpawnsDef {
  std::uint16_t flag = NO_ROW;
  BuffApply hide;
  std::int32_t window_ms = 0;
  std::int32_t fade_ms = 0;
  std::int32_t kill_ms = 0;
  // Bare unit rows without offset or delay, unlike `spawns`, whose entries carry both. Either
  // vector may be empty, and nothing requires them to have the same length.
  std::vector<std::uint16_t> group;
  std::vector<FlagSpawn> spawns;
  bool operator==(const FlagSpawnsDef&) const = default;
};

struct GuardDef {
  BuffApply hold;
  std::uint16_t unit = NO_ROW;
  std::int32_t spawn_delay_ms = 0;
  std::int32_t push_radius = 0;
  std::int32_t push = 0;
  std::int32_t push_damage = 0;
  bool operator==(const GuardDef&) const = default;
};

// `crown_damage` is an amount of its own next to `damage`, where WarpDef and PowerArrow keep a
// crown percentage. A number cannot be moved from one form to the other without converting it.
struct TetherDef {
  std::uint16_t unit = NO_ROW;
  std::uint16_t monster = NO_ROW;
  std::int32_t duration_ms = 0;
  std::int32_t width = 0;
  std::int32_t damage = 0;
  std::int32_t crown_damage = 0;
  std::int32_t every_ms = 0;
  bool operator==(const TetherDef&) const = default;
};

struct ReRollDef {
  std::uint16_t unit = NO_ROW;
  std::uint16_t log = NO_ROW;
  BuffApply hide;
  std::int32_t offset = 0;
  std::int32_t spawn_delay_ms = 0;
  std::int32_t deploy_ms = 0;
  std::int32_t heal_missing_pct = 0;
  bool operator==(const ReRollDef&) const = default;
};

struct DismountDef {
  std::uint16_t walker = NO_ROW;
  std::uint16_t mount = NO_ROW;
  std::int32_t no_collide_ms = 0;
  std::int32_t hop_y = 0;
  std::int32_t hop_ms = 0;
  std::int32_t hops = 0;
  std::int32_t mount_hold_ms = 0;
  std::int32_t blow_ms = 0;
  bool operator==(const DismountDef&) const = default;
};

// Three separate rows, each starting as NO_ROW, so one being set says nothing about the other two.
struct TombMonsterDef {
  std::uint16_t passive = NO_ROW;
  std::uint16_t active = NO_ROW;
  std::uint16_t base = NO_ROW;
  BuffApply hide;
  BuffApply hold;
  std::int32_t window_ms = 0;
  std::int32_t fade_ms = 0;
  bool operator==(const TombMonsterDef&) const = default;
};

// Each overload lives in the namespace of its record, where argument-dependent lookup finds it for
// unqualified calls. DebugText is taken by reference, so its full definition is needed only in the
// source file that writes to it.
void debug_text(debug::DebugText& t, const QuestDef& v);
void debug_text(debug::DebugText& t, const TauntDef& v);
void debug_text(debug::DebugText& t, const WarpDef& v);
void debug_text(debug::DebugText& t, const SlapDef& v);
void debug_text(debug::DebugText& t, const PowerArrow& v);
void debug_text(debug::DebugText& t, const PowerShotDef& v);
void debug_text(debug::DebugText& t, const DecoyWarpDef& v);
void debug_text(debug::DebugText& t, const SiegeDef& v);
void debug_text(debug::DebugText& t, const WarpBackDef& v);
void debug_text(debug::DebugText& t, const LaneSwitchDef& v);
void debug_text(debug::DebugText& t, const SoulSummonDef& v);
void debug_text(debug::DebugText& t, const FlagSpawn& v);
void debug_text(debug::DebugText& t, const FlagSpawnsDef& v);
void debug_text(debug::DebugText& t, const GuardDef& v);
void debug_text(debug::DebugText& t, const TetherDef& v);
void debug_text(debug::DebugText& t, const ReRollDef& v);
void debug_text(debug::DebugText& t, const DismountDef& v);
void debug_text(debug::DebugText& t, const TombMonsterDef& v);

namespace action {
struct OwnBuff {
  BuffApply apply;
  bool operator==(const OwnBuff&) const = default;
};
// The hero wears its other form for as long as buff row `buff` lasts on it.
struct FormWhileBuff {
  // The default 0 is an ordinary row number and not the NO_ROW marker, so this must be filled in
  // before the action is used.
  std::uint16_t buff = 0;
  bool finish_override = false;
  bool operator==(const FormWhileBuff&) const = default;
};
// The shield becomes pct percent of `shield`; only at the trigger.
struct SetShield {
  // The base of the percentage: 200 here with a `pct` of 50 makes a shield of 100.
  std::int32_t shield = 0;
  std::int32_t pct = 0;
  bool operator==(const SetShield&) const = default;
};
// Exists only as an action. AbilityEffect has no such alternative, so a taunt is reached through a
// step of an ActionGroup.
struct Taunt {
  TauntDef def;
  bool operator==(const Taunt&) const = default;
};
void debug_text(debug::DebugText& t, const OwnBuff& v);
void debug_text(debug::DebugText& t, const FormWhileBuff& v);
void debug_text(debug::DebugText& t, const SetShield& v);
void debug_text(debug::DebugText& t, const Taunt& v);
}  // namespace action

using AbilityActionVariant =
    std::variant<action::OwnBuff, action::FormWhileBuff, action::SetShield, action::Taunt>;

// A variant with names and accessors added but no data of its own. The inherited constructors let
// an action such as SetShield be passed where an AbilityAction is expected, and the aliases allow
// the spelling AbilityAction::SetShield.
struct AbilityAction : AbilityActionVariant {
  using OwnBuff = action::OwnBuff;
  using FormWhileBuff = action::FormWhileBuff;
  using SetShield = action::SetShield;
  using Taunt = action::Taunt;
  using AbilityActionVariant::AbilityActionVariant;
  // Holds the first alternative, an OwnBuff with a default BuffApply. There is no empty state, and
  // putting another type first in the variant would change this default.
  AbilityAction() = default;

  // Returns null when another alternative is held, so the result must be checked. A type that is
  // not in the variant fails to compile instead of giving null.
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(static_cast<const AbilityActionVariant*>(this));
  }
  // The pointer leads into this object and allows changes in place. Assigning a different
  // alternative destroys the value it points to.
  template <class T>
  T* get_if() {
    return std::get_if<T>(static_cast<AbilityActionVariant*>(this));
  }
  // The casts are needed: comparing *this with `o` directly would choose this same operator and
  // recurse without end. The variants are equal when they hold the same alternative with equal
  // values.
  bool operator==(const AbilityAction& o) const {
    return static_cast<const AbilityActionVariant&>(*this) ==
           static_cast<const AbilityActionVariant&>(o);
  }
};

// The delay adds to the trigger time of the ability. With a `trigger_ms` of 1000 and a `delay_ms`
// of 500, the action is due 1500 ms after the press.
struct AbilityStep {
  std::int32_t delay_ms = 0;  // after the trigger
  AbilityAction action;
  bool operator==(const AbilityStep&) const = default;
};

// The effect variants, named as AbilityEffect::DashChain and so on.
namespace ability {
struct DashChain {
  std::int32_t radius = 0;
  std::int32_t count = 0;
  std::int32_t speed = 0;
  std::int32_t damage = 0;
  std::int32_t second_range = 0;
  // Empty and 0 are different states here and compare unequal, so do not replace a missing value
  // with 0 when copying the record.
  std::optional<std::int32_t> immune_ms;
  std::int32_t pending_speed_pct = 0;
  bool operator==(const DashChain&) const = default;
};

struct SpawnAhead {
  std::uint16_t unit = NO_ROW;
  std::int32_t relative_x = 0;
  std::int32_t relative_y = 0;
  bool validate_as_building = false;
  bool operator==(const SpawnAhead&) const = default;
};

struct Areas {
  // An area's `end` refers to a position in this list. Inserting, removing or reordering entries
  // changes which area follows, so those values must be adjusted with it.
  std::vector<AttachedArea> areas;
  std::vector<std::uint8_t> start;
  bool operator==(const Areas&) const = default;
};

struct ActionGroup {
  std::vector<AbilityStep> steps;
  bool operator==(const ActionGroup&) const = default;
};

struct Throw {
  std::int32_t radius = 0;
  std::uint16_t unit = NO_ROW;
  std::int32_t unit_deploy_ms = 0;
  std::int32_t start_offset = 0;
  // May be empty, so check the size before indexing; the record stores no separate count that
  // would have to agree with it.
  std::vector<std::int32_t> speeds;
  bool operator==(const Throw&) const = default;
};

struct Deflect {
  BuffApply buff;
  std::int32_t active_ms = 0;
  std::int32_t radius = 0;
  std::uint16_t stay = 0;
  bool operator==(const Deflect&) const = default;
};

struct SelfBuff {
  BuffApply buff;
  bool operator==(const SelfBuff&) const = default;
};

struct SpinChain {
  std::int32_t radius = 0;
  std::int32_t count = 0;
  std::int32_t pending_delay_ms = 0;
  std::int32_t every_ms = 0;
  std::int32_t spin_ms = 0;
  BuffApply pending_buff;
  BuffApply chain_buff;
  BuffApply guard_buff;
  std::int32_t rest_ms = 0;
  // A single area and not a list, so unlike in Areas there is no neighbouring entry for its `end`
  // to name.
  AttachedArea area;
  bool operator==(const SpinChain&) const = default;
};

struct GroundToAir {
  std::uint16_t unit = NO_ROW;
  std::int32_t transition_ms = 0;
  std::int32_t total_ms = 0;
  BuffApply buff;
  std::int32_t instant_range = 0;
  bool operator==(const GroundToAir&) const = default;
};

struct LevelUp {
  std::vector<std::int32_t> levels;
  std::int32_t heal_missing_pct = 0;
  // Part of the record even when nothing sets it, with zeros in its four values, since it is not
  // an optional.
  QuestDef quest;
  bool operator==(const LevelUp&) const = default;
};

// The wrapper is the alternative and WarpDef only its content. Ask for
// get_if<AbilityEffect::Warp>() and then read `def`; asking for WarpDef does not compile. The same
// holds for the wrappers that follow.
struct Warp {
  WarpDef def;
  bool operator==(const Warp&) const = default;
};
struct Slap {
  SlapDef def;
  bool operator==(const Slap&) const = default;
};
struct DecoyWarp {
  DecoyWarpDef def;
  bool operator==(const DecoyWarp&) const = default;
};
struct Siege {
  SiegeDef def;
  bool operator==(const Siege&) const = default;
};
struct WarpBack {
  WarpBackDef def;
  bool operator==(const WarpBack&) const = default;
};
struct LaneSwitch {
  LaneSwitchDef def;
  bool operator==(const LaneSwitch&) const = default;
};
struct SoulSummon {
  SoulSummonDef def;
  bool operator==(const SoulSummon&) const = default;
};
struct FlagSpawns {
  FlagSpawnsDef def;
  bool operator==(const FlagSpawns&) const = default;
};
struct Guard {
  GuardDef def;
  bool operator==(const Guard&) const = default;
};
struct Tether {
  TetherDef def;
  bool operator==(const Tether&) const = default;
};
struct ReRoll {
  ReRollDef def;
  bool operator==(const ReRoll&) const = default;
};
struct Dismount {
  DismountDef def;
  bool operator==(const Dismount&) const = default;
};
struct TombMonster {
  TombMonsterDef def;
  bool operator==(const TombMonster&) const = default;
};

void debug_text(debug::DebugText& t, const DashChain& v);
void debug_text(debug::DebugText& t, const SpawnAhead& v);
void debug_text(debug::DebugText& t, const Areas& v);
void debug_text(debug::DebugText& t, const ActionGroup& v);
void debug_text(debug::DebugText& t, const Throw& v);
void debug_text(debug::DebugText& t, const Deflect& v);
void debug_text(debug::DebugText& t, const SelfBuff& v);
void debug_text(debug::DebugText& t, const SpinChain& v);
void debug_text(debug::DebugText& t, const GroundToAir& v);
void debug_text(debug::DebugText& t, const LevelUp& v);
void debug_text(debug::DebugText& t, const Warp& v);
void debug_text(debug::DebugText& t, const Slap& v);
void debug_text(debug::DebugText& t, const DecoyWarp& v);
void debug_text(debug::DebugText& t, const Siege& v);
void debug_text(debug::DebugText& t, const WarpBack& v);
void debug_text(debug::DebugText& t, const LaneSwitch& v);
void debug_text(debug::DebugText& t, const SoulSummon& v);
void debug_text(debug::DebugText& t, const FlagSpawns& v);
void debug_text(debug::DebugText& t, const Guard& v);
void debug_text(debug::DebugText& t, const Tether& v);
void debug_text(debug::DebugText& t, const ReRoll& v);
void debug_text(debug::DebugText& t, const Dismount& v);
void debug_text(debug::DebugText& t, const TombMonster& v);
}  // namespace ability

using AbilityEffectVariant =
    std::variant<ability::DashChain, ability::SpawnAhead, ability::Areas, ability::ActionGroup,
                 ability::Throw, ability::Deflect, ability::SelfBuff, ability::SpinChain,
                 ability::GroundToAir, ability::LevelUp, ability::Warp, ability::Slap,
                 ability::DecoyWarp, ability::Siege, ability::WarpBack, ability::LaneSwitch,
                 ability::SoulSummon, ability::FlagSpawns, ability::Guard, ability::Tether,
                 ability::ReRoll, ability::Dismount, ability::TombMonster>;

// The variant number is the declaration order (DashChain 0 ... TombMonster 22).
struct AbilityEffect : AbilityEffectVariant {
  using DashChain = ability::DashChain;
  using SpawnAhead = ability::SpawnAhead;
  using Areas = ability::Areas;
  using ActionGroup = ability::ActionGroup;
  using Throw = ability::Throw;
  using Deflect = ability::Deflect;
  using SelfBuff = ability::SelfBuff;
  using SpinChain = ability::SpinChain;
  using GroundToAir = ability::GroundToAir;
  using LevelUp = ability::LevelUp;
  using Warp = ability::Warp;
  using Slap = ability::Slap;
  using DecoyWarp = ability::DecoyWarp;
  using Siege = ability::Siege;
  using WarpBack = ability::WarpBack;
  using LaneSwitch = ability::LaneSwitch;
  using SoulSummon = ability::SoulSummon;
  using FlagSpawns = ability::FlagSpawns;
  using Guard = ability::Guard;
  using Tether = ability::Tether;
  using ReRoll = ability::ReRoll;
  using Dismount = ability::Dismount;
  using TombMonster = ability::TombMonster;
  using AbilityEffectVariant::AbilityEffectVariant;
  // Gives a DashChain with zeros, as that is the first alternative. A default effect therefore
  // looks like a real one, and no alternative stands for having no effect.
  AbilityEffect() = default;

  // The usual way to choose by effect: try a type, and move on when the result is null. The
  // pointer is valid only while this object lives and keeps the same alternative.
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(static_cast<const AbilityEffectVariant*>(this));
  }
  // Lets a caller change the held effect without replacing it; the const overload above is chosen
  // for const objects.
  template <class T>
  T* get_if() {
    return std::get_if<T>(static_cast<AbilityEffectVariant*>(this));
  }
  // For when only the kind matters. It needs no cast, because template deduction accepts the
  // variant base of the derived class.
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(*this);
  }
  // Casts to the base for the same reason as in AbilityAction. Effects of different kinds are
  // unequal even when their numbers agree, as the held alternative is compared first.
  bool operator==(const AbilityEffect& o) const {
    return static_cast<const AbilityEffectVariant&>(*this) ==
           static_cast<const AbilityEffectVariant&>(o);
  }
};

// A default record already has an effect, the zeroed DashChain, so whether a unit has an ability
// at all must be recorded outside this type.
struct AbilityDef {
  std::int32_t cost = 0;  // elixir of one press
  // Kept apart from `trigger_ms`, and no rule here says which of the two is longer.
  std::int32_t cast_ms = 0;
  std::int32_t trigger_ms = 0;  // from the press to the moment the effect fires
  bool keep_target = false;
  AbilityEffect effect;
  bool operator==(const AbilityDef&) const = default;
};

void debug_text(debug::DebugText& t, const AbilityAction& v);
void debug_text(debug::DebugText& t, const AbilityStep& v);
void debug_text(debug::DebugText& t, const AbilityEffect& v);
void debug_text(debug::DebugText& t, const AbilityDef& v);

}  // namespace skirmosim::card

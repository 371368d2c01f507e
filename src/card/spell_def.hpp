#pragma once
// What a spell card, or an area or projectile object that a unit releases, does where it is put,
// and where a player may put it.

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "card/box.hpp"
#include "card/spawn_offset.hpp"
#include "core/status.hpp"

namespace skirmosim::card {

// A row field that names a unit, card or form holds this until the loader resolves it.
inline constexpr std::uint16_t NO_ROW = 0xFFFF;

struct KnockbackDef {
  std::int32_t distance = 0;  // subtiles
  bool all = false;           // every unit the hit reaches is pushed
  bool operator==(const KnockbackDef&) const = default;
};

// One hit of an area; also the hit that strikes, captures, clones and attached areas land.
struct SpellHit {
  std::int32_t damage = 0;  // at the row's base level
  std::int32_t crown_pct = 0;
  std::int32_t radius = 0;
  bool hits_air = false;
  bool hits_ground = false;
  bool only_enemies = false;
  bool only_own_troops = false;
  bool ignore_buildings = false;
  bool no_effect_to_crown_towers = false;
  std::optional<KnockbackDef> knockback;
  std::optional<BuffApply> buff;
  std::optional<BuffApply> buff2;
  bool caps_buff_time = false;  // a hung buff lasts no longer than the area
  bool controls_buff = false;   // hung buffs end with the area
  bool operator==(const SpellHit&) const = default;
};

struct SpawnDef {
  std::uint16_t unit = NO_ROW;
  std::int32_t count = 0;
  std::optional<std::int32_t> deploy_time_ms;
  std::optional<std::int32_t> level_index;
  bool operator==(const SpawnDef&) const = default;
};

struct VariantOption {
  std::int32_t trigger_milli = 0;  // thousandths of elixir; strictly descending along the options
  std::int32_t precast_pending_ms = 0;
  std::uint16_t card = NO_ROW;
  bool operator==(const VariantOption&) const = default;
};

struct ScheduledSpawn {
  std::int32_t delay_ms = 0;  // after the area starts
  std::uint16_t unit = NO_ROW;
  std::optional<std::int32_t> deploy_time_ms;
  SpawnOffset offset;
  SpawnVia via = SpawnVia::Action;
  bool operator==(const ScheduledSpawn&) const = default;
};

struct CloneRules {
  std::int32_t distance_y = 0;  // the card table's CLONE_DISTANCE_Y, unconverted
  bool preserve_shield = false;
  bool reset_target = false;
  bool reset_charge = false;
  bool death_spawns = false;
  bool operator==(const CloneRules&) const = default;
};

struct SummonMemberDef {
  std::uint16_t unit = NO_ROW;
  std::int32_t offset_x = 0;
  std::int32_t offset_y = 0;
  bool operator==(const SummonMemberDef&) const = default;
};

struct SpellShape;
struct CaptureRollDef;
struct StrikeDef;

// The shape variants, named as SpellShape::Projectile and so on.
namespace shape {
struct Projectile {
  std::int32_t speed = 0;
  std::optional<SpellHit> hit;  // none: the flight only puts units down
  std::int32_t waves = 0;
  std::int32_t wave_interval_ms = 0;
  std::optional<SpawnDef> spawn;
  bool operator==(const Projectile&) const = default;
};
struct AreaEffect {
  SpellHit hit;
  bool operator==(const AreaEffect&) const = default;
};
struct Echo {
  SpellHit hit;
  Box<SpellShape> then;
  bool operator==(const Echo&) const = default;
};
struct PulsingAreaEffect {
  SpellHit hit;
  std::int32_t life_ms = 0;
  std::int32_t hit_speed_ms = 0;
  std::optional<Box<SpellShape>> child;
  bool operator==(const PulsingAreaEffect&) const = default;
};
struct Rolling {
  std::int32_t airborne_speed = 0;
  std::int32_t airborne_min_distance = 0;
  std::int32_t speed = 0;
  std::int32_t range = 0;
  std::int32_t half_width = 0;
  std::int32_t half_depth = 0;
  SpellHit hit;
  std::optional<SpawnDef> spawn;
  bool operator==(const Rolling&) const = default;
};
struct CaptureRoll {
  Box<CaptureRollDef> def;
  bool operator==(const CaptureRoll&) const = default;
};
struct Fuse {
  std::int32_t fuse_ms = 0;
  Box<SpellShape> then;
  bool operator==(const Fuse&) const = default;
};
struct Strikes {
  Box<StrikeDef> def;
  bool operator==(const Strikes&) const = default;
};
struct Summon {
  std::uint16_t unit = NO_ROW;
  std::int32_t count = 0;
  bool operator==(const Summon&) const = default;
};
struct Mirror {
  bool operator==(const Mirror&) const = default;
};
struct Variant {
  std::vector<VariantOption> options;
  bool operator==(const Variant&) const = default;
};
struct ScheduledArea {
  std::int32_t life_ms = 0;
  std::vector<ScheduledSpawn> schedule;
  bool operator==(const ScheduledArea&) const = default;
};
struct Clone {
  SpellHit hit;
  BuffApply hold;
  CloneRules rules;
  bool operator==(const Clone&) const = default;
};

void debug_text(debug::DebugText& t, const Projectile& v);
void debug_text(debug::DebugText& t, const AreaEffect& v);
void debug_text(debug::DebugText& t, const Echo& v);
void debug_text(debug::DebugText& t, const PulsingAreaEffect& v);
void debug_text(debug::DebugText& t, const Rolling& v);
void debug_text(debug::DebugText& t, const CaptureRoll& v);
void debug_text(debug::DebugText& t, const Fuse& v);
void debug_text(debug::DebugText& t, const Strikes& v);
void debug_text(debug::DebugText& t, const Summon& v);
void debug_text(debug::DebugText& t, const Mirror& v);
void debug_text(debug::DebugText& t, const Variant& v);
void debug_text(debug::DebugText& t, const ScheduledArea& v);
void debug_text(debug::DebugText& t, const Clone& v);
}  // namespace shape

using SpellShapeVariant =
    std::variant<shape::Projectile, shape::AreaEffect, shape::Echo, shape::PulsingAreaEffect,
                 shape::Rolling, shape::CaptureRoll, shape::Fuse, shape::Strikes, shape::Summon,
                 shape::Mirror, shape::Variant, shape::ScheduledArea, shape::Clone>;

// The variant number is the declaration order (Projectile 0 ... Clone 12).
struct SpellShape : SpellShapeVariant {
  using Projectile = shape::Projectile;
  using AreaEffect = shape::AreaEffect;
  using Echo = shape::Echo;
  using PulsingAreaEffect = shape::PulsingAreaEffect;
  using Rolling = shape::Rolling;
  using CaptureRoll = shape::CaptureRoll;
  using Fuse = shape::Fuse;
  using Strikes = shape::Strikes;
  using Summon = shape::Summon;
  using Mirror = shape::Mirror;
  using Variant = shape::Variant;
  using ScheduledArea = shape::ScheduledArea;
  using Clone = shape::Clone;

  using SpellShapeVariant::SpellShapeVariant;
  SpellShape() = default;

  template <class T>
  T* get_if() {
    return std::get_if<T>(static_cast<SpellShapeVariant*>(this));
  }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(static_cast<const SpellShapeVariant*>(this));
  }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(*this);
  }

  // The timetable of scheduled spawns this shape runs: a scheduled area's own; Echo and Fuse
  // that of their `then`, a pulsing area that of its child, Strikes that of its delivery; empty
  // for every other shape.
  std::span<const ScheduledSpawn> schedule() const;
  std::span<ScheduledSpawn> schedule_mut();
  // The units the shape releases where it lands: a projectile's or a rolling shape's spawn,
  // through a strike's delivery; null for every other shape or when there is none.
  const SpawnDef* release() const;

  bool operator==(const SpellShape& o) const {
    return static_cast<const SpellShapeVariant&>(*this) == static_cast<const SpellShapeVariant&>(o);
  }
};

namespace placement {
struct Anywhere {
  bool operator==(const Anywhere&) const = default;
};
struct AnywhereButWater {
  bool operator==(const AnywhereButWater&) const = default;
};
// Inside the side's deploy territory; with on_buildings any row but the river's, outside the
// standing enemy towers' no-deploy rectangles.
struct TroopTerritory {
  bool on_buildings = false;
  bool operator==(const TroopTerritory&) const = default;
};
void debug_text(debug::DebugText& t, const Anywhere& v);
void debug_text(debug::DebugText& t, const AnywhereButWater& v);
void debug_text(debug::DebugText& t, const TroopTerritory& v);
}  // namespace placement

using SpellPlacementVariant =
    std::variant<placement::Anywhere, placement::AnywhereButWater, placement::TroopTerritory>;

struct SpellPlacement : SpellPlacementVariant {
  using Anywhere = placement::Anywhere;
  using AnywhereButWater = placement::AnywhereButWater;
  using TroopTerritory = placement::TroopTerritory;
  using SpellPlacementVariant::SpellPlacementVariant;
  SpellPlacement() = default;

  template <class T>
  const T* get_if() const {
    return std::get_if<T>(static_cast<const SpellPlacementVariant*>(this));
  }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(*this);
  }
  bool operator==(const SpellPlacement& o) const {
    return static_cast<const SpellPlacementVariant&>(*this) ==
           static_cast<const SpellPlacementVariant&>(o);
  }
};

struct SpellDef {
  SpellShape shape;
  SpellPlacement placement;
  bool operator==(const SpellDef&) const = default;
};

struct CaptureRollDef {
  std::int32_t flight_speed = 0;
  std::int32_t roll_speed = 0;  // the card table's roll speed x 18
  std::int32_t roll_len = 0;
  SpellHit hit;
  std::uint16_t hold = 0;  // buff row hung on carried units
  BuffApply release;
  std::int32_t hide_distance = 0;
  std::int32_t max_units = 0;
  bool operator==(const CaptureRollDef&) const = default;
};

enum class StrikePick : std::uint8_t { HighestHp, AreaCentre, RankedCatches, CountTiers };

struct SelectorFilter {
  bool skip_hidden = false;
  bool skip_underground = false;
  bool skip_dash_immune = false;
  bool skip_untargetable = false;
  bool buildings = false;
  bool princess_towers = false;
  bool king_tower = false;
  bool operator==(const SelectorFilter&) const = default;
};

struct SelectorDef {
  SelectorFilter filter;
  std::vector<BuffApply> buffs;      // one per tier
  std::vector<std::int32_t> limits;  // one fewer than the tiers
  std::optional<GroundDef> ground;
  bool operator==(const SelectorDef&) const = default;
};

struct StrikeDef {
  SpellHit hit;
  std::int32_t life_ms = 0;
  // Catch k is due the sum of the first k + 1 gaps after the cast.
  std::vector<std::int32_t> gaps_ms;
  std::int32_t speed = 0;  // 0: the strike lands at once
  StrikePick pick = StrikePick::HighestHp;
  std::optional<Box<SpellShape>> delivery;
  std::optional<Box<SelectorDef>> selector;
  bool operator==(const StrikeDef&) const = default;
};

void debug_text(debug::DebugText& t, const KnockbackDef& v);
void debug_text(debug::DebugText& t, const SpellHit& v);
void debug_text(debug::DebugText& t, const SpawnDef& v);
void debug_text(debug::DebugText& t, const VariantOption& v);
void debug_text(debug::DebugText& t, const ScheduledSpawn& v);
void debug_text(debug::DebugText& t, const CloneRules& v);
void debug_text(debug::DebugText& t, const SummonMemberDef& v);
void debug_text(debug::DebugText& t, const SpellShape& v);
void debug_text(debug::DebugText& t, const SpellPlacement& v);
void debug_text(debug::DebugText& t, const SpellDef& v);
void debug_text(debug::DebugText& t, const CaptureRollDef& v);
void debug_text(debug::DebugText& t, StrikePick v);
void debug_text(debug::DebugText& t, const SelectorFilter& v);
void debug_text(debug::DebugText& t, const SelectorDef& v);
void debug_text(debug::DebugText& t, const StrikeDef& v);

}  // namespace skirmosim::card

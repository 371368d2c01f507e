#pragma once
// Evolution blocks that change how an evolved unit attacks or what its hits do. The reader
// checks only shapes and kinds; every member is optional unless noted, and the evolution loader
// decides which members a mechanic needs and which values it takes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "card/table/raw_area.hpp"
#include "card/table/raw_buff.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

// An attack on a target beyond a range deals its own damage.
struct RawFarShot {
  std::optional<std::int32_t> range_milli;
  std::optional<std::int32_t> damage;

  bool operator==(const RawFarShot&) const = default;
};

// A buff tied to the unit's first landed hit.
struct RawFirstHit {
  std::optional<RawBuff> buff;
  std::optional<std::int32_t> time_ms;

  bool operator==(const RawFirstHit&) const = default;
};

// Every so-many hits, the struck unit is thrown and rooted.
struct RawUppercut {
  std::optional<std::int32_t> every;
  std::optional<std::int32_t> push_milli;
  std::optional<std::int32_t> root_delay_ms;
  std::optional<std::int32_t> root_ms;

  bool operator==(const RawUppercut&) const = default;
};

// A strong hit and a push for a returning throw.
struct RawAxe {
  std::optional<std::int32_t> strong_damage;
  std::optional<std::int32_t> strong_range_milli;
  std::optional<std::int32_t> push_milli;

  bool operator==(const RawAxe&) const = default;
};

// The shot bounces on to further targets.
struct RawBounce {
  std::optional<std::int32_t> count;
  std::optional<std::int32_t> range_milli;

  bool operator==(const RawBounce&) const = default;
};

// The hit chains on from target to target.
struct RawEvoChain {
  std::optional<std::int32_t> remember;
  std::optional<std::int32_t> range_milli;
  std::optional<std::int32_t> strong;
  std::optional<std::int32_t> towers_until;
  std::optional<std::int32_t> weak_damage;
  std::optional<std::int32_t> weak_speed;
  std::optional<bool> invisible;

  bool operator==(const RawEvoChain&) const = default;
};

// Damage that steps through stages as a count passes thresholds.
struct RawStages {
  std::optional<std::vector<std::int32_t>> damages;
  std::optional<std::vector<std::int32_t>> below;
  std::optional<std::int32_t> cap;
  std::optional<std::int32_t> decay_ms;

  bool operator==(const RawStages&) const = default;
};

// The three members read from a shot object; the card table writes a whole projectile row there.
struct RawSnipeShot {
  std::optional<std::int32_t> speed;
  std::optional<std::int32_t> damage;
  std::optional<std::int32_t> crown_tower_damage_percent;

  bool operator==(const RawSnipeShot&) const = default;
};

// A spear thrown at targets within a distance band, leaving a trail of areas.
struct RawSpear {
  std::optional<std::int32_t> min_range_milli;
  std::optional<std::int32_t> max_range_milli;
  std::optional<std::int32_t> start_radius_milli;
  std::optional<RawSnipeShot> spear;
  std::optional<std::int32_t> cooldown_ms;
  std::optional<std::int32_t> trail_first_ms;
  std::optional<std::int32_t> trail_every_ms;
  std::optional<std::string> area;  // an area-effect object's name

  bool operator==(const RawSpear&) const = default;
};

// An area cast when the unit's shield breaks.
struct RawShieldBlast {
  std::optional<std::string> area;
  std::optional<std::string> shown_buff;

  bool operator==(const RawShieldBlast&) const = default;
};

// The unit charges once its shield is gone.
struct RawChargeAfterShield {
  std::optional<std::int32_t> range_raw;
  std::optional<std::string> buff;

  bool operator==(const RawChargeAfterShield&) const = default;
};

// Every so-many shots, a freezing shot; both shots are projectile objects kept as written.
struct RawFreezeVolley {
  std::optional<std::int32_t> every;
  std::optional<json::Value> shot;
  std::optional<json::Value> freeze;

  bool operator==(const RawFreezeVolley&) const = default;
};

// Shots at targets picked within a distance band.
struct RawSnipe {
  std::optional<std::int32_t> ammo;
  std::optional<std::int32_t> min_range_milli;
  std::optional<std::int32_t> max_range_milli;
  std::optional<std::int32_t> side_clip_milli;
  std::optional<std::int32_t> locked_side_clip_milli;
  std::optional<bool> skip_pending_damage;
  std::optional<bool> filter_towers;
  std::optional<std::int32_t> shot_range_milli;
  std::optional<RawSnipeShot> shot;

  bool operator==(const RawSnipe&) const = default;
};

// A poison that stacks on the target of each dart.
struct RawDartPoison {
  std::optional<std::vector<std::int32_t>> checks;
  std::optional<std::int32_t> interval_ms;
  std::optional<std::int32_t> tower_ms;
  std::optional<std::int32_t> radius_milli;
  std::optional<std::int32_t> first_ms;
  std::optional<bool> hits_air;
  std::optional<bool> hits_ground;
  std::optional<std::int32_t> delay_ms;
  std::optional<std::vector<std::int32_t>> damages;
  std::optional<std::int32_t> crown_pct;

  bool operator==(const RawDartPoison&) const = default;
};

// An area made with the unit's attacks; `area` and `follow` are required.
struct RawAttackArea {
  RawAreaEffect area;
  bool follow = false;  // rides with the unit, or stays where it is made
  std::optional<RawBuff> self_buff;
  std::optional<std::int32_t> self_buff_ms;

  bool operator==(const RawAttackArea&) const = default;
};

// A heal on a kill, in one of three sizes chosen by two thresholds.
struct RawKillHeal {
  std::optional<std::int32_t> level;
  std::optional<std::vector<std::int32_t>> below;
  std::optional<std::int32_t> time_ms;
  RawBuffList buffs;

  bool operator==(const RawKillHeal&) const = default;
};

// Two areas, by name, for a shot that releases sparks.
struct RawFireworks {
  std::optional<std::string> big;
  std::optional<std::string> small;

  bool operator==(const RawFireworks&) const = default;
};

}  // namespace skirmosim::card

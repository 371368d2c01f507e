#pragma once
// Evolution blocks that make an evolved card spawn units, act on its death or change form.
// Raw members hold whole unit rows written inline, read as card rows by the evolution loader.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "card/table/raw_buff.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

// Each shot releases a unit.
struct RawShotSpawn {
  std::optional<std::string> unit;
  std::optional<std::int32_t> deploy_ms;

  bool operator==(const RawShotSpawn&) const = default;
};

// The health share under which the evolved unit's spawner runs.
struct RawSpawnBelow {
  std::optional<std::int32_t> health_pct;

  bool operator==(const RawSpawnBelow&) const = default;
};

// The one unit a troop leaves where it dies.
struct RawDeathAction {
  std::optional<std::string> unit;

  bool operator==(const RawDeathAction&) const = default;
};

// The unit copies itself after a number of hits.
struct RawDuplication {
  std::optional<std::int32_t> hits;
  std::optional<std::int32_t> group_max;
  std::optional<bool> spawner_alive_required;

  bool operator==(const RawDuplication&) const = default;
};

// An army brings a general and spectral units.
struct RawArmy {
  std::optional<std::string> general;
  std::optional<std::int32_t> general_offset_x_milli;
  std::optional<std::int32_t> general_offset_y_milli;
  std::optional<std::string> spectral;
  std::optional<RawBuff> spectral_buff;
  std::optional<std::int32_t> spectral_buff_ms;

  bool operator==(const RawArmy&) const = default;
};

// The spell also releases a decoy.
struct RawMirror {
  std::optional<std::string> unit;

  bool operator==(const RawMirror&) const = default;
};

// A pair of units with a hitting area.
struct RawGhost {
  std::optional<std::int32_t> distance_milli;
  std::optional<std::string> left;
  std::optional<std::string> right;
  std::optional<std::int32_t> area_delay_ms;
  std::optional<std::int32_t> area_radius_milli;
  std::optional<std::int32_t> area_damage;
  std::optional<std::string> clone;

  bool operator==(const RawGhost&) const = default;
};

// A load dropped once at a health share and once at death.
struct RawBarrel {
  std::optional<std::int32_t> at_hp_pct;
  std::optional<json::Value> extra;
  std::optional<std::int32_t> extra_offset_x_milli;
  std::optional<std::int32_t> extra_offset_y_milli;
  std::optional<json::Value> death;
  std::optional<std::int32_t> death_offset_x_milli;
  std::optional<std::int32_t> death_offset_y_milli;

  bool operator==(const RawBarrel&) const = default;
};

// The drill hides at health shares and releases a wave each time.
struct RawDrill {
  std::optional<std::string> morph;
  std::optional<std::int32_t> hide_ms;
  std::optional<std::vector<std::int32_t>> thresholds;
  std::optional<std::vector<std::vector<std::int32_t>>> waves;  // one line per threshold
  std::optional<std::string> goblin;
  std::optional<std::int32_t> goblin_deploy_ms;
  std::optional<std::int32_t> spawn_ms;

  bool operator==(const RawDrill&) const = default;
};

// A heal carried by souls, and waves of units at intervals.
struct RawSoulDrain {
  std::optional<std::int32_t> flight_ms;
  std::optional<RawBuff> heal;
  std::optional<std::int32_t> heal_ms;
  std::optional<std::string> unit;
  std::optional<std::int32_t> waves_first_ms;
  std::optional<std::int32_t> waves_every_ms;
  std::optional<std::int32_t> waves_count;

  bool operator==(const RawSoulDrain&) const = default;
};

// The area a rage ghost pulses; every member is required.
struct RawRageArea {
  std::int32_t radius_milli = 0;
  std::int32_t hit_speed_ms = 0;
  std::int32_t life_ms = 0;
  std::int32_t buff_time_ms = 0;

  bool operator==(const RawRageArea&) const = default;
};

// An invisible ghost unit with a pulsing rage area. `ghost`, `ghost_record` (which may be null),
// `life_ms` and `rage` are required.
struct RawRageGhost {
  std::string ghost;
  json::Value ghost_record;
  std::optional<RawBuff> buff;
  std::optional<std::int32_t> buff_ms;
  std::int32_t life_ms = 0;
  RawRageArea rage;

  bool operator==(const RawRageGhost&) const = default;
};

// A unit gains a buff after a number of hits.
struct RawSpawnRage {
  std::optional<std::string> unit;
  std::optional<std::int32_t> hits;
  std::optional<std::int32_t> time_ms;
  std::optional<RawBuff> buff;

  bool operator==(const RawSpawnRage&) const = default;
};

// The push at a ram's impact.
struct RawRamPush {
  std::optional<std::int32_t> delay_ms;
  std::optional<std::int32_t> radius_milli;
  std::optional<std::int32_t> offset_milli;  // of the push circle, in the ram's direction
  std::optional<std::int32_t> strength_milli;
  std::optional<std::int32_t> damage;

  bool operator==(const RawRamPush&) const = default;
};

// A charging ram pushes at its hit, and the units its death releases rage.
struct RawRam {
  std::optional<bool> keep_charging;
  std::optional<RawRamPush> push;
  std::optional<RawSpawnRage> spawn_rage;

  bool operator==(const RawRam&) const = default;
};

// A flier falls at a health share and goes on as a ground unit.
struct RawFall {
  std::optional<std::int32_t> at_hp_pct;
  std::optional<bool> on_attack;
  std::optional<std::int32_t> transition_ms;
  std::optional<json::Value> grounded;
  std::optional<std::string> landing_area;
  std::optional<std::int32_t> reset_path_ms;

  bool operator==(const RawFall&) const = default;
};

// Member names of the row that the form carries as data only; required.
struct RawDataOnly {
  std::vector<std::string> reads;

  bool operator==(const RawDataOnly&) const = default;
};

}  // namespace skirmosim::card

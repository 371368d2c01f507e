#pragma once
// Typed readers over the parsed ledger. Each walks a path of member names from the document
// root, checks the JSON type it finds there and returns the value or the refusal text the load
// stops with. Texts are views into the tree and live as long as it.
//
// `int_at` is the integer reader (`int` cannot name a function).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"
#include "ledger/ledger_key.hpp"

namespace skirmosim::state {

// The value at `key`, whatever its type. Every reader refuses a path it cannot walk with
// "calibration.json: missing <path>", the path written in full.
Result<const json::Value*> at(const json::Value& root, const LedgerKey& key);

// A JSON integer in the signed 32-bit range (8.0 is a float, not an integer).
Result<std::int32_t> int_at(const json::Value& root, const LedgerKey& key);

Result<std::string_view> string(const json::Value& root, const LedgerKey& key);

// true or false only; "true" and 1 are refused.
Result<bool> boolean(const json::Value& root, const LedgerKey& key);

// An entry whose one implemented text is `implemented`, compared byte for byte.
Status only(const json::Value& root, const LedgerKey& key, std::string_view implemented);

// Which attackers keep a target whose hit has started.
enum class PreserveTargetScope : std::uint8_t { AllAttackers, ProjectileAttackersOnly };

struct PreserveTarget {
  bool preserve = false;
  PreserveTargetScope scope = PreserveTargetScope::AllAttackers;
  bool operator==(const PreserveTarget&) const = default;
};

// targeting.LOGIC_PRESERVE_TARGET_IF_HIT_STARTED: true, false or "projectile_attackers_only".
Result<PreserveTarget> preserve_value(const json::Value& root);

// The distance past which a crown tower drops a target whose hit has started: the same as every
// other unit's (Global), or its own (Beyond, in subtiles).
struct TowerCancelRange {
  enum class Kind : std::uint8_t { Global, Beyond };
  Kind kind = Kind::Global;
  std::int32_t beyond = 0;  // subtiles; 0 unless Beyond

  static TowerCancelRange global() { return {}; }
  static TowerCancelRange beyond_subtiles(std::int32_t d) { return {Kind::Beyond, d}; }
  bool operator==(const TowerCancelRange&) const = default;
};

// targeting.TOWER_CANCEL_HIT_FROM_LONG_DISTANCE_RANGE: "global" or millitiles (held × 18).
Result<TowerCancelRange> tower_cancel_value(const json::Value& root);

// combat.DASH_CHAIN_COOLDOWN: "none" (absent) or a non-negative number of ms.
Result<std::optional<std::int32_t>> dash_chain_cooldown(const json::Value& root);

// spells.PULSING_AREA_EFFECT.hit_speed_offset_ms, a member beside the entry's value: card name
// to a non-negative offset in ms, listed in ascending name order.
using PulsingOffsets = std::vector<std::pair<std::string, std::int32_t>>;
Result<PulsingOffsets> pulsing_area_offsets(const json::Value& root);

}  // namespace skirmosim::state

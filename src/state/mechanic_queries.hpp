#pragma once
// Per-mechanic state that the frame does not carry, read slot by slot for viewers, tests and trace
// comparison. Every reading walks the live slots upward, keeps the slots its mechanic concerns and
// changes nothing.

#include <cstdint>
#include <string_view>
#include <vector>

#include "state/battle_state.hpp"

namespace skirmosim::state {

struct SpawnerRow {
  std::int64_t uid = 0;
  std::int32_t spawn_ms = 0, wave_left = 0;
};
struct EnchantRow {
  std::int64_t uid = 0, source_uid = 0;
  std::uint32_t count = 0;
  std::int32_t finish_ms = 0;
};
struct EnchantTimerRow {
  std::int64_t uid = 0;
  std::uint8_t state = 0;
  std::int32_t ms = 0;
  std::uint32_t picks = 0;
};
struct ChargeRow {
  std::int64_t uid = 0;
  bool charged = false;
  std::int32_t progress = 0;
};
struct HideRow {
  std::int64_t uid = 0;
  std::uint8_t hide = 0;
  std::int32_t ms = 0;
};
struct RiderRow {
  std::int64_t uid = 0, mount_uid = 0;
};
struct CloneRow {
  std::int64_t uid = 0;
  bool cloned = false;
  std::int32_t grounded_ms = 0;
};
struct DebugUnitRow {
  std::int64_t uid = 0;
  std::string_view name;  // borrows from the battle's catalogue
  Vec2 pos;
  std::int32_t deploy_ms = 0, speed = 0;
  std::vector<Vec2> route_cells;  // (col, row) per stored route point
};

std::vector<std::int64_t> hidden_uids(const BattleState& s);
std::vector<SpawnerRow> spawner_states(const BattleState& s);
std::vector<EnchantRow> enchant_states(const BattleState& s);
std::vector<EnchantTimerRow> enchant_timers(const BattleState& s);
std::vector<ChargeRow> charge_states(const BattleState& s);
std::vector<HideRow> hide_states(const BattleState& s);
std::vector<RiderRow> rider_states(const BattleState& s);
std::vector<CloneRow> clone_states(const BattleState& s);
std::vector<DebugUnitRow> debug_units(const BattleState& s);

}  // namespace skirmosim::state

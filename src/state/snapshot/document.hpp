#pragma once
// The snapshot document: the whole battle as one compact JSON object of its 55 members, in the
// order below, which is also the order of the array form: the format and the two fingerprints,
// the calibration and the fixed setup, every live record, and the state hash that seals it.
//
//   save_document(state)       the compact text of the battle (54 members without client_rng)
//   json::read<Snapshot>(text) / json::from_tree<Snapshot>(tree)    the record reader

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "json/codec.hpp"
#include "movement/path16402.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

// A member added here, to the battle or to its setup is held to the codec fields and to both
// copies by the guards in document.cpp and load.cpp.
struct Snapshot {
  std::uint32_t format = 0;
  std::uint64_t cards_fingerprint = 0;
  std::uint64_t arena_fingerprint = 0;
  Calib calib;
  std::uint8_t path_model = 0;
  std::uint8_t push_model = 0;
  FootprintModel footprint_model{};
  TowerSightReading tower_sight_reading = TowerSightReading::UnitsSeeTowersFarther;
  std::array<std::vector<std::string>, 2> decks;
  std::array<std::int32_t, 2> card_level{};
  std::array<std::int32_t, 2> tower_level{};
  std::array<std::vector<std::int32_t>, 2> deck_levels;
  bool shuffle_decks = false;
  std::int32_t bucket_subtiles = 0;
  Entities ents;
  Rng rng;
  std::array<PlayerState, 2> players;
  DamageBuffer dmg;
  std::vector<Projectile> projectiles;
  std::vector<Spell> spells;
  EffectBuffer effects;
  std::vector<PendingSpawn> spawn_queue;
  std::vector<EntityId> death_queue;
  std::uint32_t tick = 0;
  std::array<std::uint8_t, 2> crowns{};
  std::array<std::array<std::optional<EntityId>, 3>, 2> towers{};
  std::array<std::array<bool, 3>, 2> towers_down{};
  std::array<std::optional<std::int32_t>, 2> king_wake_ms{};
  std::array<bool, 2> king_active{};
  bool overtime = false;
  std::optional<Outcome> outcome;
  std::vector<std::optional<std::int32_t>> lifetime_ms;
  std::vector<std::int32_t> lifetime_acc;
  std::int64_t mana_unit = 0;
  std::array<std::int64_t, 2> mana_rate{};
  std::optional<path16402::GridSaved> grid16402;
  std::vector<Scheduled> scheduled;
  std::array<std::vector<std::uint8_t>, 2> forms;
  EvoBoard evo;
  std::vector<HeroUnit> hero_units;
  std::vector<ChainRun> chains;
  std::vector<ThrowRun> throws;
  std::vector<SpinRun> spins;
  std::vector<LiftRun> lifts;
  std::vector<QuestRun> quests;
  std::vector<FallRun> falls;
  TauntBoard taunts;
  std::optional<std::uint32_t> client_rng;
  WarpBoard warps;
  SlapBoard slaps;
  std::vector<std::pair<EntityId, std::uint32_t>> deflects;
  std::vector<std::tuple<EntityId, std::optional<EntityId>, bool>> ladder_asks;
  std::array<std::uint32_t, 2> command_delay_ticks{};
  std::vector<PendingCommand> commands;
  std::uint64_t state_hash = 0;
};

// The record of the format probe: the format number alone, every other member skipped.
struct FormatOnly {
  std::uint32_t format = 0;
};

// The document of a battle, with its fingerprints and its state hash.
std::string save_document(const BattleState& s);

}  // namespace skirmosim::state

namespace skirmosim::json {

template <>
struct Codec<state::Snapshot> {
  static bool read(Reader& r, state::Snapshot& out);
  static bool read(TreeReader& t, Value&& v, state::Snapshot& out);
  static void write(Out& o, const state::Snapshot& v);
  // The array of the 55 members, the form a reader also accepts.
  static void write_array(Out& o, const state::Snapshot& v);
};

template <>
struct Record<state::FormatOnly> {
  static constexpr std::string_view name = "FormatOnly";
  static constexpr std::array fields = {field<&state::FormatOnly::format>("format")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::FormatOnly)

}  // namespace skirmosim::json

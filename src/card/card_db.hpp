#pragma once
// The card catalogue: every row a battle can put on the board, the buff rows they hang, the
// rarity ladders, the card table's globals and the name index. Built once by the loader, then
// shared read-only; only the card-value overlay changes card data, and it works on a copy.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "card/card_def.hpp"
#include "card/rarity.hpp"
#include "core/result.hpp"
#include "core/status.hpp"

namespace skirmosim::card {

// The card table's Mirror and clone globals; an element is absent when the table lacks the key.
struct CardGlobals {
  std::optional<std::int32_t> mirror_level_offset;
  // CLONE_LEVEL_OFFSET, CLONE_DISTANCE_X, CLONE_DISTANCE_Y
  std::array<std::optional<std::int32_t>, 3> clone_numbers{};
  // CLONE_PRESERVE_SHIELD, CLONE_CLONED_UNITS, CLONE_MOVE_PARENT, CLONE_DEATH_SPAWN_UNITS,
  // CLONE_DEATH_SPAWN_BUILDINGS, CLONE_RESET_TARGET, CLONE_RESET_CHARGE, CLONE_INHERIT_CHARGE
  std::array<std::optional<bool>, 8> clone_flags{};

  static constexpr std::array<std::string_view, 3> NUMBER_NAMES = {
      "CLONE_LEVEL_OFFSET", "CLONE_DISTANCE_X", "CLONE_DISTANCE_Y"};
  static constexpr std::array<std::string_view, 8> FLAG_NAMES = {
      "CLONE_PRESERVE_SHIELD",   "CLONE_CLONED_UNITS",          "CLONE_MOVE_PARENT",
      "CLONE_DEATH_SPAWN_UNITS", "CLONE_DEATH_SPAWN_BUILDINGS", "CLONE_RESET_TARGET",
      "CLONE_RESET_CHARGE",      "CLONE_INHERIT_CHARGE"};

  // The flag stored under one of the eight flag names; absent for any other name.
  std::optional<bool> clone_flag(std::string_view name) const;
  // Whether a number is stored under one of the three number names (any other name: no).
  bool clone_number(std::string_view name) const;

  bool operator==(const CardGlobals&) const = default;
};

enum class UnitUseTag : std::uint8_t {
  Spell,
  Spawner,
  DeathSpawn,
  DeathAreaEffect,
  SecondSummon,
  DeathProjectile,
  DeathProjectileRelease,
  DeployAreaEffect,
  SpawnAreaEffect,
  IdleArea,
  SpellSummon,
  ProjectileArea,
  LifeState,
  Morph,
  Attach,
  GuardUnit,
  LaneSwitchBomb,
  SoulUnit,
  SummonMember,    // u8 member index
  VariantForm,     // u8 option index
  BuffDeathSpawn,  // u16 buff id
  Transform,
  Scheduled,  // u8 entry index
  DeploySpawnArea,
  DeploySpawn,  // u8 entry index
};

// The role in which a row names another card-table object. Written UnitUse::Spell for a plain
// use and UnitUse::SummonMember(i) for one with a payload; the payload is 0 for the plain ones.
struct UnitUse {
  UnitUseTag tag = UnitUseTag::Spell;
  std::uint16_t payload = 0;

  static const UnitUse Spell, Spawner, DeathSpawn, DeathAreaEffect, SecondSummon, DeathProjectile,
      DeathProjectileRelease, DeployAreaEffect, SpawnAreaEffect, IdleArea, SpellSummon,
      ProjectileArea, LifeState, Morph, Attach, GuardUnit, LaneSwitchBomb, SoulUnit, Transform,
      DeploySpawnArea;
  static constexpr UnitUse SummonMember(std::uint8_t i) { return {UnitUseTag::SummonMember, i}; }
  static constexpr UnitUse VariantForm(std::uint8_t i) { return {UnitUseTag::VariantForm, i}; }
  static constexpr UnitUse BuffDeathSpawn(std::uint16_t b) {
    return {UnitUseTag::BuffDeathSpawn, b};
  }
  static constexpr UnitUse Scheduled(std::uint8_t i) { return {UnitUseTag::Scheduled, i}; }
  static constexpr UnitUse DeploySpawn(std::uint8_t i) { return {UnitUseTag::DeploySpawn, i}; }

  bool operator==(const UnitUse&) const = default;
};

inline constexpr UnitUse UnitUse::Spell{UnitUseTag::Spell, 0};
inline constexpr UnitUse UnitUse::Spawner{UnitUseTag::Spawner, 0};
inline constexpr UnitUse UnitUse::DeathSpawn{UnitUseTag::DeathSpawn, 0};
inline constexpr UnitUse UnitUse::DeathAreaEffect{UnitUseTag::DeathAreaEffect, 0};
inline constexpr UnitUse UnitUse::SecondSummon{UnitUseTag::SecondSummon, 0};
inline constexpr UnitUse UnitUse::DeathProjectile{UnitUseTag::DeathProjectile, 0};
inline constexpr UnitUse UnitUse::DeathProjectileRelease{UnitUseTag::DeathProjectileRelease, 0};
inline constexpr UnitUse UnitUse::DeployAreaEffect{UnitUseTag::DeployAreaEffect, 0};
inline constexpr UnitUse UnitUse::SpawnAreaEffect{UnitUseTag::SpawnAreaEffect, 0};
inline constexpr UnitUse UnitUse::IdleArea{UnitUseTag::IdleArea, 0};
inline constexpr UnitUse UnitUse::SpellSummon{UnitUseTag::SpellSummon, 0};
inline constexpr UnitUse UnitUse::ProjectileArea{UnitUseTag::ProjectileArea, 0};
inline constexpr UnitUse UnitUse::LifeState{UnitUseTag::LifeState, 0};
inline constexpr UnitUse UnitUse::Morph{UnitUseTag::Morph, 0};
inline constexpr UnitUse UnitUse::Attach{UnitUseTag::Attach, 0};
inline constexpr UnitUse UnitUse::GuardUnit{UnitUseTag::GuardUnit, 0};
inline constexpr UnitUse UnitUse::LaneSwitchBomb{UnitUseTag::LaneSwitchBomb, 0};
inline constexpr UnitUse UnitUse::SoulUnit{UnitUseTag::SoulUnit, 0};
inline constexpr UnitUse UnitUse::Transform{UnitUseTag::Transform, 0};
inline constexpr UnitUse UnitUse::DeploySpawnArea{UnitUseTag::DeploySpawnArea, 0};

enum class UnitRefTag : std::uint8_t {
  SpellSpawn,
  Spawner,
  DeathSpawn,
  SecondSummon,
  DeathProjectileSpawn,
  SpellSummon,
  LifeState,
  Morph,
  Attach,
  SummonMember,  // u8 member index
  VariantForm,   // u8 option index
  BuffDeathSpawn,
  Transform,
  Scheduled,  // u8 entry index
  Ability,
  EvoForm,      // u8, 0 or 1
  DeploySpawn,  // u8 entry index
};

// The kind of one unit that a row puts down, written like UnitUse.
struct UnitRefKind {
  UnitRefTag tag = UnitRefTag::SpellSpawn;
  std::uint8_t payload = 0;

  static const UnitRefKind SpellSpawn, Spawner, DeathSpawn, SecondSummon, DeathProjectileSpawn,
      SpellSummon, LifeState, Morph, Attach, BuffDeathSpawn, Transform, Ability;
  static constexpr UnitRefKind SummonMember(std::uint8_t i) {
    return {UnitRefTag::SummonMember, i};
  }
  static constexpr UnitRefKind VariantForm(std::uint8_t i) { return {UnitRefTag::VariantForm, i}; }
  static constexpr UnitRefKind Scheduled(std::uint8_t i) { return {UnitRefTag::Scheduled, i}; }
  static constexpr UnitRefKind EvoForm(std::uint8_t i) { return {UnitRefTag::EvoForm, i}; }
  static constexpr UnitRefKind DeploySpawn(std::uint8_t i) { return {UnitRefTag::DeploySpawn, i}; }

  bool operator==(const UnitRefKind&) const = default;
};

inline constexpr UnitRefKind UnitRefKind::SpellSpawn{UnitRefTag::SpellSpawn, 0};
inline constexpr UnitRefKind UnitRefKind::Spawner{UnitRefTag::Spawner, 0};
inline constexpr UnitRefKind UnitRefKind::DeathSpawn{UnitRefTag::DeathSpawn, 0};
inline constexpr UnitRefKind UnitRefKind::SecondSummon{UnitRefTag::SecondSummon, 0};
inline constexpr UnitRefKind UnitRefKind::DeathProjectileSpawn{UnitRefTag::DeathProjectileSpawn, 0};
inline constexpr UnitRefKind UnitRefKind::SpellSummon{UnitRefTag::SpellSummon, 0};
inline constexpr UnitRefKind UnitRefKind::LifeState{UnitRefTag::LifeState, 0};
inline constexpr UnitRefKind UnitRefKind::Morph{UnitRefTag::Morph, 0};
inline constexpr UnitRefKind UnitRefKind::Attach{UnitRefTag::Attach, 0};
inline constexpr UnitRefKind UnitRefKind::BuffDeathSpawn{UnitRefTag::BuffDeathSpawn, 0};
inline constexpr UnitRefKind UnitRefKind::Transform{UnitRefTag::Transform, 0};
inline constexpr UnitRefKind UnitRefKind::Ability{UnitRefTag::Ability, 0};

// One unit a row puts down.
struct UnitRef {
  UnitRefKind kind;
  std::uint16_t unit = NO_ROW;
  std::optional<std::int32_t> level_index;
  bool operator==(const UnitRef&) const = default;
};

using NamedReason = std::pair<std::string, std::string>;

struct CardDb;
struct SealedFacts;

// What a catalogue holds once it is final and shared (see `seal`): a hashed name index, its
// card-data fingerprint and the card-value overlays made from it. A copy or a move, which may yet
// be changed, starts without, and every two compare equal: these are facts about the rows, not
// rows.
class Sealed {
 public:
  Sealed() noexcept;
  Sealed(const Sealed&) noexcept;
  Sealed& operator=(const Sealed&) noexcept;
  ~Sealed();
  bool operator==(const Sealed&) const { return true; }

  std::unique_ptr<SealedFacts> facts;
};

// Which card table a catalogue was loaded from.
enum class TableSource : std::uint8_t { File, Embedded, Fallback };

struct CardDb {
  // Out of line: compiled into every source that holds one, these special members (and those
  // of all the members) cost more than the rest of such a source.
  CardDb();
  CardDb(const CardDb&);
  CardDb(CardDb&&) noexcept;
  CardDb& operator=(const CardDb&);
  CardDb& operator=(CardDb&&) noexcept;
  ~CardDb();

  // The catalogue holds at most this many rows: 0xFFFF is reserved for "unresolved".
  static constexpr std::size_t MAX_ROWS = 0xFFFF;

  std::vector<CardDef> rows;
  std::vector<BuffDef> buffs;
  std::vector<std::string> buff_names;  // per buff row, the interned names joined with "|"
  std::vector<NamedReason> skipped_cards;
  std::vector<RarityRow> rarities;
  std::string version;
  std::vector<std::tuple<std::uint16_t, std::uint16_t, std::uint16_t>> evolution_links;
  std::vector<NamedReason> skipped_evolutions;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> hero_form_links;  // (base card, hero form)
  std::vector<NamedReason> skipped_hero_forms;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> evolution_pairs;
  CardGlobals globals;
  // Byte order, shorter first on a common prefix; looked up by a view, with no copy of the name.
  std::map<std::string, std::uint16_t, std::less<>> names;
  std::uint16_t first_unit_row = 0xFFFF;   // rows below it are the card and tower rows
  std::uint16_t hero_forms_from = 0xFFFF;  // every row at or above it is a hero form
  bool fallback_towers = false;
  TableSource source = TableSource::Embedded;
  Sealed sealed;

  // The FNV-1a 64 of fingerprint_text: worked out once for a sealed catalogue, the first time it
  // is asked, and at every call for one that is not.
  std::uint64_t fingerprint() const;
  // The overlay a sealed catalogue keeps under `key` (the text of the card values it was made
  // with): the last few made, and any other a battle still holds; none when there is none, or
  // the catalogue is not sealed.
  std::shared_ptr<const CardDb> overlay(std::string_view key) const;
  // Keeps `made` under `key` for the next ask; a catalogue that is not sealed keeps nothing.
  void keep_overlay(std::string key, const std::shared_ptr<const CardDb>& made) const;

  // Appends a row under its name (and a second name, unless that one is already taken).
  Result<std::uint16_t> push(CardDef row, std::optional<std::string> second_name = std::nullopt);
  std::optional<std::uint16_t> index(std::string_view name) const;
  // The whole catalogue from the compiled-in card table.
  static Result<CardDb> from_json_str();

  // Whether the row is one that cards put down rather than a card or a tower of the table.
  bool unit_row(std::uint16_t r) const { return r >= first_unit_row; }
  // The siege ability of the first hero form, in catalogue order, that puts this unit row down.
  const SiegeDef* siege_of(std::uint16_t unit) const;
  // The row; an out-of-range number is an internal fault.
  // Inline: every phase reads rows for every unit every tick.
  const CardDef& row(std::uint16_t r) const {
    require(r < rows.size(), "catalogue row out of range");
    return rows[r];
  }
  CardDef& row_mut(std::uint16_t r);

  // Every unit the row puts down, in a fixed order.
  std::vector<UnitRef> unit_refs(std::uint16_t r) const;
  // Removes every block that puts a unit down, and the row's area and projectile objects.
  void clear_unit_refs(std::uint16_t r);

  // The first rarity whose name is the row's rarity, or none.
  const RarityRow* rarity_of(const CardDef& row) const;

  // Level scaling; multipliers are whole percents, 100 at the row's base level.
  Result<std::int32_t> level_multiplier(std::uint16_t r, std::int32_t level) const;
  Result<std::int32_t> unit_level(std::uint16_t source, std::uint16_t unit,
                                  std::optional<std::int32_t> level_index,
                                  std::int32_t level) const;
  Result<std::int32_t> spawn_level(std::uint16_t r, std::int32_t level) const;
  Result<std::int32_t> summon_level(std::uint16_t r, std::int32_t level) const;
  Status check_levels(std::uint16_t r, std::int32_t level) const;
  Status check_levels_at(std::uint16_t r, std::int32_t level,
                         std::vector<std::pair<std::uint16_t, std::int32_t>>& visited) const;

  bool operator==(const CardDb&) const = default;
};

// How battles hold a finished catalogue: shared and read-only.
using SharedCardDb = std::shared_ptr<const CardDb>;

// The finished catalogue, shared and sealed: the one way a catalogue gets its sealed facts.
SharedCardDb seal(CardDb db);

// Whether a unit row can be simulated as an attached rider; leaves_other is the loader's
// judgement that the unit leaves something of its own on the board.
Status rider_shape(const CardDef& unit, bool leaves_other, std::string_view name);

// The card-data text: the debug text of (card rows, buff rows, card globals).
std::string fingerprint_text(const CardDb& db);

void debug_text(debug::DebugText& t, const CardGlobals& v);
void debug_text(debug::DebugText& t, const UnitUse& v);
void debug_text(debug::DebugText& t, const UnitRefKind& v);

}  // namespace skirmosim::card

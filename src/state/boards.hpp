/*
 * Plain value records for units and areas with a card mechanic in progress, and four boards that
 * group many of them as flat vectors. Records name units by EntityId instead of by pointer, so a
 * record neither owns a unit nor keeps it alive. An empty optional stands for something not set,
 * which keeps it apart from tick 0 or a real id. Equality is defaulted from the boards down to the
 * nested hits, so two boards match only when the same records stand in the same order.
 */
#pragma once
// The run records of the card mechanics and the boards that hold them (the actions scheduled for
// a later tick are in scheduled.hpp). Only the records live here: each mechanic creates, steps and
// drops its own.
// Member orders are stored contracts (snapshots and the state hash walk them in order).

#include <cstdint>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "state/scheduled.hpp"

namespace skirmosim::state {

// The numbers follow the written order, Seek 0 up to Poise 4. Inserting a phase in the middle
// renumbers the later ones wherever the number itself is stored.
enum class ChainPhase : std::uint8_t { Seek, Aim, Dash, Landed, Poise };
// Soldier is 0 and is also what a fresh ArmyMember starts as.
enum class ArmyRole : std::uint8_t { Soldier, General, Spectral };

// A fresh record has every flag off and both counters at 0. The structs here are aggregates, so a
// member added in the middle also shifts any positional brace initialiser.
struct HeroUnit {
  EntityId id;
  bool spent = false;
  bool casting = false;
  std::uint32_t recharge_at = 0;
  // Eight bits wide: counting past 255 would wrap to 0.
  std::uint8_t uses = 0;
  bool superseded = false;
  friend bool operator==(const HeroUnit&, const HeroUnit&) = default;
};

struct ChainRun {
  EntityId id;
  ChainPhase phase = ChainPhase::Seek;
  std::uint32_t mark = 0;
  std::optional<EntityId> target;
  // Compared in order: two runs that hold the same units in a different sequence are not equal.
  std::vector<EntityId> hit;
  std::int32_t left = 0;
  std::optional<Vec2> aim;
  friend bool operator==(const ChainRun&, const ChainRun&) = default;
};

// Team, card and level are stored next to the hero's id, so they can be read without looking the
// hero up.
struct ThrowRun {
  EntityId hero;
  Team team = Team::Blue;
  std::uint16_t card = 0;
  std::int32_t level = 0;
  std::uint32_t seek_at = 0;
  std::optional<EntityId> target;
  std::uint32_t appear_at = 0;
  bool flying = false;
  Vec2 pos;
  Vec2 aim;
  Vec2 frac;
  std::uint32_t moves = 0;
  friend bool operator==(const ThrowRun&, const ThrowRun&) = default;
};

struct SpinRun {
  EntityId id;
  std::uint32_t fired = 0;
  bool pending = false;
  // Empty and 0 are different states here, because 0 is a valid unsigned value. Test has_value()
  // and not the number.
  std::optional<std::uint32_t> began;
  bool chaining = false;
  std::optional<EntityId> target;
  std::vector<EntityId> reached;
  std::int32_t left = 0;
  std::uint32_t blows = 0;
  friend bool operator==(const SpinRun&, const SpinRun&) = default;
};

struct LiftRun {
  EntityId id;
  std::uint32_t fired = 0;
  std::uint16_t ground = 0;
  friend bool operator==(const LiftRun&, const LiftRun&) = default;
};

struct QuestRun {
  EntityId id;
  std::uint32_t born = 0;
  // Signed, so taking off more than is there gives a negative number, where the unsigned born
  // above would wrap to a huge one.
  std::int32_t filled_ms = 0;
  std::int32_t stack = 0;
  std::int32_t resets = 0;
  bool stopped = false;
  friend bool operator==(const QuestRun&, const QuestRun&) = default;
};

struct FallRun {
  EntityId id;
  std::uint16_t card = 0;
  // Empty until a landing time is set; a stored 0 would be a time like any other.
  std::optional<std::uint32_t> land_at;
  friend bool operator==(const FallRun&, const FallRun&) = default;
};

// The area's side of a taunt. The victims' side is a separate Taunted record with its own end, and
// no member ties the two together, so erasing one leaves the other in place.
struct TauntRun {
  EntityId by;
  std::uint32_t made = 0;
  std::vector<EntityId> taken;
  friend bool operator==(const TauntRun&, const TauntRun&) = default;
};

struct Taunted {
  EntityId victim;
  EntityId by;
  std::uint32_t until = 0;
  friend bool operator==(const Taunted&, const Taunted&) = default;
};

struct SlapRun {
  EntityId id;
  // A bare number, unlike ChainRun's phase: the type does not limit it to known phases.
  std::uint8_t phase = 0;
  std::optional<EntityId> target;
  std::uint32_t mark = 0;
  std::int32_t dir = 0;
  std::vector<EntityId> tried;
  friend bool operator==(const SlapRun&, const SlapRun&) = default;
};

struct RamState {
  EntityId id;
  std::optional<std::uint32_t> armed_at;
  std::vector<EntityId> struck;
  bool recoil = false;
  friend bool operator==(const RamState&, const RamState&) = default;
};

struct WindState {
  EntityId id;
  Team team = Team::Blue;
  std::uint16_t card = 0;
  Vec2 at;
  std::int32_t life_ms = 0;
  std::int32_t next_ms = 0;
  // Absent is not the same as 0 ms, so code that counts this down has to check that it is present
  // first.
  std::optional<std::int32_t> stay_ms;
  friend bool operator==(const WindState&, const WindState&) = default;
};

struct UppercutRun {
  EntityId id;
  std::uint32_t mark = 0;
  std::int32_t push = 0;
  std::uint32_t root_from = 0;
  // Starts equal to root_from, so a fresh record describes a span of no length.
  std::uint32_t root_until = 0;
  std::optional<Vec2> pin;
  friend bool operator==(const UppercutRun&, const UppercutRun&) = default;
};

struct CageRun {
  EntityId cage;
  // Optional, so a cage can have its record while it holds nobody.
  std::optional<EntityId> captive;
  std::uint32_t grab = 0;
  std::int32_t d0 = 0;
  Vec2 from;
  std::uint32_t free_at = 0;
  friend bool operator==(const CageRun&, const CageRun&) = default;
};

struct NetRun {
  EntityId id;
  std::uint32_t ready_at = 0;
  std::optional<EntityId> target;
  std::uint32_t since = 0;
  std::optional<std::uint32_t> throw_at;
  friend bool operator==(const NetRun&, const NetRun&) = default;
};

// Lives by value inside its PoisonRun. Each hit carries its own position, damage and victims, so
// several can be pending at once without sharing data.
struct PoisonHit {
  std::uint32_t pick_at = 0;
  std::uint32_t due = 0;
  std::int32_t damage = 0;
  Vec2 pos;
  std::vector<EntityId> victims;
  friend bool operator==(const PoisonHit&, const PoisonHit&) = default;
};

struct PoisonRun {
  EntityId target;
  Team team = Team::Blue;
  std::uint16_t card = 0;
  std::int32_t level = 0;
  std::uint32_t stacks = 0;
  std::uint32_t next_spawn = 0;
  std::optional<std::uint32_t> until;
  // Owned by the run: erasing the run also discards the hits still waiting in it.
  std::vector<PoisonHit> hits;
  friend bool operator==(const PoisonRun&, const PoisonRun&) = default;
};

struct FurnaceRun {
  EntityId id;
  Team team = Team::Blue;
  std::uint16_t card = 0;
  std::int32_t level = 0;
  std::uint32_t seq = 0;
  Vec2 at;
  bool attacking = false;
  std::uint32_t moving = 0;
  bool quick = false;
  std::uint32_t next = 0;
  bool first = false;
  bool right = false;
  std::uint32_t hold_until = 0;
  // Launches and landings are two independent lists. Nothing pairs entry n of one with entry n of
  // the other, and both vanish with the run.
  std::vector<std::pair<std::uint32_t, bool>> launches;
  std::vector<std::pair<std::uint32_t, Vec2>> landings;
  friend bool operator==(const FurnaceRun&, const FurnaceRun&) = default;
};

struct DrillRun {
  EntityId id;
  std::uint8_t next = 0;
  std::uint32_t under_at = 0;
  std::uint32_t wave_at = 0;
  std::uint8_t wave = 0;
  friend bool operator==(const DrillRun&, const DrillRun&) = default;
};

struct ArmyMember {
  EntityId id;
  // The rows with an equal number form one group; a group has no record of its own, so finding its
  // members means scanning the armies list.
  std::uint32_t group = 0;
  ArmyRole role = ArmyRole::Soldier;
  friend bool operator==(const ArmyMember&, const ArmyMember&) = default;
};

struct RingRun {
  EntityId id;
  Team team = Team::Blue;
  std::uint16_t card = 0;
  std::int32_t level = 0;
  Vec2 at;
  std::uint32_t made = 0;
  std::vector<EntityId> taken;
  friend bool operator==(const RingRun&, const RingRun&) = default;
};

struct RageGhostRun {
  Team team = Team::Blue;
  std::uint16_t card = 0;
  std::int32_t level = 0;
  Vec2 pos;
  std::uint32_t made = 0;
  // The record has no id of its own and this one may be empty, so it cannot be relied on as a key.
  std::optional<EntityId> ghost;
  std::uint32_t last_in = 0;
  friend bool operator==(const RageGhostRun&, const RageGhostRun&) = default;
};

struct WarpRun {
  EntityId id;
  EntityId target;
  std::uint32_t made = 0;
  std::int32_t step = 0;
  std::uint32_t moves = 0;
  bool arrived = false;
  friend bool operator==(const WarpRun&, const WarpRun&) = default;
};

struct StrikeRun {
  EntityId id;
  std::uint32_t until = 0;
  std::optional<std::uint32_t> crown_from;
  friend bool operator==(const StrikeRun&, const StrikeRun&) = default;
};

struct MagicRun {
  EntityId id;
  Team team = Team::Blue;
  std::uint16_t card = 0;
  std::uint32_t made = 0;
  friend bool operator==(const MagicRun&, const MagicRun&) = default;
};

struct SiegeRun {
  EntityId id;
  std::uint16_t form = 0;
  std::uint32_t made = 0;
  friend bool operator==(const SiegeRun&, const SiegeRun&) = default;
};

struct RerollRun {
  EntityId id;
  std::uint16_t card = 0;
  std::int32_t level = 0;
  std::uint32_t made = 0;
  std::optional<Vec2> start;
  friend bool operator==(const RerollRun&, const RerollRun&) = default;
};

struct TetherRun {
  EntityId doctor;
  EntityId monster;
  std::uint16_t card = 0;
  std::int32_t level = 0;
  std::uint32_t first = 0;
  friend bool operator==(const TetherRun&, const TetherRun&) = default;
};

struct RampRun {
  EntityId id;
  std::uint8_t count = 0;
  // Signed milliseconds. WarpBoard's ramps_walked decides which units have this drained.
  std::int32_t grace_ms = 0;
  Vec2 at;
  friend bool operator==(const RampRun&, const RampRun&) = default;
};

struct GuardRun {
  Team team = Team::Blue;
  std::uint16_t card = 0;
  std::int32_t level = 0;
  std::uint32_t made = 0;
  Vec2 from;
  // Empty while the record exists without a guard unit, which is why team, card and level are kept
  // here too.
  std::optional<EntityId> guard;
  std::uint32_t born = 0;
  std::optional<std::uint32_t> arrived;
  std::vector<EntityId> hit;
  friend bool operator==(const GuardRun&, const GuardRun&) = default;
};

struct FlagRun {
  EntityId id;
  std::uint16_t form = 0;
  std::uint32_t made = 0;
  std::optional<std::uint32_t> trigger;
  friend bool operator==(const FlagRun&, const FlagRun&) = default;
};

struct DismountRun {
  EntityId id;
  Team team = Team::Blue;
  std::uint16_t card = 0;
  std::uint32_t made = 0;
  Vec2 at;
  std::optional<EntityId> mount;
  // Three states: empty, false and true. A plain `if (mount_due)` only asks whether a value is
  // present, so it passes for a stored false as well.
  std::optional<bool> mount_due;
  friend bool operator==(const DismountRun&, const DismountRun&) = default;
};

struct TombRun {
  Team team = Team::Blue;
  std::uint16_t form = 0;
  EntityId tomb;
  EntityId monster;
  std::uint32_t made = 0;
  std::optional<std::uint32_t> pressed;
  // Independent of pressed above: either time can be set while the other is still empty.
  std::optional<std::uint32_t> tomb_gone;
  bool reset = false;
  friend bool operator==(const TombRun&, const TombRun&) = default;
};

struct LaneRun {
  EntityId id;
  std::uint32_t made = 0;
  friend bool operator==(const LaneRun&, const LaneRun&) = default;
};

struct SoulKing {
  EntityId id;
  std::int32_t souls = 0;
  friend bool operator==(const SoulKing&, const SoulKing&) = default;
};

struct SoulRun {
  EntityId id;
  Team team = Team::Blue;
  std::uint16_t card = 0;
  std::int32_t level = 0;
  std::uint32_t made = 0;
  Vec2 at;
  std::int32_t count = 0;
  std::int32_t done = 0;
  // One byte per entry, in a sequence that counts for equality.
  std::vector<std::uint8_t> order;
  friend bool operator==(const SoulRun&, const SoulRun&) = default;
};
using UnitTick = std::pair<EntityId, std::uint32_t>;

// Many lists share the UnitTick pair, but its second number is not a tick everywhere: in members
// it is a group number. A list added here also has to be covered by is_empty, which is not
// defaulted the way equality is.
struct EvoBoard {
  std::vector<UnitTick> members;                              // (duplicating unit, group)
  std::vector<std::pair<std::uint32_t, std::uint32_t>> hits;  // (group, fired attacks)
  // Despite its name this is not the next number but the last one used, so 0 has to keep meaning
  // that none was given out. It outlives the groups: a board whose lists have all drained still
  // differs from a fresh one.
  std::uint32_t next_group = 0;                               // the last group number given out
  std::vector<std::tuple<EntityId, std::uint8_t, std::optional<EntityId>>> snipers;
  std::vector<std::pair<EntityId, std::int32_t>> spears;
  std::vector<RamState> rams;
  std::vector<UnitTick> rages;
  std::vector<UnitTick> stages;
  std::vector<WindState> winds;
  std::vector<EntityId> attack_areas;
  std::vector<std::pair<EntityId, std::uint8_t>> uppercut_counts;
  std::vector<UppercutRun> uppercuts;
  std::vector<UnitTick> souls;
  std::vector<UnitTick> witch_waves;
  std::vector<CageRun> cages;
  std::vector<UnitTick> freed;
  std::vector<UnitTick> spawn_gates;
  std::vector<UnitTick> volleys;
  std::vector<NetRun> nets;
  std::vector<PoisonRun> poisons;
  std::vector<FurnaceRun> furnaces;
  std::vector<DrillRun> drills;
  std::vector<ArmyMember> armies;
  std::vector<EntityId> barrel_drops;
  std::vector<EntityId> first_hits;
  std::vector<RingRun> rings;
  std::vector<RageGhostRun> rage_ghosts;
  // Both halves have the same type, so the compiler does not notice if they are swapped.
  std::vector<std::pair<EntityId, EntityId>> snipe_last;

  // Every list is empty and no group number was given out.
  bool is_empty() const;
  friend bool operator==(const EvoBoard&, const EvoBoard&) = default;
};

// Has no is_empty of its own; comparing with a default-constructed board answers the same
// question, ramps_walked and flag_plays included.
struct WarpBoard {
  std::vector<WarpRun> runs;
  std::vector<StrikeRun> strikes;
  std::vector<MagicRun> magic;
  std::vector<SiegeRun> sieges;
  std::vector<RerollRun> rerolls;
  std::vector<TetherRun> tethers;
  std::vector<RampRun> ramps;
  std::vector<GuardRun> guards;
  std::vector<FlagRun> flags;
  // (side, hero-form row, tick of the side's latest play counted for that form)
  std::vector<std::tuple<Team, std::uint16_t, std::uint32_t>> flag_plays;
  std::vector<DismountRun> dismounts;
  std::vector<TombRun> tombs;
  std::vector<LaneRun> lanes;
  std::vector<SoulKing> souls;
  std::vector<SoulRun> soul_runs;
  // The ramping units whose own walk stepped in the last Move phase, in ramp list order: the grace
  // that drains only on a unit's own walk reads them in the next Status phase.
  std::vector<EntityId> ramps_walked;
  friend bool operator==(const WarpBoard&, const WarpBoard&) = default;
};

// Areas and their victims are stepped as two lists, so a victim's entry can outlast the area that
// made it.
struct TauntBoard {
  std::vector<TauntRun> areas;
  std::vector<Taunted> taunted;
  friend bool operator==(const TauntBoard&, const TauntBoard&) = default;
};

struct SlapBoard {
  std::vector<SlapRun> runs;
  friend bool operator==(const SlapBoard&, const SlapBoard&) = default;
};

}  // namespace skirmosim::state

#pragma once
// One entity slot as the host sees it: the column values, the status bits, the charge meter, the
// running ability's ticks and the live mount. A view borrows from the state that made it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "state/battle_state.hpp"

namespace skirmosim::state {

// Status bits of an entity row, and their names in the host's STATUS_BITS: bit k is entry k.
enum StatusBit : std::uint32_t {
  STATUS_UNDERGROUND = 1u << 0,
  STATUS_INVISIBLE = 1u << 1,
  STATUS_HIDDEN = 1u << 2,
  STATUS_EVOLVED = 1u << 3,
  STATUS_HERO = 1u << 4,
  STATUS_CLONE = 1u << 5,
  STATUS_ABILITY_WINDUP = 1u << 6,
  STATUS_ABILITY_ACTIVE = 1u << 7,
  STATUS_CHARGED = 1u << 8,
  STATUS_GROUNDED = 1u << 9,
};
inline constexpr std::array<std::pair<StatusBit, std::string_view>, 10> STATUS_BITS = {{
    {STATUS_UNDERGROUND, "underground"},
    {STATUS_INVISIBLE, "invisible"},
    {STATUS_HIDDEN, "hidden"},
    {STATUS_EVOLVED, "evolved"},
    {STATUS_HERO, "hero"},
    {STATUS_CLONE, "clone"},
    {STATUS_ABILITY_WINDUP, "ability_windup"},
    {STATUS_ABILITY_ACTIVE, "ability_active"},
    {STATUS_CHARGED, "charged"},
    {STATUS_GROUNDED, "grounded"},
}};
static_assert(
    [] {
      for (std::size_t k = 0; k < STATUS_BITS.size(); ++k)
        if (STATUS_BITS[k].first != 1u << k) return false;
      return true;
    }(),
    "bit k of the status flags is entry k of STATUS_BITS");

struct EntityView {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  Team team = Team::Blue;
  EntityKind kind = EntityKind::Troop;
  std::uint16_t card = 0;
  std::uint16_t display_card = 0;
  std::string_view name;
  std::uint32_t team_seq = 0;
  std::int32_t level = 0;
  Vec2 pos, facing, seg_dir;
  std::span<const Vec2> route;
  std::int32_t speed = 0;
  std::int32_t hp = 0, max_hp = 0, shield = 0, radius = 0;
  bool flying = false;
  std::span<const BuffSlot> buffs;
  std::optional<EntityId> target;
  AttackPhase attack_phase = AttackPhase::Idle;
  std::int32_t deploy_ms = 0, stun_ms = 0;
  std::int32_t knock_ms = 0, push_speed = 0;
  bool push_active = false;
  std::int32_t avoid_offset = 0;
  std::optional<Vec2> tunnel_dest;
  HideState hide = HideState::Up;
  std::int32_t hide_ms = 0;
  bool hidden = false;
  std::int32_t spawn_ms = 0, spawn_wave_left = 0;
  std::int32_t charge_progress = 0;
  bool charged = false;
  std::int32_t charge = 0;  // thousandths
  std::optional<EnchantSlot> enchant;
  std::uint8_t enchant_state = 0;
  std::int32_t enchant_ms = 0, grounded_ms = 0;
  bool cloned = false;
  std::optional<EntityId> mount;
  std::uint32_t status_flags = 0;
  std::uint32_t ability_ticks = 0;

  // The protocol uid: 2 * team_seq + team.
  std::int64_t uid() const { return 2 * std::int64_t{team_seq} + (team == Team::Red ? 1 : 0); }
};

EntityView view(const BattleState& s, std::uint32_t slot);

// The parts of a view that take more than a column, for a writer that reads the columns itself:
// the status bits a slot owes to its catalogue row alone (evolved, hero), the running abilities
// that name a slot, those and the rest of a live slot's bits with its running ability's ticks,
// and its charge meter in thousandths.
std::uint32_t card_status_bits(const card::CardDb& db, std::uint16_t card);
// The card-only bits of every row, worked out in one walk of the catalogue's forms, for a reader
// of many rows.
class CardStatusBits {
 public:
  explicit CardStatusBits(const card::CardDb& db);
  std::uint32_t of(std::uint16_t card) const { return card < bits_.size() ? bits_[card] : 0; }

 private:
  std::vector<std::uint8_t> bits_;  // by row
};
static_assert(STATUS_EVOLVED <= 0xFF && STATUS_HERO <= 0xFF, "the card-only bits fit a byte");

// What the running abilities hold of one slot: a hero's cast windup, the first deflect and the
// first strike run that name it (the later of their ends in `ticks`), and any other run.
struct SlotRuns {
  bool windup = false, deflect = false, strike = false, other = false;
  std::uint32_t ticks = 0;
};
// The runs of every slot that some record names, found in one walk of the records: a frame asks
// for every live slot, and the records name few.
class RunTable {
 public:
  explicit RunTable(const BattleState& s);
  SlotRuns of(std::uint32_t slot) const;

 private:
  std::vector<std::pair<std::uint32_t, SlotRuns>> named_;
};

struct SlotStatus {
  std::uint32_t flags = 0;
  std::uint32_t ability_ticks = 0;
};
SlotStatus slot_status(const BattleState& s, std::uint32_t slot, std::uint32_t card_bits,
                       const SlotRuns& runs);
std::int32_t charge_meter(const BattleState& s, std::uint32_t slot);
// The uid of a referenced entity, or -1 when it is absent, dead or stale.
std::int64_t protocol_uid(const BattleState& s, const std::optional<EntityId>& id);

}  // namespace skirmosim::state

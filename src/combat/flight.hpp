#pragma once
// Projectile flight: every shot in flight one tick on, and the landing of those that arrive,
// with what they leave behind for the Projectile phase to make after its pass.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "combat/projectile.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"

namespace skirmosim::state {
struct BattleState;
}

namespace skirmosim::combat {

// Selectors of the evolution areas a landing asks for.
inline constexpr std::uint8_t SELECT_DART_POISON = 250;
inline constexpr std::uint8_t SELECT_FREEZE_VOLLEY = 251;
inline constexpr std::uint8_t SELECT_FIREWORKS_SMALL = 252;
inline constexpr std::uint8_t SELECT_FIREWORKS_BIG = 253;
// The area an evolved unit's fired attack leaves on it.
inline constexpr std::uint8_t SELECT_ATTACK_AREA = 255;

// One area to make after the pass.
struct AreaRelease {
  std::optional<EntityId> parent;
  std::int32_t level = 0;
  Vec2 pos;
  std::optional<std::uint8_t> selector;  // an evolution area of the card; none: its own area
  std::uint16_t card = 0;
  Team team = Team::Blue;
  friend bool operator==(const AreaRelease&, const AreaRelease&) = default;
};

// Units to put down after the pass.
struct UnitRelease {
  std::optional<std::int32_t> deploy_ms;
  std::int32_t level = 0;
  Vec2 pos;
  std::int32_t count = 0;
  std::uint16_t unit = 0;
  std::uint16_t card = 0;
  Team team = Team::Blue;
  friend bool operator==(const UnitRelease&, const UnitRelease&) = default;
};

// The follow-up shots of a pass. One owner at a time: a second borrow is an internal fault.
class HopList {
 public:
  class Borrow {
   public:
    explicit Borrow(HopList& l);
    ~Borrow() { list_->borrowed_ = false; }
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    std::vector<state::Projectile>& operator*() { return list_->shots_; }
    std::vector<state::Projectile>* operator->() { return &list_->shots_; }

   private:
    HopList* list_;
  };
  Borrow borrow() { return Borrow(*this); }
  // The shots made so far, taken out; the list is left empty.
  std::vector<state::Projectile> take();
  bool empty() const { return shots_.empty(); }

 private:
  std::vector<state::Projectile> shots_;
  bool borrowed_ = false;
};

// What every step of one pass sees besides the battle: the deflectors (unit, radius), the scratch
// list of spatial queries, and the lists the pass fills.
struct Flight {
  state::BattleState& bs;
  std::span<const std::pair<EntityId, std::int32_t>> deflectors;
  std::vector<std::uint32_t>& scratch;
  std::vector<AreaRelease>& areas;
  std::vector<UnitRelease>& units;
  HopList& hops;
};

// Steps every shot of the battle's projectile list once and removes those that end; the others
// keep their order.
void step_projectiles(Flight& f);
// One shot one tick; false when it lands or ends.
bool step_projectile(Flight& f, state::Projectile& shot);

// The shot's move toward its aim by the battle's projectile step law.
Vec2 move_shot(const state::BattleState& bs, state::Projectile& shot);

}  // namespace skirmosim::combat

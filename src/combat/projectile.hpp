#pragma once
// Shots in flight and the hits they collect for the Resolve phase. Only the records live here;
// firing, flight and landing belong to the combat code. Member orders are stored contracts.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "core/status.hpp"

namespace skirmosim::state {

// An enchantment on its way to a unit.
struct EnchantPayload {
  EntityId source;
  std::uint16_t card = 0;
  std::int32_t level = 0;
  friend bool operator==(const EnchantPayload&, const EnchantPayload&) = default;
};

// A piercing shot's line state.
struct Straight {
  Vec2 origin;
  std::int32_t reach = 0;
  std::int32_t push = 0;
  bool push_all = false;
  bool only_enemies = false;
  std::int32_t hold = 0;    // ticks before the first move
  std::int32_t period = 0;  // ticks of an out-and-back flight; 0 one way
  std::int32_t start = 0;
  std::int32_t t = 0;
  std::vector<EntityId> hit;  // ascending (index, generation)
  bool stop_on_hit = false;
  std::optional<EntityId> thrower;
  friend bool operator==(const Straight&, const Straight&) = default;
};

struct EvoHop {
  std::uint16_t n = 0;
  std::uint32_t shot = 0;
  friend bool operator==(const EvoHop&, const EvoHop&) = default;
};

struct ChainHop {
  std::uint8_t left = 0;
  std::int32_t radius = 0;
  std::vector<EntityId> hit;
  std::uint8_t wait = 0;
  std::optional<EvoHop> evo;
  friend bool operator==(const ChainHop&, const ChainHop&) = default;
};

struct BounceHop {
  std::uint8_t left = 0;
  std::int32_t range = 0;
  Vec2 from;
  std::vector<EntityId> hit;  // ascending (index, generation)
  friend bool operator==(const BounceHop&, const BounceHop&) = default;
};

struct SpearTrail {
  std::uint16_t card = 0;
  std::int32_t level = 0;
  std::uint16_t steps = 0;  // held at 65535
  std::uint16_t next = 0;   // held at 65535
  friend bool operator==(const SpearTrail&, const SpearTrail&) = default;
};

struct Carrier {
  Vec2 from;
  std::uint16_t card = 0;
  std::int32_t damage = 0;
  std::int32_t bonus = 0;
  std::int32_t bonus_crown = 0;
  friend bool operator==(const Carrier&, const Carrier&) = default;
};

struct Projectile {
  Team team = Team::Blue;
  Vec2 pos;
  EntityId target;
  Vec2 aim;
  std::int32_t speed = 0;
  std::int32_t damage = 0;
  std::int32_t crown_pct = 0;
  std::int32_t splash = 0;
  bool hits_air = false;
  bool hits_ground = false;
  Vec2 frac;  // Q16 carry
  bool fresh = false;
  std::optional<BuffApply> buff;
  std::int32_t pulse = 0;
  std::optional<std::uint16_t> firer_card;
  std::optional<EntityId> firer;
  bool deflected = false;
  std::optional<Straight> straight;
  std::optional<EntityId> hook;
  std::optional<Carrier> carrier;
  bool fixed = false;
  std::optional<std::pair<std::uint16_t, std::int32_t>> release;  // (card row, level)
  bool buff_first = false;
  std::int32_t src_level = 0;
  std::optional<EnchantPayload> enchant;
  std::int32_t bonus = 0;
  std::int32_t bonus_crown = 0;
  std::optional<SpearTrail> trail;
  std::optional<ChainHop> chain;
  std::optional<BounceHop> bounce;
  friend bool operator==(const Projectile&, const Projectile&) = default;
};

// One hit waiting for the Resolve phase.
struct Hit {
  EntityId target;
  std::int32_t amount = 0;
  bool ignores_hide = false;
  bool own = false;  // a unit's damage to itself
  friend bool operator==(const Hit&, const Hit&) = default;
};

struct DamageBuffer {
  std::vector<Hit> hits;  // in the order found during the tick
  friend bool operator==(const DamageBuffer&, const DamageBuffer&) = default;
};

}  // namespace skirmosim::state

/*
 * Turns hits into amounts and queued effects. The amount rules are pure integer arithmetic whose
 * rounding is picked by a law passed in, so a changed rounding step changes battle results. In an
 * area hit, splash fills two parallel lists, the hits and the struck slots; add_splash_bonus then
 * raises the amounts in the first, and apply_attack_buff can take the second to queue buffs.
 * push_from queues a knock once pushable agrees, and invisible_at answers from held buffs first
 * and the idle timer second. Units are read here and left unchanged.
 */
#include "combat/shared_rules.hpp"

#include <algorithm>
#include <climits>

#include "state/battle_state.hpp"

namespace skirmosim::combat {

using fixed::i128;

// The product is taken in 64 bits, and the rounding is an addend before one truncating division.
// 101 at 35 percent is 3535: the ceiling gives 3634 / 100 = 36, while floor and half up (3585)
// both give 35.
std::int32_t crown_share(std::int32_t amount, std::int32_t pct, CrownRounding rounding) {
  const std::int64_t x = std::int64_t{amount} * pct;
  std::int64_t add = 0;
  switch (rounding) {
    case CrownRounding::CeilKeptShare:
      add = 99;
      break;
    case CrownRounding::Floor:
      add = 0;
      break;
    case CrownRounding::RoundHalfUp:
      add = 50;
      break;
  }
  return fixed::narrow<std::int32_t>(fixed::add(x, add) / 100);
}

namespace {
// The row is zero-based; a caller holding a slot id must subtract one first.
std::int32_t buff_reduction(const card::CardDb& cards, std::uint16_t row) {
  require(row < cards.buffs.size(), "buff row outside the buff table");
  return cards.buffs[row].damage_reduction;
}
}  // namespace

std::int32_t damage_reduction_of(const Entities& ents, const card::CardDb& cards, IdleBuffLaw idle,
                                 DamageReductionLaw law, std::uint32_t tick, std::uint32_t slot) {
  if (law == DamageReductionLaw::NotRead) return 0;
  std::int32_t r = 0;
  bool any = false;
  for (const BuffSlot& s : ents.buffs_of(slot)) {
    // Id 0 marks an empty slot, so the stored id is the table row plus one.
    if (s.id == 0) continue;
    const std::int32_t v = buff_reduction(cards, static_cast<std::uint16_t>(s.id - 1));
    // The first buff replaces the starting 0 instead of being compared with it, so a lone negative
    // reduction survives: -20 stays -20.
    r = any ? std::max(r, v) : v;
    any = true;
  }
  const card::CardDef& row = cards.row(ents.card.at(slot));
  // The idle buff counts from the tick in idle_back on and once deployment has run out. It
  // competes by maximum and is not added: 20 held and 35 idle give 35.
  if (row.idle_buff && row.idle_buff->own && idle != IdleBuffLaw::NotRead &&
      tick >= ents.idle_back.at(slot) && ents.deploy_ms.at(slot) <= 0)
    r = std::max(r, buff_reduction(cards, *row.idle_buff->own));
  return r;
}

// Scales by the percent kept, then rounds by law. For 15 at 90 percent p is 150, which truncates
// to 1 and rounds up to 2. For 7 it is 70: truncation gives 0 without the floor and 1 with it.
std::int32_t reduce_hit(std::int32_t amount, std::int32_t pct, DamageReductionLaw law) {
  // A negative percent leaves the amount as it is, so it does not raise damage.
  if (pct <= 0 || amount <= 0) return amount;
  // Above 100 the kept share is pinned to 0, because 100 - pct would wrap once cast to unsigned.
  // The laws with a floor still land 1.
  const std::uint64_t k = pct > 100 ? 0 : static_cast<std::uint64_t>(100 - pct);
  const std::uint64_t p = k * static_cast<std::uint64_t>(amount);
  switch (law) {
    case DamageReductionLaw::NotRead:
      return amount;
    case DamageReductionLaw::TruncatedFloorOne:
      return static_cast<std::int32_t>(std::max<std::uint64_t>(p / 100, 1));
    case DamageReductionLaw::TruncatedNoFloor:
      return static_cast<std::int32_t>(p / 100);
    case DamageReductionLaw::CeilFloorOne:
      return static_cast<std::int32_t>(std::max<std::uint64_t>((p + 99) / 100, 1));
  }
  return amount;
}

namespace {
// Rounds down for Blue and up for Red, so that the two sides mirror each other: 20 becomes 1 for
// Blue and 2 for Red.
std::int32_t native(std::int32_t v, Team team) {
  return team == Team::Red ? -fixed::floor_div(-v, 18) : fixed::floor_div(v, 18);
}
}  // namespace

// Works in units of 18 subtiles from start to end, so the result is a multiple of 18 on both axes.
Vec2 fan_aim(Vec2 a, Vec2 t, std::int32_t distance, std::int64_t degrees, Team team) {
  const i128 ax = native(a.x, team), ay = native(a.y, team);
  i128 dx = native(t.x, team) - ax, dy = native(t.y, team) - ay;
  std::int64_t len = fixed::isqrt(static_cast<std::int64_t>(dx * dx + dy * dy));
  // With both points on one cell there is no bearing, so the shot goes straight ahead for its
  // team; a len of 1 also avoids dividing by zero.
  if (len == 0) {
    dx = 0;
    dy = team == Team::Red ? -1 : 1;
    len = 1;
  }
  // The cosine, taken as a sine a quarter turn on: (2 * degrees + 180) / 360 of pi is degrees +
  // 90. At 0 degrees that is half of pi, a full cosine.
  const i128 c =
      fixed::sin_pi_frac(fixed::add<std::int64_t>(fixed::mul<std::int64_t>(2, degrees), 180), 360);
  const i128 s = fixed::sin_pi_frac(degrees, 180);
  // The distance is truncated before the rotation: 100 becomes 5, not 5.55.
  const i128 k = distance / 18;
  const i128 den = i128{len} << 20;
  const i128 x = ax + k * (dx * c - dy * s) / den;
  const i128 y = ay + k * (dx * s + dy * c) / den;
  return {fixed::narrow<std::int32_t>(fixed::mul<i128>(x, 18)),
          fixed::narrow<std::int32_t>(fixed::mul<i128>(y, 18))};
}

void splash(const Entities& ents, const SpatialHash& spatial, Team team, Vec2 centre,
            std::int32_t radius, bool hits_air, bool hits_ground, std::int32_t damage,
            std::int32_t crown_pct, CrownRounding rounding, std::vector<Hit>& hits,
            std::vector<std::uint32_t>& struck) {
  // The query compares centres, so it is widened by the largest unit radius to find units that
  // touch the circle only with their edge. The sum is 64-bit and capped because the query takes 32
  // bits.
  const std::int64_t query = std::int64_t{radius} + spatial.max_radius;
  spatial.neighbours_within(ents.pos, centre.x, centre.y,
                            static_cast<std::int32_t>(std::min<std::int64_t>(query, INT32_MAX)),
                            struck);
  // Struck slots are compacted to the front of the vector being read. The write index cannot pass
  // the read position, and hits grows in the same order.
  std::size_t kept = 0;
  for (const std::uint32_t i : struck) {
    if (!ents.alive.at(i) || ents.team[i] == team || ents.hp[i] <= 0) continue;
    if (ents.in_air(i) ? !hits_air : !hits_ground) continue;
    const i128 reach = i128{radius} + ents.radius[i];
    // Touching counts: with radius 100 and a unit radius of 20, a centre 120 away is struck and
    // one 121 away is not.
    if (centre.dist2(ents.pos[i]) > reach * reach) continue;
    const std::int32_t amount =
        entity::is_crown_tower(ents.kind[i]) ? crown_share(damage, crown_pct, rounding) : damage;
    hits.push_back(Hit{ents.id_of(i), amount, false, false});
    struck[kept++] = i;
  }
  struck.resize(kept);
}

// The bonus goes on top of the amount already in the hit, so the crown share is not applied to it;
// crown towers take their own figure instead. kinds must be indexed by slot.
void add_splash_bonus(std::span<const EntityKind> kinds, bool primary_only, std::span<Hit> hits,
                      std::int32_t bonus, std::int32_t bonus_crown, EntityId target) {
  if ((bonus == 0 && bonus_crown == 0) || hits.empty()) return;
  for (Hit& h : hits) {
    if (primary_only && h.target != target) continue;
    const bool crown = entity::is_crown_tower(kinds[h.target.index]);
    h.amount = fixed::add(h.amount, crown ? bonus_crown : bonus);
  }
}

void apply_attack_buff(std::span<const std::uint32_t> generation, state::TargetBuffScope scope,
                       const std::optional<BuffApply>& buff, std::int32_t pulse, std::int32_t level,
                       bool before, EntityId target, std::span<const std::uint32_t> struck,
                       EffectBuffer& effects) {
  // Without a buff nothing is queued, whatever the scope.
  if (!buff) return;
  const auto queue = [&](EntityId id) {
    BuffHit b;
    b.target = id;
    b.buff = buff->buff;
    b.time_ms = buff->time_ms;
    b.pulse_amount = pulse;
    b.src_level = level;
    b.before_damage = before;
    effects.buffs.push_back(b);
  };
  if (scope == state::TargetBuffScope::PrimaryTargetOnly) {
    // The main target is queued even when it is not among the struck slots.
    queue(target);
    return;
  }
  // A slot number alone does not name a unit, so the id is rebuilt with the slot's current
  // generation.
  for (const std::uint32_t i : struck) queue(EntityId{i, generation[i]});
}

}  // namespace skirmosim::combat

namespace skirmosim::spell {

// The flag all overrides a card's immunity to pushes, but not the rules on kind, mount and
// deployment.
bool pushable(const state::BattleState& bs, std::uint32_t slot, bool all) {
  const Entities& e = bs.ents;
  if (e.kind.at(slot) != EntityKind::Troop || e.attached(slot)) return false;
  if (bs.row(e.card[slot]).ignore_pushback && !all) return false;
  return e.deploy_ms[slot] < 1 || bs.calib().knock_affects_deploying;
}

void push_from(const state::BattleState& bs, Team team, std::uint32_t slot, std::int32_t x,
               std::int32_t y, std::int32_t strength, bool all, bool now,
               state::EffectBuffer& effects) {
  if (!pushable(bs, slot, all)) return;
  const Entities& e = bs.ents;
  const EntityId id = e.id_of(slot);
  // Under this law the source point and strength are queued, scaled down by 18, with no direction
  // worked out here; the other path queues a finished displacement.
  if (bs.calib().knock_law == state::KnockLaw::Client16402) {
    effects.knocks.push_back(
        state::knock::Push{id, Vec2{x / 18, y / 18}, strength / 18, team, now});
    return;
  }
  const Vec2 d = e.pos[slot] - Vec2{x, y};
  const std::int64_t q = d.len2();
  Vec2 by;
  if (q > 0) {
    // The root of q * 65536 is the distance times 256, which keeps eight fractional bits; the 256
    // in the products cancels it. For an offset of (1, 1) len is 362, so strength 100 gives 25600
    // / 362 = 70 per axis, where a whole-number length of 1 would give 100.
    const fixed::i128 len =
        std::max<std::int64_t>(fixed::isqrt(fixed::mul<std::int64_t>(q, 65536)), 1);
    by = {fixed::narrow<std::int32_t>(fixed::i128{d.x} * strength * 256 / len),
          fixed::narrow<std::int32_t>(fixed::i128{d.y} * strength * 256 / len)};
  } else {
    // The unit stands exactly on the source, so a direction has to be chosen by law: forward for
    // the pushing team, or along x by the parity of team_seq, odd going negative.
    switch (bs.calib().knock_zero_vector) {
      case state::KnockZeroVector::CasterForward:
        by = {0, team == Team::Blue ? strength : fixed::neg(strength)};
        break;
      case state::KnockZeroVector::Client16402XByIdParity:
        by = {e.team_seq[slot] % 2 == 1 ? fixed::neg(strength) : strength, 0};
        break;
      case state::KnockZeroVector::NoPush:
        return;
    }
  }
  effects.knocks.push_back(state::knock::Displacement{id, by});
}

}  // namespace skirmosim::spell

namespace skirmosim::target {

// A held buff that hides the unit wins before the law is looked at, so it works even when idle
// invisibility is not read.
bool invisible_at(std::int32_t tick_ms, state::Invisibility law, const card::CardDb& cards,
                  const Entities& ents, std::uint32_t tick, std::uint32_t slot) {
  for (const BuffSlot& s : ents.buffs_of(slot)) {
    if (s.id == 0) continue;
    require(s.id - 1u < cards.buffs.size(), "buff row outside the buff table");
    if (cards.buffs[s.id - 1u].invisible) return true;
  }
  if (law == state::Invisibility::NotRead) return false;
  const auto& idle = cards.row(ents.card.at(slot)).invisible_when_idle;
  if (!idle) return false;
  const std::uint32_t r = ents.reveal_from.at(slot);
  // Zero stands for no reveal, so tick 0 cannot serve as a reveal tick.
  if (r == 0) return true;
  // Milliseconds become whole ticks, at least one, and the inner maximum prevents a division by
  // zero. An idle time of 1800 at 50 ms is 36 ticks; with r = 100 and the 5 extra ticks, end is
  // 141 and the unit is visible on ticks 100 to 140.
  const std::uint32_t window =
      static_cast<std::uint32_t>(std::max<std::int32_t>(*idle / std::max(tick_ms, 1), 1));
  const std::uint32_t end = fixed::add(fixed::add(r, window), INVIS_VISIBLE_AFTER_HIT_EXTRA);
  return tick < r || tick >= end;
}

}  // namespace skirmosim::target

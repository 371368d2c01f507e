/*
 * Works out what hits and heals do to entities' shields and hp, in integer arithmetic.
 * land_at_once takes the hits in order: lands_on_nothing screens each one, damage_reduction_of and
 * reduce_hit shrink it, and land_amount takes it from the shield or the hp. Later hits meet the
 * state left by earlier ones, so their order counts. Shield breaks, first hits and king tower hits
 * are only recorded in the LandingReport, for the caller to act on.
 */
#include "combat/damage.hpp"

#include <algorithm>
#include <limits>

#include "core/fixed.hpp"

namespace skirmosim::combat {

namespace {

bool listed(const std::vector<EntityId>& list, EntityId id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// A slot's id is one more than its row, so id 1 is buffs[0]. Callers must skip empty slots first,
// as both callers here do.
const BuffDef& buff_row(std::span<const BuffDef> buffs, const BuffSlot& s) {
  require(s.id <= buffs.size(), "a buff slot names no row of the buff table");
  return buffs[s.id - 1];
}

}  // namespace

// Rounds by adding a term before the division by 100. For 101 at 35 percent the product is 3535,
// which gives 36 with CeilKeptShare and 35 with Floor or RoundHalfUp.
std::int32_t crown_share(std::int32_t amount, std::int32_t pct, CrownRounding rounding) {
  std::int64_t r = 0;
  switch (rounding) {
    case CrownRounding::CeilKeptShare:
      r = 99;
      break;
    case CrownRounding::Floor:
      r = 0;
      break;
    case CrownRounding::RoundHalfUp:
      r = 50;
      break;
  }
  const std::int64_t x = fixed::mul<std::int64_t>(amount, pct);
  return fixed::narrow<std::int32_t>(fixed::add(x, r) / 100);
}

// The result is positive for damage and negative for healing. The laws differ in which division
// truncates first: with 35 damage per second, mult 150 and a 500 ms frequency, scaling first gives
// 52 and then 26, while taking the frequency first gives 17 and then 25.
std::int32_t pulse_amount(state::PulseAmount law, const BuffDef& row, std::int32_t mult) {
  const std::int32_t d = row.damage_per_second, h = row.heal_per_second, f = row.hit_frequency_ms;
  if ((d == 0 && h == 0) || f <= 0) return 0;
  if (law == state::PulseAmount::ScaledPerSecondTimesFrequency) {
    std::int64_t v = fixed::sub<std::int64_t>(d, h);
    if (v < 0) v = -v;
    v = fixed::mul<std::int64_t>(v, mult) / 100;
    const std::int64_t n = fixed::mul<std::int64_t>(v, f) / 1000;
    return fixed::narrow<std::int32_t>(d < h ? -n : n);
  }
  const std::int64_t t = fixed::mul<std::int64_t>(fixed::sub<std::int64_t>(d, h), f) / 1000;
  if (t == 0) return 0;
  const std::int64_t n = fixed::mul<std::int64_t>(t < 0 ? -t : t, mult) / 100;
  return fixed::narrow<std::int32_t>(t < 0 ? -n : n);
}

bool untouchable_now(const Entities& e, std::uint32_t slot, bool ignores_hide, Immunity imm,
                     std::uint32_t tick) {
  if (imm.underground && e.tunnel_dest.at(slot)) return true;
  if (imm.hidden && !ignores_hide && e.hide.at(slot) == HideState::Hidden) return true;
  // The end tick is exclusive: with a value of 40 the unit is immune at tick 39 and no longer at
  // 40. No Immunity flag switches this off.
  if (tick < e.dash_immune_until.at(slot)) return true;
  return imm.riders && e.attached(slot);
}

bool idle_on(const Entities& e, std::span<const card::CardDef> rows, IdleBuffLaw law,
             std::uint32_t tick, std::uint32_t slot) {
  if (law == IdleBuffLaw::NotRead) return false;
  const std::uint16_t card = e.card.at(slot);
  require(card < rows.size(), "a unit's card names no catalogue row");
  return rows[card].idle_buff && tick >= e.idle_back.at(slot) && e.deploy_ms.at(slot) <= 0;
}

std::int32_t damage_reduction_of(const Entities& e, const card::CardDb& cards, IdleBuffLaw idle,
                                 DamageReductionLaw law, std::uint32_t tick, std::uint32_t slot) {
  if (law == DamageReductionLaw::NotRead) return 0;
  std::int32_t r = 0;
  bool any = false;
  for (const BuffSlot& s : e.buffs_of(slot)) {
    if (s.empty()) continue;
    const std::int32_t v = buff_row(cards.buffs, s).damage_reduction;
    // The strongest reduction wins and they do not add up: 20 and 35 give 35. The first value is
    // taken as it is, so a lone negative one is not lifted to 0.
    r = any ? std::max(r, v) : v;
    any = true;
  }
  const auto& ib = cards.row(e.card.at(slot)).idle_buff;
  if (ib && ib->own && idle_on(e, cards.rows, idle, tick, slot)) {
    // An idle buff's id counts from 0, unlike a slot's id, so it indexes the table directly.
    require(*ib->own < cards.buffs.size(), "an idle buff names no row of the buff table");
    r = std::max(r, cards.buffs[*ib->own].damage_reduction);
  }
  return r;
}

std::int32_t reduce_hit(std::int32_t amount, std::int32_t pct, DamageReductionLaw law) {
  if (pct <= 0 || amount <= 0) return amount;
  // Capped because 100 - pct would wrap around as an unsigned number. Taking 35 percent off 101
  // makes p 6565, which lands 65 when truncated and 66 with CeilFloorOne; at 100 percent the laws
  // land 1, 0 and 1 in the order of the cases.
  const std::uint64_t k = pct > 100 ? 0 : static_cast<std::uint64_t>(100 - pct);
  const std::uint64_t p = k * static_cast<std::uint64_t>(amount);  // below 2^39
  std::uint64_t landed = 0;
  switch (law) {
    case DamageReductionLaw::NotRead:
      return amount;
    case DamageReductionLaw::TruncatedFloorOne:
      landed = std::max<std::uint64_t>(p / 100, 1);
      break;
    case DamageReductionLaw::TruncatedNoFloor:
      landed = p / 100;
      break;
    case DamageReductionLaw::CeilFloorOne:
      landed = std::max<std::uint64_t>((p + 99) / 100, 1);
      break;
  }
  return static_cast<std::int32_t>(landed);
}

// Must run after the hp is written, since it lifts hp of 0 or less back to 1 when a buff on the
// unit is unkillable.
void unkillable_floor(Entities& e, std::span<const BuffDef> buffs, std::uint32_t slot) {
  if (e.hp.at(slot) > 0) return;
  for (const BuffSlot& s : e.buffs_of(slot)) {
    if (s.empty()) continue;
    if (buff_row(buffs, s).unkillable) {
      e.hp[slot] = 1;
      return;
    }
  }
}

bool lands_on_nothing(const Entities& e, const card::CardDb& cards, const Hit& h, Immunity imm,
                      std::uint32_t tick) {
  if (!e.is_alive(h.target) || h.amount <= 0) return true;
  const std::uint32_t i = h.target.index;
  if (untouchable_now(e, i, h.ignores_hide, imm, tick)) return true;
  // An own hit gets past the no_damage checks below but not the untouchable test above.
  // land_at_once also spares it the reduction.
  if (h.own) return false;
  if (cards.row(e.card[i]).no_damage) return true;
  for (const BuffSlot& s : e.buffs_of(i)) {
    const BuffDef* d = status::slot_def(cards.buffs, s);
    if (d && d->no_damage) return true;
  }
  return false;
}

void land_amount(Entities& e, const card::CardDb& cards, std::uint32_t slot, std::int64_t d,
                 LandingReport& report) {
  const EntityId id = e.id_of(slot);
  const auto& evo = cards.row(e.card.at(slot)).evo;
  if (e.shield[slot] > 0) {
    const std::int32_t old = e.shield[slot];
    // The shield takes the whole hit and nothing carries over: a shield of 50 hit for 80 drops to
    // 0 and the hp stays as it was.
    e.shield[slot] = d >= old ? 0 : static_cast<std::int32_t>(old - d);
    if (d >= old && evo && evo->shield_blast && !listed(report.shield_breaks, id))
      report.shield_breaks.push_back(id);
  } else {
    const std::int64_t hp = fixed::sub<std::int64_t>(e.hp[slot], d);
    e.hp[slot] = static_cast<std::int32_t>(
        std::max<std::int64_t>(hp, std::numeric_limits<std::int32_t>::min()));
    unkillable_floor(e, cards.buffs, slot);
  }
  // Tested after both branches, so a hit taken by the shield counts too, as does one that
  // unkillable_floor left at 1 hp. A unit is listed once per report.
  if (d > 0 && e.hp[slot] > 0 && evo && evo->first_hit && !listed(report.first_hits, id))
    report.first_hits.push_back(id);
}

LandingReport land_at_once(Entities& e, const card::CardDb& cards, IdleBuffLaw idle,
                           DamageReductionLaw law, std::span<const Hit> hits, bool hidden_immune,
                           bool underground_untouchable, bool riders_immune, std::uint32_t tick) {
  LandingReport report;
  const Immunity imm{hidden_immune, underground_untouchable, riders_immune};
  for (const Hit& h : hits) {
    if (lands_on_nothing(e, cards, h, imm, tick)) continue;
    const std::uint32_t i = h.target.index;
    // Set before the reduction, so a hit reduced to 0 still marks the king tower as hit.
    if (e.kind[i] == EntityKind::KingTower) report.king_hit[team_index(e.team[i])] = true;
    const std::int32_t pct = damage_reduction_of(e, cards, idle, law, tick, i);
    const std::int32_t landed = h.own ? h.amount : reduce_hit(h.amount, pct, law);
    land_amount(e, cards, i, landed, report);
  }
  return report;
}

void heal(Entities& e, const BuffHeal& h) {
  if (!e.is_alive(h.target)) return;
  const std::uint32_t i = h.target.index;
  // A unit at 0 hp or below is not brought back by healing.
  if (e.hp[i] <= 0 || h.amount <= 0) return;
  std::int64_t cap = e.max_hp[i];
  if (h.over_heal_pct > 100) cap = fixed::mul<std::int64_t>(cap, h.over_heal_pct) / 100;
  // Never negative, so a unit already above the cap keeps its hp. With max_hp 1000 and
  // over_heal_pct 120 the cap is 1200, and healing 100 at 1150 hp adds only 50.
  const std::int64_t room = std::max<std::int64_t>(fixed::sub<std::int64_t>(cap, e.hp[i]), 0);
  e.hp[i] = fixed::narrow<std::int32_t>(
      fixed::add<std::int64_t>(e.hp[i], std::min<std::int64_t>(h.amount, room)));
}

}  // namespace skirmosim::combat

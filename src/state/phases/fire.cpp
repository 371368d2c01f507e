/*
 * Turns one attack that has come due into queued results: hits, buffs and pushes in the state's
 * buffers, or projectiles on its list, while the units themselves are only read. fire first
 * gathers the values shared by the attack (level multiplier, enchantment bonus, buff, damage after
 * the attacker's own buffs) and then takes one path: spear, chosen melee hit, projectile or
 * volley, area hit, or direct hit with extra targets. On the area path splash leaves the struck
 * slots in the near list, which apply_attack_buff then reads, so their order matters. Placement of
 * shots goes through launch_point and fan_aim, which round in each team's own direction.
 */
#include "state/phases/fire.hpp"

#include <algorithm>
#include <cstdint>

#include "combat/damage.hpp"
#include "combat/spell_hit.hpp"
#include "core/fixed.hpp"
#include "core/recent.hpp"
#include "state/battle_state.hpp"
#include "state/phases/volley.hpp"
#include "target/target.hpp"

namespace skirmosim::combat {

using state::Calib;
using i64 = std::int64_t;
using fixed::i128;

namespace {

// trunc(x * mult / 100) with a 64-bit product.
std::int32_t scale(std::int32_t x, std::int32_t mult) {
  // Truncates toward zero: 333 at 110 percent is 36630 / 100 = 366. The 64-bit product keeps a
  // large damage from overflowing before the division.
  return fixed::narrow<std::int32_t>(fixed::mul<i64>(x, mult) / 100);
}

std::int32_t native_floor_or_ceil(std::int32_t v, bool up) {
  // An exact multiple gives the same answer either way; only a remainder makes the upward choice
  // add one. floor_div keeps this right for negative values as well.
  const std::int32_t q = fixed::floor_div(v, fixed::SUBTILE_PER_MILLITILE);
  return up && q * fixed::SUBTILE_PER_MILLITILE != v ? q + 1 : q;
}

// The attack range test with the cancel margin, as the launch cancel and the melee reach use it.
bool within_cancel_range(const Entities& e, const Calib& c, const card::CardDef& row,
                         std::uint32_t a, std::uint32_t t) {
  return target::in_attack_range(
      c.add_character_range_to_radius,
      c.attack_range_rule == state::AttackRangeRule::RangePlusTargetRadius, e.pos[a].x, e.pos[a].y,
      fixed::add(row.range, c.cancel_hit_from_long_distance_range), e.radius[a], e.pos[t].x,
      e.pos[t].y, e.radius[t]);
}

// The per-attack values that every path of one attack reads.
struct AttackValues {
  // A percentage; it stays at 100 for rows whose attack does not read a level multiplier.
  std::int32_t mult = 100;
  // Flat amounts added after the percentages. A crown tower takes the crown figure in place of the
  // normal one, not on top of it, and the spark pair goes to the fan of a carrier shot.
  std::int32_t bonus = 0, bonus_crown = 0, spark_bonus = 0, spark_bonus_crown = 0;
  std::optional<BuffApply> buff;  // full time
  // Can be shorter than the buff's full time, which projectiles carry instead.
  std::int32_t held_ms = 0;       // time of the buff on an instant hit
  std::int32_t pulse = 0;
  // Damage after the attacker's own buffs, before any crown tower share is taken.
  std::int32_t own = 0;
  std::int32_t crown = 0;
};

// Fills in the bonuses only when this attack is due for one; each early return leaves them at
// zero, which the later paths simply add.
void enchant_values(const state::BattleState& s, std::uint32_t a, AttackValues& v) {
  const Calib& c = s.calib();
  const auto& slot = s.ents.enchant[a];
  if (!slot) return;
  const auto& def = s.row(slot->card).enchant;
  if (!def) return;
  // At least 1, because the period is used as a divisor below.
  const std::uint32_t n = std::max<std::uint32_t>(def->period, 1);
  const std::uint32_t count = slot->count;
  // With a period of 3 the first rule pays on counts 3, 6 and 9, the other on counts 1, 2 and 3.
  // In the second rule a count of 0 wraps round to the largest unsigned value and so is not due.
  const bool due = c.enchant_bonus_attacks == state::EnchantBonusAttacks::EveryThirdFromEnchant
                       ? count != 0 && count % n == 0
                       : count - 1u < n;
  if (!due) return;
  std::optional<std::int32_t> level;
  switch (c.enchant_bonus_level) {
    case state::EnchantBonusLevel::Instigator:
      level = slot->level;
      break;
    case state::EnchantBonusLevel::Carrier:
      level = s.ents.level[a];
      break;
    case state::EnchantBonusLevel::Flat:
      // With no level there is no multiplier, and the bonus is used unscaled; a level that yields
      // no multiplier ends the same way.
      break;
  }
  std::optional<std::int32_t> m;
  if (level) {
    const auto r = s.cards().level_multiplier(slot->card, *level);
    if (r.ok()) m = *r;
  }
  std::int32_t pa = 1000, pb = 1000;
  // The binary search needs per_attacker sorted by card. An attacker not listed keeps 1000 per
  // mille, the whole bonus.
  const auto it = std::lower_bound(
      def->per_attacker.begin(), def->per_attacker.end(), s.ents.card[a],
      [](const auto& entry, std::uint16_t card) { return std::get<0>(entry) < card; });
  if (it != def->per_attacker.end() && std::get<0>(*it) == s.ents.card[a]) {
    pa = std::get<1>(*it);
    pb = std::get<2>(*it);
  }
  v.bonus = enchant_bonus(c.enchant_multiplier, m, def->added, pa);
  // The second share belongs to the sparks, the first to the attack itself; both start from the
  // same added value.
  v.spark_bonus = enchant_bonus(c.enchant_multiplier, m, def->added, pb);
  if (c.enchant_crown_bonus == state::EnchantCrownBonus::CrownColumn) {
    v.bonus_crown = enchant_bonus(c.enchant_multiplier, m, def->added_crown, pa);
    v.spark_bonus_crown = enchant_bonus(c.enchant_multiplier, m, def->added_crown, pb);
  } else {
    const std::int32_t p = s.row(s.ents.card[a]).crown_tower_damage_percent;
    // Without a crown column the crown bonus is a share of the finished normal bonus, taken with
    // the attacker's own crown percentage.
    v.bonus_crown = crown_share(v.bonus, p, c.crown_rounding);
    v.spark_bonus_crown = crown_share(v.spark_bonus, p, c.crown_rounding);
  }
}

// Starts from the unit's stored damage and lets the first matching special replace it: charge,
// combo, evolved stages, then variable damage. The stored value is not multiplied again, while
// values read from the row are scaled here.
std::int32_t base_damage(const state::BattleState& s, std::uint32_t a, std::int32_t mult) {
  const Calib& c = s.calib();
  const Entities& e = s.ents;
  const card::CardDef& row = s.row(e.card[a]);
  std::int32_t dmg = e.damage[a];
  if (e.charged[a] && row.charge) {
    dmg =
        c.charge_special_level_scaling == state::ChargeLevelScaling::ScaleSpecialBase
            ? scale(row.charge->damage_special, mult)
            : fixed::narrow<std::int32_t>(fixed::mul<i64>(e.damage[a], row.charge->damage_special) /
                                          std::max(row.damage, 1));
  } else if (row.combo && c.attack_combo == state::AttackCombo::SequenceAcrossTargets) {
    dmg = stage_damage(s.cards(), e, a);
  } else if (row.evo && row.evo->stages) {
    const auto& st = *row.evo->stages;
    const std::uint8_t ci = e.combo_ix[a];
    // The three bounds split the combo count into four stages: with bounds 3, 6 and 9 a count of 4
    // picks stage 1, and 9 or more picks stage 3.
    const std::size_t k = ci < st.below[0] ? 0 : ci < st.below[1] ? 1 : ci < st.below[2] ? 2 : 3;
    dmg = scale(st.damages[k], mult);
  } else if (row.variable_damage &&
             c.variable_damage == state::VariableDamage::AttackProgressStages) {
    const auto& vd = *row.variable_damage;
    // Each bound belongs to the later stage: with both times at 2000, progress 1999 deals the
    // stored damage, 2000 the second value and 4000 the third.
    const i64 p = e.attack_ms[a];
    if (p < vd.time1_ms) {
      dmg = e.damage[a];
    } else if (p < fixed::add<i64>(vd.time1_ms, vd.time2_ms)) {
      dmg = scale(vd.damage2, mult);
    } else {
      dmg = scale(vd.damage3, mult);
    }
  }
  // Checked last and outside the chain, so a far shot overrides whatever was chosen above.
  if (row.evo && row.evo->far_shot && e.attack_seq[a] == 1)
    dmg = scale(row.evo->far_shot->damage, mult);
  return dmg;
}

// The amount a unit of `kind` takes of a value d.
std::int32_t amount_for(EntityKind kind, std::int32_t d, const AttackValues& v,
                        state::CrownRounding rounding) {
  // The percentage is taken from the damage alone; the bonus is added afterwards and is not
  // reduced by it.
  if (entity::is_crown_tower(kind))
    return fixed::add(crown_share(d, v.crown, rounding), v.bonus_crown);
  return fixed::add(d, v.bonus);
}

// The caller must have checked that the attack has a buff, since it is read here without a test.
// It takes the instant-hit time, not the full one.
BuffHit instant_buff(EntityId target, const AttackValues& v, std::int32_t level, bool before) {
  BuffHit h;
  h.target = target;
  h.buff = v.buff->buff;
  h.time_ms = v.held_ms;
  h.pulse_amount = v.pulse;
  h.src_level = level;
  h.before_damage = before;
  return h;
}

// Fills in what the spear and the plain shot share. The aim is the target's position at the moment
// of firing; position, speed and damage are left to the caller.
state::Projectile shot_base(const state::BattleState& s, std::uint32_t a, std::uint32_t t,
                            std::uint32_t tg) {
  const Entities& e = s.ents;
  state::Projectile p;
  p.team = e.team[a];
  p.target = EntityId{t, tg};
  p.aim = e.pos[t];
  p.firer_card = e.card[a];
  p.firer = e.id_of(a);
  p.src_level = e.level[a];
  return p;
}

// Names the card and level only for rows whose shot has an area or a spawn to release; other shots
// carry nothing.
std::optional<std::pair<std::uint16_t, std::int32_t>> release_of(const state::BattleState& s,
                                                                 std::uint32_t a) {
  const card::CardDef& row = s.row(s.ents.card[a]);
  if (row.projectile_area || (row.evo && row.evo->shot_spawn))
    return std::make_pair(s.ents.card[a], s.ents.level[a]);
  return std::nullopt;
}

// Builds one projectile from values already worked out by fire, so the damage passed in must be
// scaled beforehand. The custom flag keeps a special first shot from carrying sparks.
void plain_shot(state::BattleState& s, std::uint32_t a, std::uint32_t t, std::uint32_t tg,
                const AttackValues& v, std::int32_t speed, std::int32_t damage,
                std::int32_t crown_pct, std::int32_t splash_r, bool hits_air, bool hits_ground,
                bool custom) {
  const Calib& c = s.calib();
  const Entities& e = s.ents;
  const card::CardDef& row = s.row(e.card[a]);
  std::int32_t start = row.projectile_start_radius;
  const card::SiegeDef* siege = s.cards().siege_of(e.card[a]);
  // The second attack in the sequence of a siege row starts from its own near distance in place of
  // the row's start radius.
  if (siege && e.attack_seq[a] == 2) start = siege->near_start;
  const Launch l = launch_point(e, c, start, row.projectile_y_offset, siege != nullptr,
                                row.projectile_homing, a, t);
  state::Projectile p = shot_base(s, a, t, tg);
  p.pos = l.pos;
  p.fresh = l.fresh;
  p.speed = fixed::mul(speed, c.projectile_speed_to_subtiles_per_tick);
  p.damage = damage;
  p.crown_pct = crown_pct;
  p.splash = splash_r;
  p.hits_air = hits_air;
  p.hits_ground = hits_ground;
  p.bonus = v.bonus;
  p.bonus_crown = v.bonus_crown;
  // A spark carrier hands the bonus on to its sparks, so its own bonus is cleared; leaving it
  // would pay the bonus on the carrier as well.
  if (c.spawn_projectile == state::SpawnProjectile::ClientSparkFan && row.spark && !custom) {
    p.carrier = state::Carrier{l.pos, e.card[a], scale(row.spark->damage, v.mult), v.spark_bonus,
                               v.spark_bonus_crown};
    p.bonus = 0;
    p.bonus_crown = 0;
  }
  // Depends on the carrier set just above, so it must stay after it: only a splash shot that
  // neither homes nor carries sparks keeps a fixed aim.
  p.fixed = c.non_homing_aim == state::NonHomingAim::FixedAtFire && !row.projectile_homing &&
            splash_r > 0 && !p.carrier;
  // The row's count includes the first target, so a count of 3 leaves 2 hops. The clamp keeps a
  // count of 0 from wrapping in the 8-bit field, and the first target opens the hop's list.
  if (row.chain_hit) {
    p.chain =
        state::ChainHop{static_cast<std::uint8_t>(std::clamp(row.chain_hit->count - 1, 0, 255)),
                        row.chain_hit->radius,
                        {EntityId{t, tg}},
                        0,
                        std::nullopt};
  }
  if (row.evo && row.evo->bounce)
    p.bounce = state::BounceHop{row.evo->bounce->count, row.evo->bounce->range, l.pos, {}};
  // A flying shot carries the buff with its full time; the shortened time is for instant hits
  // alone.
  p.buff = v.buff;
  p.pulse = v.buff ? v.pulse : 0;
  p.buff_first = row.attack_buff_first;
  p.release = release_of(s, a);
  s.projectiles.push_back(std::move(p));
}

}  // namespace

// Several buffs do not multiply: the largest percentage wins, so 120 and 150 on a damage of 200
// give 300. A negative percentage in any slot makes the damage 0 at once, while no buff, or a best
// of 0, leaves it unchanged.
std::int32_t own_damage(std::span<const BuffSlot> slots, std::span<const BuffDef> buffs,
                        std::int32_t damage) {
  std::optional<std::int32_t> best;
  for (const BuffSlot& s : slots) {
    if (s.empty()) continue;
    // Slot ids are one above the table index, so an id equal to the table's size is still its last
    // row.
    require(s.id <= buffs.size(), "a buff slot names no row of the buff table");
    const std::int32_t p = buffs[s.id - 1].damage_pct;
    if (p < 0) return 0;
    best = best ? std::max(*best, p) : p;
  }
  if (!best || *best <= 0) return damage;
  return static_cast<std::int32_t>(fixed::mul<i64>(*best, damage) / 100);
}

// The smallest positive percentage wins here, unlike own_damage. An empty answer makes fire use
// the row's own crown percentage.
std::optional<std::int32_t> own_crown_pct(std::span<const BuffSlot> slots,
                                          std::span<const BuffDef> buffs) {
  std::optional<std::int32_t> best;
  for (const BuffSlot& s : slots) {
    if (s.empty()) continue;
    require(s.id <= buffs.size(), "a buff slot names no row of the buff table");
    const std::int32_t p = buffs[s.id - 1].char_crown_pct;
    if (p > 0) best = best ? std::min(*best, p) : p;
  }
  return best;
}

std::int32_t enchant_bonus(state::EnchantMultiplier mode, std::optional<std::int32_t> level_mult,
                           std::int32_t base, std::int32_t per_mille) {
  // The two orders lose different fractions. Base 15 at 500 per mille and a multiplier of 110
  // gives 7 and then 7 this way, but 16 and then 8 when the level is applied first.
  if (mode == state::EnchantMultiplier::Level1ThenScaled) {
    const std::int32_t x = fixed::mul(base, per_mille) / 1000;
    return level_mult ? scale(x, *level_mult) : x;
  }
  if (level_mult) base = scale(base, *level_mult);
  return fixed::mul(base, per_mille) / 1000;
}

// Stage 0 is the unit's stored damage as it stands; the later stages come from the row and need
// the level multiplier.
std::int32_t stage_damage(const card::CardDb& cards, const Entities& e, std::uint32_t slot) {
  const card::CardDef& row = cards.row(e.card.at(slot));
  require(row.combo.has_value(), "a combo attack of a row without a combo");
  const card::ComboDef& cb = *row.combo;
  // The position wraps at the combo's length, so the count may keep rising without a reset; a
  // length of 0 is treated as 1.
  const std::uint32_t k = e.combo_ix[slot] % std::max<std::uint32_t>(cb.len, 1);
  require(k <= 7, "a combo position beyond the combo order");
  const std::uint8_t st = cb.order[k];
  require(st <= 2, "a combo stage beyond the three stages");
  if (st == 0) return e.damage[slot];
  const auto m = cards.level_multiplier(e.card[slot], e.level[slot]);
  require(m.ok(), "level validated at spawn");
  return scale(cb.stages[st].damage, *m);
}

// Finds where a shot starts: the attacker's centre, moved toward the target by the start radius
// and then along y by the offset. The second value is false only under the rule that launches from
// the centre.
Launch launch_point(const Entities& e, const Calib& c, std::int32_t start_radius,
                    std::int32_t y_offset, bool forced, bool homing, std::uint32_t attacker,
                    std::uint32_t target) {
  const Vec2 a = e.pos.at(attacker);
  if (c.projectile_launch == state::ProjectileLaunch::AttackerCentreSameTick) return {a, false};
  const Vec2 v = e.pos.at(target).sub(a);
  const i64 n = fixed::isqrt(v.len2());
  // Normally the start stops at the target, but an unclamped homing shot may begin past it: a
  // radius of 900 at distance 500 starts at 900 under that rule and at 500 otherwise.
  const i64 d =
      homing && c.launch_past_target == state::LaunchPastTarget::Client15535HomingUnclamped
          ? std::max(start_radius, 0)
          : std::min<i64>(n, start_radius);
  Vec2 p = a;
  if (c.projectile_step == state::ProjectileStep::ClientNativeTruncated) {
    // A zero turn makes fan_aim a straight step. It also picks the team's forward direction when
    // both units share a point, where the branch below stays at the centre.
    p = fan_aim(a, e.pos[target], static_cast<std::int32_t>(d), 0, e.team[attacker]);
  } else if (n != 0) {
    p = a.add(
        {static_cast<std::int32_t>(i64{v.x} * d / n), static_cast<std::int32_t>(i64{v.y} * d / n)});
  }
  if (y_offset != 0 &&
      (forced || c.projectile_y_offset == state::ProjectileYOffset::ClientForwardY))
    p.y = fixed::add(p.y, e.team[attacker] == Team::Blue ? y_offset : fixed::neg(y_offset));
  return {p, true};
}

// Returns a reference so that a caller can switch the keeping of turns off and on; being
// thread_local, the switch affects only the calling thread.
bool& fan_turns_kept() {
  thread_local bool kept = true;
  return kept;
}

namespace {

// The cosine and sine of a turn, in Q20. Each costs hundreds of instructions, and a fan turns by
// one of a few degrees again and again (a plain shot by none), so the last few are kept.
struct Turn {
  i64 co = 0, si = 0;
};

Turn turn_of(i64 degrees) {
  const auto find = [](i64 d) {
    // The cosine is written as a sine a quarter turn on: sin(pi * (2d + 180) / 360) equals cos(pi
    // * d / 180), and doubling d keeps the fraction in whole numbers. The result depends on d
    // alone, so a kept value equals a fresh one.
    return Turn{fixed::sin_pi_frac(fixed::add<i64>(fixed::mul<i64>(2, d), 180), 360),
                fixed::sin_pi_frac(d, 180)};
  };
  if (!fan_turns_kept()) return find(degrees);
  thread_local Recent<i64, Turn> kept;
  return kept.ask(degrees, find);
}

}  // namespace

// Works in whole native units: rounds both points, turns the direction between them, goes the
// distance along it and scales back. Red rounds up where Blue rounds down, so the two sides round
// in opposite directions.
Vec2 fan_aim(Vec2 a, Vec2 t, std::int32_t distance, std::int64_t degrees, Team team) {
  const bool up = team == Team::Red;
  const i64 ax = native_floor_or_ceil(a.x, up), ay = native_floor_or_ceil(a.y, up);
  i64 dx = native_floor_or_ceil(t.x, up) - ax, dy = native_floor_or_ceil(t.y, up) - ay;
  i64 len = fixed::isqrt(fixed::add(dx * dx, dy * dy));
  // Points that coincide after rounding have no direction, so the shot goes straight forward for
  // its team and the length is never zero as a divisor.
  if (len == 0) {
    dx = 0;
    dy = up ? -1 : 1;
    len = 1;
  }
  const Turn turn = turn_of(degrees);
  const i64 co = turn.co, si = turn.si;
  // Any part of the distance below one native unit is dropped here, before the turn is applied.
  const i128 k = distance / fixed::SUBTILE_PER_MILLITILE;
  const i128 den = i128{len} * fixed::Q20_ONE;
  // Only the offset is divided and truncated, not the whole coordinate. From (0, 0) toward (300,
  // 400) with no turn, k = 100 gives 100 * 300 / 500 = 60 and 80 for y. The 128-bit products leave
  // room for the Q20 factors.
  const i128 x = ax + k * (i128{dx} * co - i128{dy} * si) / den;
  const i128 y = ay + k * (i128{dx} * si + i128{dy} * co) / den;
  return {fixed::narrow<std::int32_t>(x * fixed::SUBTILE_PER_MILLITILE),
          fixed::narrow<std::int32_t>(y * fixed::SUBTILE_PER_MILLITILE)};
}

// Appends a hit for each living enemy the circle touches and leaves exactly those slots in near.
// Older hits in the list are kept, so a caller that wants only the new ones must note the size
// beforehand.
void splash(const Entities& e, const SpatialHash& spatial, Team team, Vec2 centre,
            std::int32_t radius, bool hits_air, bool hits_ground, std::int32_t damage,
            std::int32_t crown_pct, state::CrownRounding rounding, std::vector<state::Hit>& hits,
            std::vector<std::uint32_t>& near) {
  const i64 r = std::max(radius, 0);
  // A radius beyond the arena is a whole-arena query, never an overflow.
  const i64 query = std::min<i64>(fixed::add<i64>(r, spatial.max_radius), INT32_MAX);
  // The query is widened by the largest unit radius, because a wide unit can touch the circle with
  // its centre well outside it; the exact test follows for each candidate.
  spatial.neighbours_within(e.pos, centre.x, centre.y, static_cast<std::int32_t>(query), near);
  std::size_t kept = 0;
  for (std::uint32_t i : near) {
    if (e.team[i] == team || e.hp[i] <= 0) continue;
    if (e.in_air(i) ? !hits_air : !hits_ground) continue;
    const i64 reach = fixed::add<i64>(r, e.radius[i]);
    // Touching counts: with a radius of 2000 and a unit of 500, a centre exactly 2500 away is hit.
    // Squares are compared, which avoids a root.
    if (centre.dist2(e.pos[i]) > fixed::mul(reach, reach)) continue;
    const std::int32_t a =
        entity::is_crown_tower(e.kind[i]) ? crown_share(damage, crown_pct, rounding) : damage;
    hits.push_back({e.id_of(i), a, false, false});
    // Compacts the list while it is being read; kept cannot pass the read position, so no unread
    // entry is overwritten.
    near[kept++] = i;
  }
  near.resize(kept);
}

// Adds the flat bonus after splash has taken the crown share, so the share does not shrink it. The
// span must hold only this attack's hits, or earlier ones would receive the bonus too.
void add_splash_bonus(std::span<const EntityKind> kinds, bool primary_only,
                      std::span<state::Hit> hits, std::int32_t bonus, std::int32_t bonus_crown,
                      EntityId target) {
  if ((bonus == 0 && bonus_crown == 0) || hits.empty()) return;
  for (state::Hit& h : hits) {
    if (primary_only && h.target != target) continue;
    const bool crown = entity::is_crown_tower(kinds[h.target.index]);
    h.amount = fixed::add(h.amount, crown ? bonus_crown : bonus);
  }
}

// Queues the buff and leaves the landing to apply_effects. In the primary scope the target is
// queued even if the splash did not touch it; otherwise struck must be the list that splash has
// just filled.
void apply_attack_buff(std::span<const std::uint32_t> generation, state::TargetBuffScope scope,
                       const std::optional<BuffApply>& buff, std::int32_t pulse, std::int32_t level,
                       bool before, EntityId target, std::span<const std::uint32_t> struck,
                       state::EffectBuffer& fx) {
  if (!buff) return;
  const auto queue = [&](EntityId id) {
    BuffHit h;
    h.target = id;
    h.buff = buff->buff;
    h.time_ms = buff->time_ms;
    h.pulse_amount = pulse;
    h.src_level = level;
    h.before_damage = before;
    fx.buffs.push_back(h);
  };
  if (scope == state::TargetBuffScope::PrimaryTargetOnly) {
    queue(target);
    return;
  }
  for (std::uint32_t i : struck) queue(EntityId{i, generation[i]});
}

// The gathering at the top is in dependency order: the multiplier feeds the bonus, the pulse and
// the base damage, and the attacker's buffs then act on that damage. Each path below ends with a
// return, so one attack takes only one of them.
void fire(state::BattleState& s, std::uint32_t a, std::uint32_t t, std::uint32_t tg,
          std::span<const EntityId> extras, std::vector<std::uint32_t>& near) {
  const Calib& c = s.calib();
  const Entities& e = s.ents;
  const card::CardDef& row = s.row(e.card.at(a));
  require(t < e.len(), "a target slot beyond the entity table");
  const EntityId target{t, tg};

  // A launch at a target that stood too far away is called off.
  if (c.launch_beyond_cancel_range == state::LaunchBeyondCancelRange::NotLaunched &&
      row.projectile && !row.kamikaze && !row.attack_select && !row.evo &&
      (e.kind[a] == EntityKind::Troop || e.kind[a] == EntityKind::Building) &&
      !within_cancel_range(e, c, row, a, t))
    return;

  AttackValues v;
  // The level multiplier scales only a row's own attack buff, charge, evolved, variable,
  // chosen-attack and shot damages; the plain hit of any other row (every level checked when its
  // unit was made, rebound or levelled) never reads it.
  if (row.attack_buff || row.charge || row.evo || row.variable_damage || row.attack_select ||
      row.projectile) {
    const auto m = s.cards().level_multiplier(e.card[a], e.level[a]);
    require(m.ok(), "level validated at spawn");
    v.mult = *m;
  }
  enchant_values(s, a, v);
  if (row.attack_buff) {
    v.buff = row.attack_buff;
    // Under the landing-tick rule an instant hit has one tick taken off its buff: 1000 with a tick
    // of 50 holds for 950, and a buff shorter than a tick gets 0, not a negative time.
    v.held_ms = c.direct_hit_buff_countdown == state::DirectHitBuffCountdown::Client15535LandingTick
                    ? std::max(fixed::sub(row.attack_buff->time_ms, c.tick_ms), 0)
                    : row.attack_buff->time_ms;
    require(row.attack_buff->buff < s.cards().buffs.size(),
            "an attack buff names no row of the buff table");
    v.pulse = pulse_amount(c.buff_pulse_amount, s.cards().buffs[row.attack_buff->buff], v.mult);
  }
  const std::int32_t dmg = base_damage(s, a, v.mult);
  const auto slots = e.buffs_of(a);
  // Most attackers carry no buff, and then neither walk of the slots finds one.
  if (status::all_empty(slots)) {
    v.own = dmg;
    v.crown = row.crown_tower_damage_percent;
  } else {
    v.own = own_damage(slots, s.cards().buffs, dmg);
    v.crown = own_crown_pct(slots, s.cards().buffs).value_or(row.crown_tower_damage_percent);
  }
  const bool before = row.attack_buff_first;
  const std::int32_t level = e.level[a];

  // The spear uses its own damage and crown percentage; the attacker's damage buffs, the
  // enchantment bonus and the attack buff are not put on it.
  if (row.evo && row.evo->spear && e.attack_seq[a] == 1) {
    const card::SpearDef& sp = *row.evo->spear;
    const Launch l = launch_point(e, c, sp.start_radius, 0, false, false, a, t);
    state::Projectile p = shot_base(s, a, t, tg);
    p.pos = l.pos;
    p.fresh = l.fresh;
    p.speed = fixed::mul(sp.speed, c.projectile_speed_to_subtiles_per_tick);
    p.damage = scale(sp.damage, v.mult);
    p.crown_pct = sp.crown_pct;
    p.hits_air = row.attacks_air;
    p.hits_ground = row.attacks_ground;
    p.trail = state::SpearTrail{e.card[a], level, 0, 0};
    p.release = release_of(s, a);
    s.projectiles.push_back(std::move(p));
    return;
  }

  // The row's own area radius comes first, and the projectile's radius counts only when the row
  // has none.
  const std::int32_t r = row.area_damage_radius > 0 ? row.area_damage_radius
                         : row.projectile           ? row.projectile->radius
                                                    : 0;

  if (row.attack_select && e.attack_seq[a] == 1 &&
      (!row.attack_select->ground_only || !e.in_air(t))) {
    // The chosen melee hit is scaled by level but not by the attacker's own damage buffs; the
    // crown share and the bonus still apply through amount_for.
    const std::int32_t d = scale(row.attack_select->melee_damage, v.mult);
    s.dmg.hits.push_back({target, amount_for(e.kind[t], d, v, c.crown_rounding), false, false});
    if (v.buff) s.effects.buffs.push_back(instant_buff(target, v, level, before));
    return;
  }

  if (row.projectile) {
    if (c.custom_first_projectile == state::CustomFirstProjectile::ClientFirstOfVolley &&
        row.custom_first_projectile) {
      const card::CustomShotDef& cs = *row.custom_first_projectile;
      // The custom shot brings its own damage, crown share, radius and target kinds in place of
      // the values worked out for the ordinary attack.
      plain_shot(s, a, t, tg, v, cs.speed, scale(cs.damage, v.mult), cs.crown_pct, cs.radius,
                 cs.hits_air, cs.hits_ground, true);
      return;
    }
    // Without the fan rule a row with several projectiles fires one, and a count below 1 in the
    // row also means one.
    const std::int32_t n = c.multiple_projectiles == state::MultipleProjectiles::ClientFan
                               ? std::max(row.multiple_projectiles, 1)
                               : 1;
    const bool fan = n > 1 || c.range_projectile == state::RangeProjectile::StraightToRange;
    const auto* warp =
        row.ability ? row.ability->effect.get_if<card::AbilityEffect::DecoyWarp>() : nullptr;
    // The card data holds a middle arrow as a shot with a range. The power volley flies its own
    // arrows, so a row whose own shot is a plain one fires it too.
    const bool power = fan && warp && warp->def.power.middle.shot.range > 0 && e.attack_seq[a] == 1;
    // The volley takes over for a power attack, or for a range shot while fanning is in force; any
    // other projectile row goes on to a single plain shot.
    if (power || (row.range_shot && fan)) {
      straight_volley(s, a, target,
                      VolleyValues{v.own, v.crown, v.bonus, v.bonus_crown, v.buff, v.pulse, v.mult},
                      power);
      return;
    }
    plain_shot(s, a, t, tg, v, row.projectile->speed, v.own, v.crown, r, row.attacks_air,
               row.attacks_ground, false);
    return;
  }

  if (r > 0) {
    const Vec2 centre = row.self_as_aoe_center ? e.pos[a] : e.pos[t];
    if (!row.self_as_aoe_center &&
        c.hit_beyond_cancel_range == state::HitBeyondCancelRange::NoDamage &&
        !within_cancel_range(e, c, row, a, t)) {
      // near is also the answer to the caller, so a called-off hit must empty it or slots from an
      // earlier use would look struck.
      near.clear();
      return;
    }
    // Marks where this attack's hits begin, so the bonus below skips the hits of earlier attacks
    // in the same buffer.
    const std::size_t from = s.dmg.hits.size();
    splash(e, s.spatial, e.team[a], centre, r, row.attacks_air, row.attacks_ground, v.own, v.crown,
           c.crown_rounding, s.dmg.hits, near);
    add_splash_bonus(e.kind, c.enchant_splash_bonus == state::EnchantSplashBonus::PrimaryTargetOnly,
                     std::span<state::Hit>(s.dmg.hits).subspan(from), v.bonus, v.bonus_crown,
                     target);
    std::optional<BuffApply> held;
    // Rebuilt with the instant-hit time, because apply_attack_buff queues whatever time the buff
    // brings with it.
    if (v.buff) held = BuffApply{v.buff->buff, v.held_ms};
    apply_attack_buff(e.generation, c.target_buff_on_splash, held, v.pulse, level, before, target,
                      near, s.effects);
    return;
  }

  // Being out of reach cancels the hit, buff and push on the main target only; the extra targets
  // below are still struck.
  const bool reaches = c.hit_beyond_cancel_range != state::HitBeyondCancelRange::NoDamage ||
                       within_cancel_range(e, c, row, a, t);
  if (reaches) {
    s.dmg.hits.push_back({target, amount_for(e.kind[t], v.own, v, c.crown_rounding), false, false});
    if (v.buff) s.effects.buffs.push_back(instant_buff(target, v, level, before));
    if (c.combo_pushback != state::ComboPushback::NotRead && row.combo) {
      const card::ComboDef& cb = *row.combo;
      // Wraps the position just as stage_damage does, so the push belongs to the same stage as the
      // damage.
      const std::uint32_t k = e.combo_ix[a] % std::max<std::uint32_t>(cb.len, 1);
      require(k <= 7 && cb.order[k] <= 2, "a combo position beyond the combo order");
      const card::ComboStage& st = cb.stages[cb.order[k]];
      if (st.pushback > 0) {
        const spell::HitContext ctx{e, s.spatial, s.cards(), c};
        // The push starts from the attacker's position and is queued in the effects, so nobody
        // moves until the buffer is drained.
        spell::push_from(ctx, e.team[a], t, e.pos[a].x, e.pos[a].y, st.pushback, st.pushback_all,
                         true, s.effects);
      }
    }
  }
  for (const EntityId x : extras) {
    // The extras may name the main target again; when it was out of reach it must not be hit by
    // that route either.
    if (!reaches && x == target) continue;
    require(x.index < e.len(), "an extra target beyond the entity table");
    s.dmg.hits.push_back(
        {x, amount_for(e.kind[x.index], v.own, v, c.crown_rounding), false, false});
    if (v.buff) s.effects.buffs.push_back(instant_buff(x, v, level, before));
  }
}

}  // namespace skirmosim::combat

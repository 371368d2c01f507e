#include "ledger/card_values.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "card/card_db.hpp"
#include "card/rarity.hpp"
#include "core/fixed.hpp"
#include "json/writer.hpp"
#include "ledger/calib.hpp"

namespace skirmosim::state {

namespace {

constexpr std::array<std::string_view, 5> COLUMN_TEXTS = {
    "Hitpoints", "ProjectileDamage", "CrownTowerDamagePercent", "AreaHitSpeed", "AreaBuffTime"};

constexpr std::string_view VALUES_PATH = "cards.CLIENT16402_VALUES.value.values";

}  // namespace

std::string_view text_of(CardColumn c) {
  const auto i = static_cast<std::size_t>(c);
  require(i < COLUMN_TEXTS.size(), "card column outside its variants");
  return COLUMN_TEXTS[i];
}

std::optional<CardColumn> card_column_from_text(std::string_view text) {
  for (std::size_t i = 0; i < COLUMN_TEXTS.size(); ++i)
    if (COLUMN_TEXTS[i] == text) return static_cast<CardColumn>(i);
  return std::nullopt;
}

Result<std::vector<CardValue>> CardValue::list_from_ledger(const json::Value& root) {
  const json::Value* values = root.pointer("/cards/CLIENT16402_VALUES/value/values");
  if (values == nullptr || !values->is_object())
    return err(std::string(VALUES_PATH) + ": an object of card names is required");
  std::vector<CardValue> out;
  for (const json::Member& card : values->members()) {
    const std::string card_path = std::string(VALUES_PATH) + "." + card.key;
    if (!card.value.is_object()) return err(card_path + ": an object of column names is required");
    for (const json::Member& col : card.value.members()) {
      const auto column = card_column_from_text(col.key);
      if (!column)
        return err(card_path + "." + col.key +
                   ": not a column the overlay replaces (Hitpoints, ProjectileDamage, "
                   "CrownTowerDamagePercent, AreaHitSpeed, AreaBuffTime)");
      const auto n = col.value.as_i64();
      if (!n || *n < std::numeric_limits<std::int32_t>::min() ||
          *n > std::numeric_limits<std::int32_t>::max())
        return err(card_path + "." + col.key + ": " + json::write(col.value) + " is not an i32");
      out.push_back(CardValue{card.key, *column, static_cast<std::int32_t>(*n)});
    }
  }
  return out;
}

Result<std::string> CardValue::table_from_ledger(const json::Value& root) {
  const json::Value* table = root.pointer("/cards/CLIENT16402_VALUES/value/table");
  const auto text = table != nullptr ? table->as_string() : std::nullopt;
  if (!text || text->empty())
    return err(
        "cards.CLIENT16402_VALUES.value.table: the version of the card table the values correct "
        "is required");
  return std::string(*text);
}

}  // namespace skirmosim::state

namespace skirmosim::state {

namespace {

using card::SpellShape;

Status apply_crown_share(card::CardDef& row, std::int32_t p, const std::string& label) {
  if (!row.spell) {
    row.crown_tower_damage_percent = p;
    return {};
  }
  SpellShape& shape = row.spell->shape;
  if (auto* s = shape.get_if<SpellShape::Projectile>()) {
    if (!s->hit) return err(label + ": the spell deals no damage");
    s->hit->crown_pct = p;
  } else if (auto* a = shape.get_if<SpellShape::AreaEffect>()) {
    a->hit.crown_pct = p;
  } else if (auto* pa = shape.get_if<SpellShape::PulsingAreaEffect>()) {
    pa->hit.crown_pct = p;
  } else if (auto* r = shape.get_if<SpellShape::Rolling>()) {
    r->hit.crown_pct = p;
  } else if (auto* c = shape.get_if<SpellShape::CaptureRoll>()) {
    c->def->hit.crown_pct = p;
  } else if (auto* st = shape.get_if<SpellShape::Strikes>()) {
    st->def->hit.crown_pct = p;
    // A strike delivered by a projectile lands that projectile's hit too.
    if (st->def->delivery)
      if (auto* d = (*st->def->delivery)->get_if<SpellShape::Projectile>(); d && d->hit)
        d->hit->crown_pct = p;
  } else if (shape.is<SpellShape::Echo>()) {
    return err(label + ": an echoing area's crown-tower share is not replaced");
  } else {
    return err(label + ": the spell's own object carries no crown-tower share");
  }
  return {};
}

Status apply_hit_speed(card::CardDef& row, std::int32_t v, const std::string& label) {
  auto* st = row.spell ? row.spell->shape.get_if<SpellShape::Strikes>() : nullptr;
  if (st == nullptr)
    return err(label + ": only a striking area's HitSpeed is replaced (Lightning)");
  if (v <= 0) return err(label + ": " + std::to_string(v) + " is not a HitSpeed");
  const std::int32_t life = st->def->life_ms;
  if (v > life)
    return err(label + ": a " + std::to_string(v) + " ms HitSpeed never strikes inside a " +
               std::to_string(life) + " ms LifeDuration");
  st->def->gaps_ms.assign(static_cast<std::size_t>(life / v), v);
  return {};
}

Status apply_buff_time(card::CardDef& row, std::int32_t v, const std::string& label) {
  if (v <= 0) return err(label + ": " + std::to_string(v) + " is not a BuffTime");
  // A row with a spell is not searched for a death area.
  std::optional<card::SpellDef>& area = row.spell ? row.spell : row.death_area_effect;
  card::SpellHit* hit = nullptr;
  if (area) {
    if (auto* a = area->shape.get_if<SpellShape::AreaEffect>()) hit = &a->hit;
    if (auto* pa = area->shape.get_if<SpellShape::PulsingAreaEffect>()) hit = &pa->hit;
  }
  if (hit == nullptr || !hit->buff)
    return err(label +
               ": only an area that hangs a buff has a BuffTime (a spell's own area, or a "
               "death's)");
  hit->buff->time_ms = v;
  return {};
}

std::string label_of(const CardValue& cv) {
  return "cards.CLIENT16402_VALUES " + cv.card + "." + std::string(text_of(cv.column));
}

// The largest level multiplier of the row in whole percents, by magnitude: its own table, or
// the base level's 100 and its rarity's ladder.
std::int64_t top_multiplier(const card::CardDb& db, const card::CardDef& row) {
  std::int64_t top = row.level_table ? 0 : 100;
  const auto take = [&](std::int32_t m) { top = std::max(top, std::abs(std::int64_t{m})); };
  if (row.level_table) {
    for (const std::int32_t m : *row.level_table) take(m);
  } else if (const card::RarityRow* rarity = db.rarity_of(row)) {
    for (const std::int32_t m : rarity->ladder) take(m);
  }
  return top;
}

// The strongest damage percent a buff lends its carrier's blows, at least the whole.
std::int64_t top_damage_buff(const card::CardDb& db) {
  std::int64_t top = 100;
  for (const BuffDef& b : db.buffs) top = std::max<std::int64_t>(top, b.damage_pct);
  return top;
}

// A statistic is scaled to a unit's level as value x multiplier / 100 and held in 32 bits: the
// value at the row's top multiplier stays within them either way.
Status scaled_fits(const CardValue& cv, std::int64_t top, const std::string& label) {
  const std::int64_t most =
      std::numeric_limits<std::int32_t>::max() * std::int64_t{100} / std::max<std::int64_t>(top, 1);
  if (cv.value >= -most && cv.value <= most) return {};
  return err(label + ": " + std::to_string(cv.value) + " is not between -" + std::to_string(most) +
             " and " + std::to_string(most) + " (times the row's top level multiplier, " +
             std::to_string(top) + "%, it must stay within 32 bits)");
}

// `buff` is the strongest damage percent a buff lends a carrier's blows, which scales a shot's
// damage where it is fired.
Status apply_to_row(card::CardDef& row, const CardValue& cv, const std::string& label,
                    std::int64_t top, std::int64_t buff) {
  switch (cv.column) {
    case CardColumn::Hitpoints:
      if (row.kind == card::CardKind::Spell) return err(label + ": a spell has no hitpoints");
      SK_TRY(scaled_fits(cv, top, label));
      row.hitpoints = cv.value;
      return {};
    case CardColumn::ProjectileDamage:
      if (!row.projectile) return err(label + ": the card fires no projectile");
      SK_TRY(scaled_fits(cv, top * buff / 100, label));
      row.damage = cv.value;
      return {};
    case CardColumn::CrownTowerDamagePercent:
      // Bounded by the damage it is taken of once every row is written (`check_share`).
      if (cv.value > std::numeric_limits<std::int32_t>::max() - 100)
        return err(label + ": " + std::to_string(cv.value) +
                   " is not a share (100 + value passes the 32-bit range)");
      return apply_crown_share(row, 100 + cv.value, label);
    case CardColumn::AreaHitSpeed:
      return apply_hit_speed(row, cv.value, label);
    case CardColumn::AreaBuffTime:
      return apply_buff_time(row, cv.value, label);
  }
  fault("card column outside its variants");
}

// The largest damage, by magnitude, a spell's crown-tower share is taken of: its hits'.
std::int64_t shared_damage(const card::SpellDef& spell) {
  std::int64_t most = 0;
  const auto take = [&](std::int32_t d) { most = std::max(most, std::abs(std::int64_t{d})); };
  const SpellShape& shape = spell.shape;
  if (const auto* p = shape.get_if<SpellShape::Projectile>(); p && p->hit) take(p->hit->damage);
  if (const auto* a = shape.get_if<SpellShape::AreaEffect>()) take(a->hit.damage);
  if (const auto* pa = shape.get_if<SpellShape::PulsingAreaEffect>()) take(pa->hit.damage);
  if (const auto* r = shape.get_if<SpellShape::Rolling>()) take(r->hit.damage);
  if (const auto* c = shape.get_if<SpellShape::CaptureRoll>()) take(c->def->hit.damage);
  if (const auto* st = shape.get_if<SpellShape::Strikes>()) {
    take(st->def->hit.damage);
    if (st->def->delivery)
      if (const auto* d = (*st->def->delivery)->get_if<SpellShape::Projectile>(); d && d->hit)
        take(d->hit->damage);
  }
  return most;
}

// The largest damage, by magnitude, a unit's crown-tower share is taken of at its base level:
// its blows (plain, charged, staged, stepped, far, melee), its dash and its death.
std::int64_t unit_damage(const card::CardDef& row) {
  std::int64_t most = 0;
  const auto take = [&](std::int32_t d) { most = std::max(most, std::abs(std::int64_t{d})); };
  take(row.damage);
  take(row.death_damage);
  if (row.charge) take(row.charge->damage_special);
  if (row.combo)
    for (const card::ComboStage& st : row.combo->stages) take(st.damage);
  if (row.variable_damage) {
    take(row.variable_damage->damage2);
    take(row.variable_damage->damage3);
  }
  if (row.attack_select) take(row.attack_select->melee_damage);
  if (row.dash) take(row.dash->damage);
  if (row.evo) {
    if (row.evo->stages)
      for (const std::int32_t d : row.evo->stages->damages) take(d);
    if (row.evo->far_shot) take(row.evo->far_shot->damage);
  }
  return most;
}

// The largest enchant bonus a unit of the row can carry, by magnitude: the added damage of any
// enchanting row at its top level, times the row's per-attacker thousandths.
std::int64_t top_enchant_bonus(const card::CardDb& db, const card::CardDef& row) {
  const auto self = db.index(row.name);
  std::int64_t most = 0;
  for (std::size_t r = 0; r < db.rows.size(); ++r) {
    const card::CardDef& other = db.rows[r];
    if (!other.enchant) continue;
    std::int64_t per_mille = 1000;
    for (const auto& [card, own, released] : other.enchant->per_attacker)
      if (self && card == *self)
        per_mille = std::max(std::abs(std::int64_t{own}), std::abs(std::int64_t{released}));
    const std::int64_t added = std::abs(std::int64_t{other.enchant->added});
    most = std::max(most, added * top_multiplier(db, other) / 100 * per_mille / 1000);
  }
  return most;
}

// A crown tower takes damage x share / 100 of a hit, rounded and held in 32 bits: the row's
// largest hit at its top level multiplier, times the share, stays within 100 x (2^31 - 1). A
// spell's hits are its own. A unit's are its blows, dash and death, raised by the strongest
// damage buff, and the enchant bonus where the law takes the unit's share of it.
Status check_share(const card::CardDb& db, const Calib& calib, const CardValue& cv) {
  if (cv.column != CardColumn::CrownTowerDamagePercent) return {};
  const card::CardDef& row = db.row(*db.index(cv.card));
  const std::int64_t share = std::abs(std::int64_t{100} + cv.value);
  // The share of a 32-bit hit at most its whole is a 32-bit hit.
  if (share <= 100) return {};
  std::int64_t damage = 0;
  if (row.spell) {
    damage = shared_damage(*row.spell) * top_multiplier(db, row) / 100;
  } else {
    damage = unit_damage(row) * top_multiplier(db, row) / 100 * top_damage_buff(db) / 100;
    if (calib.enchant_crown_bonus == EnchantCrownBonus::AddedWithAttackerPercent)
      damage = std::max(damage, top_enchant_bonus(db, row));
  }
  if (static_cast<fixed::i128>(damage) * share <=
      static_cast<fixed::i128>(std::numeric_limits<std::int32_t>::max()) * 100)
    return {};
  return err(label_of(cv) + ": " + std::to_string(cv.value) + " is not a share of a hit (" +
             std::to_string(damage) + " damage at the row's top level, times " +
             std::to_string(share) + "%, passes the 32-bit range)");
}

Status apply(card::CardDb& db, const CardValue& cv) {
  const std::string label = label_of(cv);
  const auto r = db.index(cv.card);
  if (!r) return err(label + ": no card of that name is loaded");
  card::CardDef& row = db.row_mut(*r);
  return apply_to_row(row, cv, label, top_multiplier(db, row), top_damage_buff(db));
}

// Whether the catalogue already carries every correction (each sets a value, so applying them
// again would change nothing): a battle built on a corrected catalogue shares it.
bool carries_all(const card::CardDb& db, const std::vector<CardValue>& values) {
  for (const CardValue& cv : values) {
    const auto r = db.index(cv.card);
    if (!r) return false;
    card::CardDef row = db.row(*r);
    if (!apply_to_row(row, cv, label_of(cv), top_multiplier(db, row), top_damage_buff(db)).ok() ||
        !(row == db.row(*r)))
      return false;
  }
  return true;
}

}  // namespace

Result<CatalogueHandle> with_card_values(const Calib& calib, CatalogueHandle catalogue) {
  require(catalogue != nullptr, "card values applied to no catalogue");
  if (calib.card_values == CardValuesArm::None || catalogue->version != calib.card_values_table)
    return catalogue;
  const auto shares_hold = [&](const card::CardDb& db) -> Status {
    for (const CardValue& cv : calib.card_value_overrides) SK_TRY(check_share(db, calib, cv));
    return {};
  };
  if (carries_all(*catalogue, calib.card_value_overrides)) {
    SK_TRY(shares_hold(*catalogue));
    return catalogue;
  }
  card::CardDb copy = *catalogue;
  for (const CardValue& cv : calib.card_value_overrides) {
    Status s = apply(copy, cv);
    if (!s.ok()) return std::move(s).take_error();
  }
  SK_TRY(shares_hold(copy));
  return CatalogueHandle(card::seal(std::move(copy)));
}

}  // namespace skirmosim::state

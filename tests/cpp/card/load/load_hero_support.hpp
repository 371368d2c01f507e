#pragma once
// Small hero-form rows for the hero loader's tests: JSON written in the test and patched member
// by member, a catalogue with a rarity table and the readers' inputs around them.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "../../read_support.hpp"
#include "card/card_db.hpp"
#include "card/convert/buff_table.hpp"
#include "card/convert/convert_context.hpp"
#include "card/convert/convert_text.hpp"
#include "card/load/hero_abilities.hpp"
#include "card/table/read_ability.hpp"
#include "json/json.hpp"

namespace hero_support {

namespace json = skirmosim::json;
using namespace skirmosim::card;
using skirmosim::BuffDef;

inline json::Value tree(std::string_view text) { return read_support::tree_of(text); }

// `base` with each member of the object `patch` set; a null member removes it.
inline json::Value patched(json::Value base, std::string_view patch) {
  const json::Value members = tree(patch);
  for (const json::Member& m : members.members()) {
    if (m.value.is_null())
      (void)base.remove(m.key);
    else
      base.insert(m.key, m.value);
  }
  return base;
}

inline std::string text_of(const json::Value& v) { return json::write(v); }

// An ability named Hit around an effect: one charge, no cost and no times.
inline json::Value ability_tree(json::Value effect) {
  json::Value a = tree(
      R"({"name":"Hit","mana_cost":1,"max_charges":1,"cast_ms":0,"trigger_delay_ms":0,
          "keep_current_target":false})");
  a.insert("effect", std::move(effect));
  return a;
}

inline RawAbility ability_of(json::Value effect) {
  auto a = read_ability(ability_tree(std::move(effect)));
  if (!a.ok()) throw std::runtime_error("test ability: " + a.error());
  return std::move(a).value();
}

// A catalogue with the two rarities the rows use and one plain card, Base, at row 0.
inline CardDb small_db() {
  CardDb db;
  db.rarities.push_back(RarityRow{"Common", {}, 16, 0});
  db.rarities.push_back(RarityRow{"Rare", {}, 14, 2});
  CardDef base;
  base.name = "Base";
  base.unit_name = "Base";
  base.rarity = "Common";
  base.elixir = 3;
  (void)db.push(base);
  return db;
}

// What a kind reader sees: the hero row, the form's tables and the catalogue so far.
struct Kit {
  CardDb db = small_db();
  BuffTable buffs;
  RawMap<json::Value> projectiles;
  RawAreaEffectTable areas;
  RawHeroTables tables;
  CardDef hero;

  Kit() {
    hero.name = "Base_hero";
    hero.unit_name = "BaseHero";
    hero.rarity = "Common";
    hero.elixir = 3;
  }

  skirmosim::Result<HeroKind> read(json::Value effect) {
    const RawAbility a = ability_of(std::move(effect));
    const ConvertContext ctx{tables.units, projectiles, areas, {}};
    const std::string label = "ability " + a.name;
    return read_hero_kind(HeroKindInput{label, a, tables, "Base", 0, hero, db, buffs, ctx});
  }

  // "ok", or the refusal.
  std::string verdict(json::Value effect) {
    auto r = read(std::move(effect));
    return r.ok() ? "ok" : r.error();
  }

  // A unit record of the form's own table.
  void unit(std::string_view name, std::string_view record) {
    tables.units.insert_or_assign(std::string(name), tree(record));
  }
};

// The shipped giant's slap, small enough to write out.
constexpr std::string_view SLAP =
    R"({"kind":"slap","radius_milli":2500,"time_ms":2000,"hold_ms":800,"push_delay_ms":400,
        "push_milli":23000,"flight_ms":1500,"landing_damage":53,"landing_radius_milli":1000,
        "landing_level_scaled":false,"retry_ms":400,
        "buff":{"name":"Stun","speed_multiplier_raw":-100,"hit_speed_multiplier_raw":-100}})";

// One row of a refusal table: members patched into the kind's base effect, and the verdict.
struct Case {
  std::string patch;
  std::string want;
};

template <class Effect>
void run_cases(std::string_view base, std::initializer_list<Case> cases, Effect&& read) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patch);
    EXPECT_EQ(read(patched(tree(base), c.patch)), c.want);
  }
}

}  // namespace hero_support

// Loading hero-form elements into a small catalogue: the frame every hero form goes through, the
// units a hero row may put down, and how each kind's rows are stored and tied together.

#include "card/load/load_hero.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/debug.hpp"
#include "load_hero_support.hpp"

namespace load_hero_test {

namespace {

using namespace hero_support;
using skirmosim::debug::debug_string;

// Matches small_db's Base in kind, elixir and rarity, which the loader compares, so the unpatched
// row loads. It holds no ability of its own; element() adds one. Lengths are in thousandths and
// come out multiplied by 18: range_milli 500 is stored as 9000.
constexpr std::string_view ROW =
    R"({"name":"Base_hero","kind":"troop","elixir":3,"rarity":"Common","hitpoints":500,
        "damage":50,"hit_speed_ms":1000,"range_milli":500,"collision_radius_milli":500,
        "speed":60,"summon_character":"BaseHero","form_of":"Base"})";

// A hero-form element: the row, patched, with an ability around `effect`, patched too.
json::Value element(std::string_view effect, std::string_view row_patch = "{}",
                    std::string_view ability_patch = "{}") {
  // The row is patched before the ability goes in, so a null for `ability` in row_patch has no
  // effect. A test that wants the ability gone patches the finished element instead.
  json::Value e = patched(tree(ROW), row_patch);
  // ability_patch works on the whole ability, after the effect is set. It can change the cost or
  // the times, and can also replace `effect` itself, as the lane_switch case does.
  e.insert("ability", patched(ability_tree(tree(effect)), ability_patch));
  return e;
}

// A catalogue as the loader has it when the hero forms come: plain cards, a spawned unit, an
// evolved row, a tomb with its skeleton, a card under a second name.
struct Loader {
  CardDb db = small_db();  // Base at row 0
  BuffTable buffs;
  RawMap<json::Value> units;
  RawMap<json::Value> projectiles;
  RawAreaEffectTable areas;

  // The rows are pushed behind Base in a fixed order. Tests find them by name, so only Base's row
  // number, 0, is written out in expectations.
  Loader() {
    // Builds a row with unit_name equal to name, lets `edit` set what is special about it, and
    // returns the row number that push hands back, so that a later row can point at it.
    auto add = [&](std::string name, CardKind kind, std::string rarity, int elixir, auto&& edit) {
      CardDef row;
      row.name = name;
      row.unit_name = name;
      row.kind = kind;
      row.rarity = std::move(rarity);
      row.elixir = elixir;
      edit(row);
      return *db.push(std::move(row));
    };
    auto none = [](CardDef&) {};
    // Summon-only rows are in the catalogue but are not cards a player holds: the tests expect
    // this one to be refused both as a base card and as a member of a flag's card group.
    add("Spawned", CardKind::Troop, "Common", 0, [](CardDef& r) { r.summon_only = true; });
    // An evolved row is refused as a base card although its kind, elixir and rarity are the same
    // as Base's. An empty EvoDef is enough to mark it.
    add("Evolved", CardKind::Troop, "Common", 3, [](CardDef& r) { r.evo = EvoDef{}; });
    // Pushed before Tomb because Tomb's spawner and death spawn store this row number.
    const std::uint16_t skeleton =
        add("Skeleton", CardKind::Troop, "Common", 0, [](CardDef& r) { r.summon_only = true; });
    // The base for the tomb_monster tests. Kind, rarity and elixir have to agree with TOMB_ROW,
    // and both of its unit fields point at the same skeleton, the one a hero form of it must keep
    // using.
    add("Tomb", CardKind::Building, "Rare", 3, [&](CardDef& r) {
      r.spawner = SpawnerDef{};
      r.spawner->unit = skeleton;
      r.death_spawn = DeathSpawnDef{skeleton, 4, std::nullopt, std::nullopt};
    });
    // small_db has no Mythic rarity row, so this card can be found as a base but its rarity cannot
    // be looked up.
    add("Odd", CardKind::Troop, "Mythic", 3, none);
    // One row reachable under two names. The second name must not serve as `form_of`, and a hero
    // row must not take it as its own name either.
    CardDef aliased;
    aliased.name = "Aliased";
    aliased.rarity = "Common";
    (void)db.push(aliased, "Alias");
  }

  // The tables in the context stand for the files' records, while a form's own records travel
  // inside the element under `tables`. The catalogue and the buffs live in the Loader, so a second
  // load on it sees what the first one stored.
  skirmosim::Status load(json::Value e) {
    const ConvertContext ctx{units, projectiles, areas, {}};
    return load_hero_form(db, std::move(e), buffs, ctx);
  }
  // Turns a status into one string, so a table of cases can hold "ok" and refusal texts in the
  // same column.
  std::string verdict(json::Value e) {
    auto s = load(std::move(e));
    return s.ok() ? "ok" : s.error();
  }
  // Throws when the name is missing, which makes the test fail with that name in the message
  // instead of reading an empty optional.
  const CardDef& row(std::string_view name) const {
    auto r = db.index(name);
    if (!r) throw std::runtime_error("no row " + std::string(name));
    return db.row(*r);
  }
};

// ---- the frame --------------------------------------------------------------------------

TEST(LoadHeroForm, FrameRefusals) {
  // The {} marks are filled from left to right by text::fill, charges first and cooldown second.
  // An absent member reads None and a present one Some(n), so max_charges 2 without a cooldown
  // gives "Some(2) charges and cooldown None".
  const std::string charges =
      "ability Hit: {} charges and cooldown {}; only one charge and no cooldown is simulated";
  // A case patches the card row, the ability or neither, and names the exact text expected. Bounds
  // are tried from both sides where it matters: a mana cost of 0 loads and -1 does not, and a
  // shield share of 101 or -1 is refused.
  const struct {
    std::string row_patch, ability_patch, want;
  } cases[] = {
      {"{}", "{}", "ok"},
      // Reading: the hero members, then the card row.
      {R"({"form_of":null})", "{}", "hero form: missing field `form_of`"},
      {"{}", R"({"name":null})", "hero form: missing field `name`"},
      {R"({"hitpoints":"many"})", "{}", "hero form: invalid type: string \"many\", expected i32"},
      // The base card.
      {R"({"form_of":"Nobody"})", "{}", "base card Nobody is not a loaded card"},
      {R"({"form_of":"Spawned"})", "{}", "base card Spawned is not a loaded card"},
      {R"({"form_of":"Evolved"})", "{}", "base card Evolved is not a loaded card"},
      {R"({"form_of":"Alias"})", "{}", "base card Alias is not a loaded card"},
      {R"({"ignore_buffs":["Rage"]})", "{}",
       "a hero form whose row lists IgnoreBuff is not simulated"},
      {R"({"ignore_buffs":[]})", "{}", "ok"},
      // The conversion's own text comes back unchanged.
      {R"({"hitpoints":null})", "{}", "missing hitpoints"},
      {R"({"elixir":4})", "{}",
       "its kind, elixir or rarity is not its base card's (Troop 4 Common)"},
      {R"({"rarity":"Rare"})", "{}",
       "its kind, elixir or rarity is not its base card's (Troop 3 Rare)"},
      {R"({"kind":"building"})", "{}",
       "its kind, elixir or rarity is not its base card's (Building 3 Common)"},
      // One charge, no cooldown; no negative cost or time.
      {"{}", R"({"max_charges":null})", text::fill(charges, {"None", "None"})},
      {"{}", R"({"max_charges":2})", text::fill(charges, {"Some(2)", "None"})},
      {"{}", R"({"cooldown_ms":500})", text::fill(charges, {"Some(1)", "Some(500)"})},
      {"{}", R"({"mana_cost":-1})", "ability Hit: a negative cost or time"},
      {"{}", R"({"cast_ms":-1})", "ability Hit: a negative cost or time"},
      {"{}", R"({"trigger_delay_ms":-1})", "ability Hit: a negative cost or time"},
      {"{}", R"({"mana_cost":0})", "ok"},
      {"{}", R"({"effect":{"kind":"lane_switch"}})",
       "ability Hit: effect lane_switch is not simulated"},
      // The hero's own fields.
      {R"({"spawn_shield_pct":101})", "{}", "a shield share of 101 % at the hero's creation"},
      {R"({"spawn_shield_pct":-1})", "{}", "a shield share of -1 % at the hero's creation"},
      {R"({"name":"Base"})", "{}", "a name already loaded"},
      {R"({"name":"Alias"})", "{}", "a name already loaded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row_patch + " " + c.ability_patch);
    // A new catalogue for each case: a case that loads gives Base its hero form, and the next one
    // would then be refused for that reason instead of its own.
    Loader l;
    const std::size_t rows = l.db.rows.size();
    EXPECT_EQ(l.verdict(element(SLAP, c.row_patch, c.ability_patch)), c.want);
    // A refusal in this table must leave the catalogue as it was, with no added row and no link.
    // The re-roll test below shows a later failure for which the hero row does stay.
    if (c.want != "ok") {
      EXPECT_EQ(l.db.rows.size(), rows);
      EXPECT_TRUE(l.db.hero_form_links.empty());
    }
  }
  Loader l;
  // element() always puts an ability in, so the member is removed from the finished element here.
  EXPECT_EQ(l.verdict(patched(element(SLAP), R"({"ability":null})")),
            "hero form: missing field `ability`");
}

// The rarity is patched along with the base. With ROW's Common the hero would differ from Odd and
// be refused for that, before the lookup of Mythic in the rarity rows could be what fails.
TEST(LoadHeroForm, AnUnknownRarityIsRefusedOnTheHeroRow) {
  Loader l;
  EXPECT_EQ(l.verdict(element(SLAP, R"({"form_of":"Odd","rarity":"Mythic"})")),
            "rarity Mythic not in rarities.csv");
}

TEST(LoadHeroForm, ABaseCardTakesOneHeroForm) {
  Loader l;
  ASSERT_EQ(l.verdict(element(SLAP)), "ok");
  // The second form has a name of its own, Base_hero2, so the refusal can only come from Base
  // being taken and not from a name clash.
  EXPECT_EQ(l.verdict(element(SLAP, R"({"name":"Base_hero2"})")), "Base already has a hero form");
  ASSERT_EQ(l.db.hero_form_links.size(), 1u);
  // A link is a pair of row numbers, base first and hero second. The refused second form must not
  // have added or replaced one.
  EXPECT_EQ(l.db.hero_form_links[0],
            (std::pair<std::uint16_t, std::uint16_t>{0, *l.db.index("Base_hero")}));
}

TEST(LoadHeroForm, OnlyAWarpMayCarryACooldown) {
  // The frame test expects a slap with a cooldown of 500 to be refused. This ability has the same
  // single charge and a cooldown of 5000, and its effect kind is what lets it through.
  constexpr std::string_view WARP =
      R"({"kind":"warp","strike_ms":300,"speed":200,"accel":50,"instant_range_milli":1500,
          "strike_damage":100,"strike_crown_pct":40,"after_crown_pct":100})";
  Loader l;
  EXPECT_EQ(l.verdict(element(WARP, "{}", R"({"cooldown_ms":5000})")), "ok");
}

TEST(LoadHeroForm, TheHeroRowCarriesItsAbilityAndItsBase) {
  Loader l;
  // Non-default values are used for all four ability members, so a value that was dropped or
  // stored in the wrong field shows up in the checks below.
  ASSERT_EQ(l.verdict(element(SLAP, R"({"shield_hitpoints":301,"spawn_shield_pct":50})",
                              R"({"mana_cost":3,"cast_ms":100,"trigger_delay_ms":200,
                                  "keep_current_target":true})")),
            "ok");
  const CardDef& hero = l.row("Base_hero");
  // The base is kept as a row number, and Base is row 0. An optional holding 0 is different from
  // an empty one, which is why the whole optional is compared.
  EXPECT_EQ(hero.form_of, std::optional<std::uint16_t>(0));
  EXPECT_TRUE(hero.summon_only);
  EXPECT_EQ(hero.unit_name, "BaseHero");
  // The shield at creation is the given share of the shield's hitpoints with the fraction dropped:
  // 301 * 50 / 100 = 150.5, stored as 150.
  EXPECT_EQ(hero.shield_hitpoints, 150);
  ASSERT_TRUE(hero.ability);
  EXPECT_EQ(hero.ability->cost, 3);
  EXPECT_EQ(hero.ability->cast_ms, 100);
  EXPECT_EQ(hero.ability->trigger_ms, 200);
  EXPECT_TRUE(hero.ability->keep_target);
  EXPECT_TRUE(hero.ability->effect.is<AbilityEffect::Slap>());

  // Both ends of the allowed range: 0 % leaves no shield and 100 % leaves all 301. Each share
  // needs its own catalogue, since Base takes one form.
  for (const auto& [pct, want] : {std::pair{0, 0}, std::pair{100, 301}}) {
    Loader k;
    // The raw string stops right after the colon, and the number and the closing brace are added
    // to it, giving for example "spawn_shield_pct":100}.
    const std::string patch =
        R"({"shield_hitpoints":301,"spawn_shield_pct":)" + std::to_string(pct) + "}";
    ASSERT_EQ(k.verdict(element(SLAP, patch)), "ok");
    EXPECT_EQ(k.row("Base_hero").shield_hitpoints, want);
  }
}

// ---- the action graph -------------------------------------------------------------------

TEST(LoadHeroForm, SomeKindsDropTheRowsActionGraphBeforeConversion) {
  constexpr std::string_view LEVEL_UP =
      R"({"kind":"level_up","levels":[1,2],"heal_missing_pct":50,
          "quest":{"start_delay_ms":0,"interval_ms":1000,"per_hit_ms":0,"max_resets":0}})";
  // The same graph is patched into the row for both loads, so the effect kind is the only thing
  // that decides. For level_up the graph is dropped and the row converts; for slap it is still
  // there and conversion refuses it, listing its class types and spawns.
  const std::string graph = R"({"action_graph":{"class_types":["ActionQuest","ActionLevel"],
                                 "spawns":["BuffType:Up"],"mechanic":true}})";
  Loader l;
  EXPECT_EQ(l.verdict(element(LEVEL_UP, graph)), "ok");
  EXPECT_EQ(Loader().verdict(element(SLAP, graph)),
            "the unit runs an action graph this loader does not read (ActionQuest, ActionLevel; "
            "spawns BuffType:Up)");
}

// ---- the units a hero row puts down -----------------------------------------------------

// The element with the given tables.
json::Value with_tables(json::Value e, std::string_view tables) {
  // `tables` sits in the element beside `ability`. Its `units` and `area_effect_objects` are the
  // form's own records, apart from those the Loader holds for the files.
  e.insert("tables", tree(tables));
  return e;
}

// Has death damage and a radius but no hitpoints and no hit speed, which is what lets it pass as a
// plain death bomb. Its kind says troop on purpose: the stored row must be a building all the
// same.
constexpr std::string_view BOMB =
    R"({"name":"Bomb","kind":"troop","rarity":"Common","deploy_time_ms":3000,"death_damage":110,
        "death_damage_radius_milli":3000,"collision_radius_milli":450})";

TEST(LoadHeroForm, DeathSpawnUnitIsAPlainDeathBombOfItsOwnTable) {
  const std::string dies = R"({"death_spawn":{"character":"Bomb"}})";
  // Patches the bomb's record and wraps it in a units table. The table's key stays Bomb whatever
  // the patch does, so renaming the record to Base still finds it, and the clash appears only when
  // its row is stored.
  auto bomb = [](std::string_view patch) {
    return R"({"units":{"Bomb":)" + text_of(patched(tree(BOMB), patch)) + "}}";
  };
  // The cases go from a missing record through one that cannot be read or converted to one that
  // converts but is no plain bomb: with hitpoints, a hit speed and no death damage it would be an
  // ordinary unit.
  const struct {
    std::string tables, want;
  } cases[] = {
      {"{}", "death spawn Bomb: no units record"},
      {R"({"units":{"Bomb":5}})", "death spawn Bomb: not an object"},
      {bomb(R"({"hitpoints":"x"})"), "death spawn Bomb: invalid type: string \"x\", expected i32"},
      {bomb(R"({"rarity":null})"), "death spawn Bomb: missing rarity"},
      {bomb(R"({"hitpoints":100,"hit_speed_ms":1000,"death_damage":null})"),
       "death spawn Bomb is not a plain death bomb; not simulated on a hero form"},
      {bomb(R"({"rarity":"Mythic"})"), "death spawn Bomb: rarity Mythic not in rarities.csv"},
      {bomb(R"({"name":"Base"})"), "a name already loaded"},
      {bomb("{}"), "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tables);
    EXPECT_EQ(Loader().verdict(with_tables(element(SLAP, dies), c.tables)), c.want);
  }

  Loader l;
  ASSERT_EQ(l.verdict(with_tables(element(SLAP, dies), bomb("{}"))), "ok");
  const std::uint16_t h = *l.db.index("Base_hero");
  // The hero needs no other unit here, so the bomb takes the row directly after it.
  const CardDef& unit = l.db.row(h + 1);
  EXPECT_EQ(unit.name, "Bomb");
  EXPECT_EQ(unit.kind, CardKind::Building);  // whatever its record says
  EXPECT_TRUE(unit.summon_only);
  // The hero's death spawn must hold the bomb's final row number, which is known only from where
  // the two rows end up in the catalogue.
  EXPECT_EQ(l.db.row(h).death_spawn->unit, h + 1);
}

TEST(LoadHeroForm, DeathAreaEffectFromItsOwnTableOrTheFiles) {
  constexpr std::string_view BOOM =
      R"({"name":"Boom","life_duration_ms":1,"radius_milli":2000,"damage":120,
          "only_enemies":true,"hits_ground":true})";
  const std::string dies = R"({"death_area_effect":"Boom"})";
  {
    Loader l;
    // The same Loader is used again below: the refusal for the missing record leaves Base free and
    // the hero's name unused, so adding the area is all it takes for the second try to load.
    EXPECT_EQ(l.verdict(element(SLAP, dies)), "death area effect Boom: no record");
    l.areas.emplace("Boom", json::from_tree<RawAreaEffect>(tree(BOOM)).value());
    ASSERT_EQ(l.verdict(element(SLAP, dies)), "ok");
    const CardDef& hero = l.row("Base_hero");
    ASSERT_TRUE(hero.death_area_effect);
    EXPECT_TRUE(hero.death_area_effect->placement.is<SpellPlacement::Anywhere>());
    // 2000 thousandths times 18 gives 36000, for an area's radius as for the lengths of a card
    // row.
    EXPECT_EQ(hero.death_area_effect->shape.get_if<SpellShape::AreaEffect>()->hit.radius, 36000);
  }
  {
    // The form's own area is taken before the file's.
    Loader l;
    // The file's Boom has nothing but a name, while the form's own has a lifetime, a radius and
    // damage.
    l.areas.emplace("Boom", json::from_tree<RawAreaEffect>(tree(R"({"name":"Boom"})")).value());
    ASSERT_EQ(l.verdict(with_tables(element(SLAP, dies), R"({"area_effect_objects":{"Boom":)" +
                                                             std::string(BOOM) + "}}")),
              "ok");
  }
  // The area releases Skeleton, which is in the catalogue, so the refusal is about releasing units
  // at all and not about a missing one. Tomb monsters are the kind whose death areas may do this.
  const std::string releasing =
      R"({"area_effect_objects":{"Boom":{"name":"Boom","life_duration_ms":1000,
          "schedule":{"root":"G","entries":[{"delay_ms":0,"class":"ActionSpawnToLocation",
          "spawn_type":"CharacterType","spawn":"Skeleton","action":"S1","use_deploy":true,
          "deploy_time_ms":500,"x":{"form":"nearer_wall_mirror","offset_milli":0},
          "y":{"form":"team_y_direction","offset_milli":0}}]}}}})";
  EXPECT_EQ(Loader().verdict(with_tables(element(SLAP, dies), releasing)),
            "death area effect Boom releases units; not simulated on a hero form");
}

TEST(LoadHeroForm, AnyOtherUnitTheRowPutsDownIsRefused) {
  // Gob has neither a row in the catalogue nor a record in the form. The refusal names the unit
  // and, in brackets, the field that asks for it.
  const std::string spawner =
      R"({"spawner":{"character":"Gob","number":1,"interval_ms":500,"pause_time_ms":1000}})";
  EXPECT_EQ(Loader().verdict(element(SLAP, spawner)),
            "its unit needs Gob (Spawner), which is not loaded for a hero form");
}

// ---- how each kind's rows are stored ----------------------------------------------------

struct Stored {
  // Keeps the catalogue alive next to the hero's row number, so the units stored behind the hero
  // can be checked by their distance from it.
  Loader l;
  std::uint16_t h = 0;
  const CardDef& hero() const { return l.db.row(h); }
  const AbilityEffect& effect() const { return hero().ability->effect; }
  // Row at distance k from the hero: at(1) is the first unit stored for it, at(2) the second.
  const CardDef& at(int k) const { return l.db.row(static_cast<std::uint16_t>(h + k)); }
  // Number of rows behind the hero. With the hero at row 7 of 10 rows this is 10 - 7 - 1 = 2, so a
  // unit stored twice or not at all changes it.
  std::size_t after() const { return l.db.rows.size() - h - 1; }
};

// Loads the element into a fresh catalogue and finds its hero row.
void store(Stored& s, json::Value e) {
  // The result goes back through `s` because GoogleTest's ASSERT macros return without a value and
  // so need a void function.
  const std::string v = s.l.verdict(std::move(e));
  ASSERT_EQ(v, "ok");
  ASSERT_FALSE(s.l.db.hero_form_links.empty());
  // The last link belongs to the load just made, and its second number is the hero's row.
  s.h = s.l.db.hero_form_links.back().second;
  EXPECT_EQ(s.h + 1 + s.after(), s.l.db.rows.size());
}

// The unit record most kinds below start from. Its kind is building, so a stored row that says
// Troop shows that the loader chose the kind and did not copy it.
constexpr std::string_view TROOPER =
    R"({"name":"Trooper","kind":"building","rarity":"Common","hitpoints":100,"damage":60,
        "hit_speed_ms":1000,"speed":90,"range_milli":500,"collision_radius_milli":400})";

TEST(LoadHeroForm, SpawnAheadStoresItsUnitRightAfterTheHero) {
  // Both records are offered but the effect names only Turret. Turret's own kind is troop while
  // its source table is buildings, so the two disagree and the test can tell which one counts.
  const std::string tables = R"({"units":{"Turret":)" +
                             text_of(patched(tree(TROOPER), R"({"name":"Turret","kind":"troop",
                                 "source_table":"buildings","speed":0})")) +
                             R"(,"Trooper":)" + std::string(TROOPER) + "}}";
  constexpr std::string_view AHEAD =
      R"({"kind":"spawn_ahead","unit":"Turret","use_deploy":true,"relative_y":5,
          "validate_as_building":true,"via":"x"})";
  Stored s;
  store(s, with_tables(element(AHEAD), tables));
  const auto& ahead = *s.effect().get_if<AbilityEffect::SpawnAhead>();
  // References to units are stored as catalogue rows, not names; the hero's unit comes directly
  // after it.
  EXPECT_EQ(ahead.unit, s.h + 1);
  // The effect has no relative_x, and a missing one counts as 0.
  EXPECT_EQ(ahead.relative_x, 0);
  EXPECT_EQ(ahead.relative_y, 5);  // as the table gives it
  EXPECT_TRUE(ahead.validate_as_building);
  // The source table decides: `buildings` makes a building out of a record that calls itself a
  // troop.
  EXPECT_EQ(s.at(1).kind, CardKind::Building);
  EXPECT_TRUE(s.at(1).summon_only);
  // Trooper is in the table too, but nothing refers to it, so no row is made for it.
  EXPECT_EQ(s.after(), 1u);

  // Without a source table the unit is a troop, whatever its own kind.
  Stored t;
  store(t, with_tables(element(R"({"kind":"spawn_ahead","unit":"Trooper","use_deploy":true})"),
                       tables));
  EXPECT_EQ(t.at(1).kind, CardKind::Troop);

  // A unit put down by an ability may not bring in a further unit. The refusal gives the record's
  // path, units.Turret, the unit it asks for and the field that asks.
  const std::string spawning = R"({"units":{"Turret":)" +
                               text_of(patched(tree(TROOPER), R"({"name":"Turret",
                                   "death_spawn":{"character":"Trooper"}})")) +
                               "}}";
  EXPECT_EQ(Loader().verdict(with_tables(element(AHEAD), spawning)),
            "ability Hit: units.Turret needs Trooper (DeathSpawn); not simulated on an ability's "
            "unit");
}

TEST(LoadHeroForm, ThrowStoresItsUnitWithItsLandingAndTheDeathBombLast) {
  constexpr std::string_view THROW =
      R"({"kind":"throw","seek_delay_ms":50,"spawn_delay_ms":50,"ramp_start_ms":50,
          "ramp_every_ms":150,"failsafe_start_ms":50,"failsafe_every_ms":500,"unit":"Trooper",
          "speeds":[201,203],"landing":{"radius_milli":2000,"damage":103,
          "crown_tower_damage_percent":10},"radius_milli":6500,"unit_deploy_ms":500,
          "start_offset_milli":250})";
  // The table holds the thrown unit and the bomb together. Their rows follow the loader's order,
  // thrown unit first and death bomb last.
  const std::string tables =
      R"({"units":{"Trooper":)" + std::string(TROOPER) + R"(,"Bomb":)" + std::string(BOMB) + "}}";
  Stored s;
  store(s, with_tables(element(THROW, R"({"death_spawn":{"character":"Bomb"}})"), tables));
  const auto& t = *s.effect().get_if<AbilityEffect::Throw>();
  EXPECT_EQ(t.unit, s.h + 1);
  // Both lengths are multiplied by 18, 6500 to 117000 and 250 to 4500, while the speeds and the
  // times are kept as given.
  EXPECT_EQ(t.radius, 117000);
  EXPECT_EQ(t.start_offset, 4500);
  EXPECT_EQ(t.unit_deploy_ms, 500);
  EXPECT_EQ(t.speeds, (std::vector<std::int32_t>{201, 203}));
  const CardDef& thrown = s.at(1);
  EXPECT_EQ(thrown.kind, CardKind::Troop);
  // The landing is not kept in the ability: it becomes the thrown unit's area effect on spawning.
  // Its damage of 103 and its 10 % for crown towers are carried over and the radius of 2000
  // becomes 36000. Comparing the debug text also fixes the flags the JSON leaves out.
  EXPECT_EQ(debug_string(thrown.spawn_area_effect),
            "Some(SpellDef { shape: AreaEffect { hit: SpellHit { damage: 103, crown_pct: 10, "
            "radius: 36000, hits_air: false, hits_ground: true, only_enemies: true, "
            "only_own_troops: false, ignore_buildings: false, no_effect_to_crown_towers: false, "
            "knockback: None, buff: None, buff2: None, caps_buff_time: false, controls_buff: "
            "false } }, placement: Anywhere })");
  // The hero's death bomb must come after the ability's unit. If the order changed, the row
  // numbers held by the ability and by the death spawn would have to change with it.
  EXPECT_EQ(s.at(2).name, "Bomb");
  EXPECT_EQ(s.hero().death_spawn->unit, s.h + 2);
  EXPECT_EQ(s.after(), 2u);
}

// An air form that passes: it has a flying height and a projectile that leaves nothing behind. Its
// height of 3500 has to equal flying_height_milli in LIFT.
constexpr std::string_view AIR =
    R"({"name":"Air","rarity":"Common","hitpoints":330,"hit_speed_ms":1400,"speed":60,
        "range_milli":5500,"collision_radius_milli":500,"attacks_air":true,"flying_height":3500,
        "projectile":{"name":"AirShot","speed":600,"damage":140,"homing":true}})";
// `reach` joins two areas with different roles: `tornado` pulls in pulses, every 50 ms for 1000
// ms, and `damage` is a single hit. The loader checks each for its shape.
constexpr std::string_view LIFT =
    R"({"kind":"ground_to_air","transition_ms":200,"total_ms":5000,
        "buff":{"name":"Lift","hit_speed_multiplier_raw":130},"buff_ms":5000,"air_unit":"Air",
        "flying_height_milli":3500,"instant_range_milli":5500,
        "reach":{"offset_y_milli":1000,
          "tornado":{"name":"Pull","life_duration_ms":1000,"radius_milli":2000,"hit_speed_ms":50,
            "buff":{"name":"Attract","attract_percentage":150},"buff_time_ms":50,
            "only_enemies":true,"hits_ground":true,"hits_air":true,"controls_buff":true},
          "damage":{"name":"Bang","life_duration_ms":1,"radius_milli":2000,"damage":120,
            "crown_tower_damage_percent":30,"only_enemies":true,"hits_ground":true,
            "hits_air":true}}})";

TEST(LoadHeroForm, GroundToAirGivesItsAirFormThePullingShot) {
  auto tables = [](std::string_view air_patch) {
    return R"({"units":{"Air":)" + text_of(patched(tree(AIR), air_patch)) + "}}";
  };
  Stored s;
  store(s, with_tables(element(LIFT), tables("{}")));
  const auto& lift = *s.effect().get_if<AbilityEffect::GroundToAir>();
  EXPECT_EQ(lift.unit, s.h + 1);
  // 5500 * 18 = 99000; a lift without an instant range is refused below.
  EXPECT_EQ(lift.instant_range, 99000);
  EXPECT_EQ(lift.buff.time_ms, 5000);
  const CardDef& air = s.at(1);
  EXPECT_TRUE(air.summon_only);
  // The reach's offset is stored on the air form as the distance its shot's area lies ahead: 1000
  // * 18 = 18000. The area itself goes on the same row, not into the ability.
  EXPECT_EQ(air.projectile_area_ahead, 18000);
  ASSERT_TRUE(air.projectile_area);
  // The two areas are folded into one Echo: the damage area supplies the hit, 120, and the tornado
  // becomes the pulsing area in `then`.
  const auto* echo = air.projectile_area->shape.get_if<SpellShape::Echo>();
  ASSERT_TRUE(echo);
  EXPECT_EQ(echo->hit.damage, 120);
  EXPECT_TRUE(echo->then->is<SpellShape::PulsingAreaEffect>());

  // A case changes the air form's record or the effect. In the last two the tornado is a single
  // hit both times: with a damage area that pulses as well, the damage area is reported, and once
  // that is one hit the tornado is.
  const struct {
    std::string air_patch, lift_patch, want;
  } cases[] = {
      {R"({"projectile":null})", "{}",
       "ability Hit: Air is not a flying shooter whose shot leaves nothing of its own"},
      {R"({"flying_height":0})", "{}",
       "ability Hit: Air is not a flying shooter whose shot leaves nothing of its own"},
      {"{}", R"({"flying_height_milli":63})",
       "ability Hit: a lift to Some(63), where its air form flies at 3500"},
      {"{}", R"({"flying_height_milli":null})",
       "ability Hit: a lift to None, where its air form flies at 3500"},
      {R"({"rarity":"Mythic"})", "{}", "ability Hit: units.Air: rarity Mythic not in rarities.csv"},
      {R"({"death_spawn":{"character":"Air"}})", "{}",
       "ability Hit: units.Air needs Air (DeathSpawn); not simulated on an air form"},
      {"{}", R"({"instant_range_milli":0})", "ability Hit: a lift with no instant range"},
      {"{}", R"({"reach":{"offset_y_milli":0,"tornado":{"name":"Pull","life_duration_ms":1,
                 "radius_milli":2000,"damage":5,"hits_ground":true},
                 "damage":{"name":"Bang","life_duration_ms":1000,"radius_milli":2000,
                 "hit_speed_ms":100,"buff":{"name":"Slow","speed_multiplier_raw":-30},
                 "buff_time_ms":100,"hits_ground":true}}})",
       "ability Hit: its damage area is not one hit"},
      {"{}", R"({"reach":{"offset_y_milli":0,"tornado":{"name":"Pull","life_duration_ms":1,
                 "radius_milli":2000,"damage":5,"hits_ground":true},
                 "damage":{"name":"Bang","life_duration_ms":1,"radius_milli":2000,
                 "damage":120,"hits_ground":true}}})",
       "ability Hit: its pulling area is not a plain pulsing area"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.air_patch + " " + c.lift_patch);
    // element() takes its effect as text, so the patched tree is written out and parsed again.
    EXPECT_EQ(Loader().verdict(with_tables(element(text_of(patched(tree(LIFT), c.lift_patch))),
                                           tables(c.air_patch))),
              c.want);
  }
}

TEST(LoadHeroForm, DecoyWarpStoresAStandingDecoy) {
  const std::string arrow =
      R"({"name":"Arrow","speed":1500,"damage":180,"crown_tower_damage_percent":40,
          "projectile_range_milli":9000,"projectile_radius_milli":450,"aoe_to_ground":true})";
  const std::string decoy =
      R"({"kind":"decoy_warp","buff":{"name":"Hide","invisible":true},"buff_ms":100,
          "buff_delay_ms":50,"warp_y_milli":-3500,"warp_delay_ms":100,"decoy_delay_ms":0,
          "unit":"Dummy","use_deploy":true,"no_move":true,"decoy_life_ms":7000,"power_ms":7000,
          "power":{"middle":)" +
      arrow + R"(,"side":)" + arrow + R"(,"count":2,"distance_milli":1500}})";
  // Starts as a building with a speed of 40, and both are expected to change when the decoy is
  // stored.
  const std::string tables = R"({"units":{"Dummy":)" +
                             text_of(patched(tree(TROOPER), R"({"name":"Dummy","speed":40})")) +
                             "}}";
  Stored s;
  store(s, with_tables(element(decoy), tables));
  const DecoyWarpDef& d = s.effect().get_if<AbilityEffect::DecoyWarp>()->def;
  EXPECT_EQ(d.decoy, s.h + 1);
  // The warp's distance stays as given, -3500, without the factor of 18. The distance between the
  // arrows below is multiplied: 1500 becomes 27000.
  EXPECT_EQ(d.warp_y, -3500);
  EXPECT_EQ(d.power.distance, 27000);
  EXPECT_EQ(d.power.middle.crown_pct, 40);
  EXPECT_EQ(d.buff.time_ms, 100);
  // The decoy's holding buff has no record in the JSON. The loader makes it and names it after the
  // ability, "Hit decoy stay". Comparing whole BuffDefs means that any field beyond these two
  // flags would fail the test.
  BuffDef stay;
  stay.no_pushed_by_ally = true;
  stay.no_pushed_by_enemy = true;
  EXPECT_EQ(s.l.buffs.row(d.stay), stay);
  EXPECT_EQ(s.l.buffs.names(d.stay), std::vector<std::string>{"Hit decoy stay"});
  // no_move takes the record's speed of 40 down to 0.
  EXPECT_EQ(s.at(1).speed, 0);
  EXPECT_EQ(s.at(1).kind, CardKind::Troop);
}

TEST(LoadHeroForm, SiegeStoresItsFarShooterAndMovesTheHerosShot) {
  // The far and near entries carry different projectiles and start radii. The far one must agree
  // with the Sieger record, which stands in for the hero at long range.
  const std::string siege =
      R"({"kind":"siege","buff":{"name":"Root","speed_multiplier_raw":-100},"buff_ms":7300,
          "hit_speed_multiplier":130,"unit":"Sieger","range_milli":11500,
          "sight_range_milli":11500,"normal_start_radius_milli":800,"no_attack_ms":2300,
          "reset_target_ms":2300,"near_range_milli":3000,
          "far":{"projectile":{"name":"Far","speed":400,"damage":160},"start_radius_milli":150},
          "near":{"projectile":{"name":"Near","speed":400,"damage":120},
                  "start_radius_milli":2000}})";
  // The record repeats the effect's far side: the same projectile, a start radius of 150, and
  // range and sight range of 11500. Changing one of the two places without the other makes the
  // load fail.
  auto tables = [](std::string_view patch) {
    return R"({"units":{"Sieger":)" +
           text_of(patched(tree(R"({"name":"Sieger","rarity":"Common","hitpoints":1100,
               "damage":160,"hit_speed_ms":2500,"speed":0,"range_milli":11500,
               "sight_range_milli":11500,"collision_radius_milli":600,
               "projectile_start_radius_milli":150,
               "projectile":{"name":"Far","speed":400,"damage":160}})"),
                           patch)) +
           "}}";
  };
  Stored s;
  store(s, with_tables(element(siege), tables("{}")));
  const SiegeDef& d = s.effect().get_if<AbilityEffect::Siege>()->def;
  EXPECT_EQ(d.unit, s.h + 1);
  // 2000 * 18 = 36000 for the near shot's start, and 3000 * 18 = 54000 for the range within which
  // it applies.
  EXPECT_EQ(d.near_start, 36000);
  EXPECT_EQ(d.near_range, 54000);
  EXPECT_EQ(d.buff.time_ms, 7300);
  // The faster attack is a second buff made by the loader from hit_speed_multiplier. It has no
  // time of its own in the JSON and takes buff_ms, so it ends with the root.
  EXPECT_EQ(d.rate.time_ms, 7300);
  EXPECT_EQ(s.l.buffs.row(d.rate.buff).hit_speed_pct, 130);
  EXPECT_EQ(s.l.buffs.names(d.rate.buff), std::vector<std::string>{"Hit siege rate"});
  // normal_start_radius_milli is written to the hero's own row, 800 * 18 = 14400, although it is
  // given in the ability.
  EXPECT_EQ(s.hero().projectile_start_radius, 14400);

  const std::string not_shooter = "ability Hit: Sieger is not the far entry's shooter";
  // The shooter cases make the unit and the far entry disagree from either side. The next ones
  // concern the projectiles' names: two unnamed entries count as the same row, as do two called
  // Far, while one named and one unnamed load. For the hold, 0 is allowed and a negative value is
  // not.
  const struct {
    std::string siege_patch, unit_patch, want;
  } cases[] = {
      {"{}", R"({"projectile_start_radius_milli":2000})", not_shooter},
      {"{}", R"({"sight_range_milli":11000})", not_shooter},
      {R"({"range_milli":null})", "{}", not_shooter},
      {"{}", R"({"projectile":null,"range_milli":500})", not_shooter},
      {R"({"far":{"projectile":{"speed":400},"start_radius_milli":150},
           "near":{"projectile":{"speed":400},"start_radius_milli":2000}})",
       "{}", "ability Hit: its two entries fire one row"},
      {R"({"near":{"projectile":{"name":"Far"},"start_radius_milli":2000}})", "{}",
       "ability Hit: its two entries fire one row"},
      {R"({"near":{"projectile":{"speed":400},"start_radius_milli":2000}})", "{}", "ok"},
      {"{}", R"({"rarity":"Mythic"})",
       "ability Hit: units.Sieger: rarity Mythic not in rarities.csv"},
      {R"({"no_attack_ms":0})", "{}", "ok"},
      {R"({"no_attack_ms":-1})", "{}", "ability Hit: a siege's hold"},
      {R"({"reset_target_ms":null})", "{}", "ability Hit: a siege's target reset"},
      {R"({"near_range_milli":0})", "{}", "ability Hit: a siege with no near range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.siege_patch + " " + c.unit_patch);
    EXPECT_EQ(Loader().verdict(with_tables(element(text_of(patched(tree(siege), c.siege_patch))),
                                           tables(c.unit_patch))),
              c.want);
  }
}

TEST(LoadHeroForm, FlagSpawnsStoreTheFlagAndEachUnitOnce) {
  // Three spawns but only two different units: Gob twice, and the flag once more as a spawn of its
  // own ability.
  const std::string flag =
      R"({"kind":"flag_spawns","unit":"Flag","card_group":["Base"],"window_ms":5000,
          "fade_ms":1500,"kill_ms":450,
          "spawns":[{"unit":"Gob","dx_milli":-1000,"dy_milli":500,"delay_ms":0},
                    {"unit":"Gob","dx_milli":0,"dy_milli":500,"delay_ms":100},
                    {"unit":"Flag","dx_milli":1000,"dy_milli":0,"delay_ms":200}]})";
  const std::string tables =
      R"({"units":{"Flag":{"name":"Flag","rarity":"Common","hitpoints":100,
          "collision_radius_milli":500},"Gob":)" +
      text_of(patched(tree(TROOPER), R"({"name":"Gob"})")) + "}}";
  Stored s;
  store(s, with_tables(element(flag), tables));
  const FlagSpawnsDef& f = s.effect().get_if<AbilityEffect::FlagSpawns>()->def;
  // One row for the flag and one for Gob, however often the spawns name them.
  EXPECT_EQ(s.after(), 2u);
  EXPECT_EQ(f.flag, s.h + 1);
  // The group's names are turned into catalogue rows; Base is row 0.
  EXPECT_EQ(f.group, std::vector<std::uint16_t>{0});
  ASSERT_EQ(f.spawns.size(), 3u);
  // The offsets are multiplied by 18 and keep their sign: -1000 becomes -18000 and 500 becomes
  // 9000. The delay stays in milliseconds.
  EXPECT_EQ(f.spawns[0], (FlagSpawn{static_cast<std::uint16_t>(s.h + 2), -18000, 9000, 0}));
  EXPECT_EQ(f.spawns[1].unit, s.h + 2);
  EXPECT_EQ(f.spawns[2].unit, s.h + 1);  // the flag itself, not loaded twice
  // The hiding buff is made by the loader under the ability's name and lasts the whole battle, so
  // it does not run out by itself.
  EXPECT_EQ(f.hide.time_ms, WHOLE_BATTLE_MS);
  EXPECT_EQ(s.l.buffs.names(f.hide.buff), std::vector<std::string>{"Hit flag"});
  const CardDef& row = s.at(1);
  EXPECT_EQ(row.kind, CardKind::Building);
  // The flag's record gives no hit speed, and the row is still accepted with 0.
  EXPECT_EQ(row.hit_speed_ms, 0);
  // The flag answers the hero's button; its units do not.
  EXPECT_EQ(row.ability, s.hero().ability);
  EXPECT_FALSE(s.at(2).ability);

  // The limits differ by field: the window must be above 0, while the fade and the kill time may
  // be 0. The kill time may not be left out, though. A group member has to be a loaded card, so
  // the summon-only Spawned is refused just like an unknown name.
  const struct {
    std::string patch, want;
  } cases[] = {
      {R"({"card_group":["Spawned"]})",
       "ability Hit: its card group's Spawned is not a loaded card"},
      {R"({"card_group":["Nobody"]})", "ability Hit: its card group's Nobody is not a loaded card"},
      {R"({"card_group":[]})", "ability Hit: a flag that makes nothing or answers no play"},
      {R"({"spawns":[]})", "ability Hit: a flag that makes nothing or answers no play"},
      {R"({"spawns":[{"unit":"Gob","dx_milli":0,"dy_milli":0,"delay_ms":-1}]})",
       "ability Hit: a flag's spawn delay"},
      {R"({"spawns":[{"unit":"Ghost","dx_milli":0,"dy_milli":0,"delay_ms":0}]})",
       "ability Hit: no units record Ghost"},
      {R"({"window_ms":0})", "ability Hit: a flag with no window"},
      {R"({"fade_ms":-1})", "ability Hit: a flag's fade"},
      {R"({"fade_ms":0,"kill_ms":0})", "ok"},
      {R"({"kill_ms":null})", "ability Hit: a flag's kill"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.patch);
    EXPECT_EQ(Loader().verdict(with_tables(element(text_of(patched(tree(flag), c.patch))), tables)),
              c.want);
  }
}

// A throw whose spawn projectile rolls on and releases Barb. The base, Log, is not in the small
// catalogue, so add_log_card has to run before this element is loaded.
constexpr std::string_view LOG_ROW =
    R"({"name":"Log_hero","kind":"spell","elixir":2,"rarity":"Epic","form_of":"Log",
        "projectile":{"name":"Throw","speed":1000,"min_distance_milli":2000,
          "spawn_projectile":{"name":"Rolling","speed":150,"damage":160,
            "crown_tower_damage_percent":20,"aoe_to_ground":true,"only_enemies":true,
            "pushback_milli":600,"projectile_range_milli":6500,"projectile_radius_milli":1300,
            "projectile_radius_y_milli":600,"spawn_character":"Barb",
            "spawn_character_count":1,"spawn_character_deploy_time_ms":500}},
        "spell":{"spell_as_deploy":true,"can_place_on_buildings":true,
                 "can_deploy_on_enemy_side":false}})";
// `unit` has to name what the hero's own roll releases, Barb. `roll` is a second projectile, which
// becomes a spell row of its own.
constexpr std::string_view REROLL =
    R"({"kind":"reroll","unit":"Barb","heal_missing_pct":50,"spawn_delay_ms":350,
        "offset_y_milli":-1000,"deploy_ms":1000,
        "roll":{"name":"ReRolling","speed":150,"damage":150,"crown_tower_damage_percent":20,
          "projectile_range_milli":6500,"projectile_radius_milli":1300,
          "projectile_radius_y_milli":600,"pushback_milli":600,"aoe_to_ground":true,
          "only_enemies":true}})";

// The re-roll's log card at the end of the small catalogue.
json::Value log_element(std::string_view row_patch = "{}") {
  // Built from LOG_ROW instead of through element(), whose row is a troop. row_patch changes the
  // card row only; the ability and the Barb record go in afterwards.
  json::Value e = patched(tree(LOG_ROW), row_patch);
  e.insert("ability", ability_tree(tree(REROLL)));
  e.insert("tables", tree(R"({"units":{"Barb":)" +
                          text_of(patched(tree(TROOPER), R"({"name":"Barb"})")) + "}}"));
  return e;
}
// Adds what LOG_ROW needs: a spell called Log with the same elixir and rarity, and the Epic rarity
// row that small_db does not have.
void add_log_card(Loader& l) {
  CardDef log;
  log.name = "Log";
  log.kind = CardKind::Spell;
  log.rarity = "Rare";
  log.elixir = 2;
  log.rarity = "Epic";
  l.db.rarities.push_back(RarityRow{"Epic", {}, 11, 5});
  (void)l.db.push(log);
}

TEST(LoadHeroForm, ReRollStoresTheRollsUnitThenTheLog) {
  Stored s;
  add_log_card(s.l);
  store(s, log_element());
  const ReRollDef& d = s.effect().get_if<AbilityEffect::ReRoll>()->def;
  // Two rows: the released unit and the re-roll's log. The unit is shared by the roll and the
  // ability, so it is stored once.
  EXPECT_EQ(s.after(), 2u);
  EXPECT_EQ(d.unit, s.h + 1);
  EXPECT_EQ(d.log, s.h + 2);
  EXPECT_EQ(s.at(1).name, "Barb");
  // The log's row has no name in the JSON; it is the hero's name with _reroll added.
  EXPECT_EQ(s.at(2).name, "Log_hero_reroll");
  // The unit the hero's own roll releases is the same row, and carries the hero's ability.
  const SpellShape* shape = &s.hero().spell->shape;
  // A spell's shape may wrap another one. The walk follows each Strikes to what it delivers and
  // stops at the first shape that is something else.
  while (const auto* strikes = shape->get_if<SpellShape::Strikes>())
    shape = &**strikes->def->delivery;
  // Stays null when the inner shape is neither a projectile nor a roll. The check below therefore
  // tests the pointer first and then the optional it points to.
  const std::optional<SpawnDef>* spawn = nullptr;
  if (const auto* p = shape->get_if<SpellShape::Projectile>()) spawn = &p->spawn;
  if (const auto* r = shape->get_if<SpellShape::Rolling>()) spawn = &r->spawn;
  ASSERT_TRUE(spawn && *spawn);
  EXPECT_EQ((*spawn)->unit, s.h + 1);
  EXPECT_EQ(s.at(1).ability, s.hero().ability);
  EXPECT_FALSE(s.at(2).ability);
  EXPECT_TRUE(s.at(2).spell->shape.is<SpellShape::Rolling>());
}

TEST(LoadHeroForm, ReRollWithoutItsRollsUnit) {
  // A roll that releases another unit is refused while the uses are walked.
  {
    Loader l;
    add_log_card(l);
    json::Value e = log_element();
    // Only the ability is changed to Other; the roll still releases Barb. Barb then counts as a
    // unit that nothing loads for this form.
    e.insert("ability", ability_tree(patched(tree(REROLL), R"({"unit":"Other"})")));
    EXPECT_EQ(l.verdict(std::move(e)),
              "its unit needs Barb (Spell), which is not loaded for a hero form");
  }
  // A roll that releases nothing loads its definition and fails only when stored: the hero row
  // stays behind under its name, with no pair.
  {
    Loader l;
    add_log_card(l);
    const std::size_t rows = l.db.rows.size();
    json::Value e = log_element();
    (void)e.pointer("/projectile/spawn_projectile")->remove("spawn_character");
    EXPECT_EQ(l.verdict(std::move(e)), "a re-roll form whose roll releases no unit");
    // One row more than before, unlike the refusals of the frame test, where the count stays the
    // same.
    EXPECT_EQ(l.db.rows.size(), rows + 1);
    EXPECT_TRUE(l.db.index("Log_hero"));
    EXPECT_TRUE(l.db.hero_form_links.empty());
  }
  {
    Loader l;
    add_log_card(l);
    json::Value e = log_element();
    // Barb has a record here, yet a released unit that needs another unit is refused even when
    // that unit is itself.
    e.pointer("/tables/units/Barb")->insert("death_spawn", tree(R"({"character":"Barb"})"));
    EXPECT_EQ(l.verdict(std::move(e)),
              "its roll's unit Barb needs Barb (DeathSpawn); not simulated");
  }
}

TEST(LoadHeroForm, DismountStoresTheRiderThenItsMount) {
  const std::string dismount =
      R"({"kind":"dismount","unit":"Walker","mount":"Mount","no_collide_ms":1000,
          "hop_y_milli":-200,"hop_ms":50,"hops":10,"mount_hold_ms":1000,"blow_ms":500})";
  const std::string blow =
      R"({"name":"Blow","speed":1000,"damage":100,"radius_milli":2000,"aoe_to_ground":true})";
  // Gives the walker and the mount separate patches. The mount carries a deploy projectile, the
  // blow that a dismount requires; it is part of the unit's record and not of the ability.
  auto units = [&](std::string_view walker_patch, std::string_view mount_patch) {
    return R"({"units":{"Walker":)" +
           text_of(patched(patched(tree(TROOPER), R"({"name":"Walker"})"), walker_patch)) +
           R"(,"Mount":)" +
           text_of(patched(patched(tree(TROOPER), R"({"name":"Mount","kind":"building",
               "deploy_projectile":)" + blow + "}"),
                           mount_patch)) +
           "}}";
  };
  Stored s;
  // The charge has a special damage but neither a range nor a speed, the one form of it that is
  // dropped.
  store(s, with_tables(element(dismount), units(R"({"charge":{"damage_special":150}})", "{}")));
  const DismountDef& d = s.effect().get_if<AbilityEffect::Dismount>()->def;
  EXPECT_EQ(s.after(), 2u);
  EXPECT_EQ(d.walker, s.h + 1);
  EXPECT_EQ(d.mount, s.h + 2);
  // Kept as given, -200, like the decoy's warp: the factor of 18 is not applied to a hop.
  EXPECT_EQ(d.hop_y, -200);
  EXPECT_FALSE(s.at(1).charge);  // a charge that carries no range or speed is dropped
  EXPECT_EQ(s.at(2).kind, CardKind::Troop);
  EXPECT_TRUE(s.at(2).deploy_projectile);
  // The rider goes on answering the hero's ability button and the mount left behind does not, so
  // only the walker's row holds the ability.
  EXPECT_EQ(s.at(1).ability, s.hero().ability);
  EXPECT_FALSE(s.at(2).ability);

  // A charge with a range or a speed is kept, and converted whole.
  Stored c;
  store(c, with_tables(element(dismount),
                       units(R"({"charge":{"damage_special":150,"charge_range_raw":250,
                                 "charge_speed_multiplier_percent":200}})",
                             "{}")));
  EXPECT_TRUE(c.at(1).charge);
  // With a range the charge is kept, and then it must be complete: without its special damage the
  // conversion fails.
  EXPECT_EQ(Loader().verdict(with_tables(element(dismount),
                                         units(R"({"charge":{"charge_range_raw":250}})", "{}"))),
            "ability Hit: units.Walker: charge: no DamageSpecial");

  // The effect needs a mount, a hop, and times above 0. A hop distance of 0 is refused, while the
  // negative one in the base effect is fine, since the sign is only a direction.
  const struct {
    std::string dismount_patch, mount_patch, want;
  } cases[] = {
      {"{}", R"({"deploy_projectile":null})", "ability Hit: a mount with no spawn blow"},
      {R"({"mount":null})", "{}", "ability Hit: a dismount with no mount"},
      {R"({"hop_y_milli":0})", "{}", "ability Hit: a hop of nothing"},
      {R"({"hops":0})", "{}", "ability Hit: a dismount with no hop"},
      {R"({"no_collide_ms":null})", "{}", "ability Hit: a dismount with no no-collide time"},
      {R"({"hop_ms":0})", "{}", "ability Hit: a dismount with no hop clock"},
      {R"({"mount_hold_ms":0})", "{}", "ability Hit: a dismount with no mount hold"},
      {R"({"blow_ms":0})", "{}", "ability Hit: a dismount with no blow delay"},
      {"{}", R"({"rarity":"Mythic"})",
       "ability Hit: units.Mount: rarity Mythic not in rarities.csv"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.dismount_patch + " " + k.mount_patch);
    EXPECT_EQ(
        Loader().verdict(with_tables(element(text_of(patched(tree(dismount), k.dismount_patch))),
                                     units("{}", k.mount_patch))),
        k.want);
  }
}

// Has the kind, elixir and rarity of the catalogue's Tomb. Its spawner and its death spawn both
// name Skeleton, which has no record in the form's tables and must be found through the base.
constexpr std::string_view TOMB_ROW =
    R"({"name":"Tomb_hero","kind":"building","elixir":3,"rarity":"Rare","hitpoints":450,
        "hit_speed_ms":1000,"collision_radius_milli":1000,"deploy_time_ms":1000,
        "lifetime_ms":30000,"form_of":"Tomb",
        "spawner":{"character":"Skeleton","number":2,"interval_ms":500,"start_time_ms":1000,
                   "pause_time_ms":3500,"radius_milli":1000},
        "death_spawn":{"character":"Skeleton","count":4,"radius_milli":1000}})";
// The ability has two monsters, `unit` for the passive one and `active` for the other. The card
// group lists the hero form itself next to its base, so the form's own name has to resolve while
// it is being loaded.
constexpr std::string_view TOMB =
    R"({"kind":"tomb_monster","card_group":["Tomb","Tomb_hero"],"unit":"Passive",
        "active":"Active","hold":{"name":"Stand","speed_multiplier_raw":-100},"hold_ms":2000,
        "window_ms":1500,"fade_ms":1000,"kill_ms":100})";

// `skeleton` changes only what the monsters' death area releases. The hero row's spawner and death
// spawn keep Skeleton, so a test can break one side alone.
json::Value tomb_element(std::string_view skeleton = "Skeleton") {
  json::Value e = tree(TOMB_ROW);
  e.insert("ability", ability_tree(tree(TOMB)));
  // Both monsters are the same unit under different names and share one death area, Bones.
  auto monster = [](std::string_view name) {
    return text_of(patched(
        tree(TROOPER), R"({"name":")" + std::string(name) + R"(","death_area_effect":"Bones"})"));
  };
  // One schedule entry, put into the list twice below, so each monster's death releases two units.
  const std::string entry = R"({"delay_ms":0,"class":"ActionSpawnToLocation",
      "spawn_type":"CharacterType","spawn":")" +
                            std::string(skeleton) +
                            R"(","action":"S1","use_deploy":true,"deploy_time_ms":500,
      "x":{"form":"nearer_wall_mirror","offset_milli":-1000},
      "y":{"form":"team_y_direction","offset_milli":0}})";
  e.insert("tables", tree(R"({"units":{"Passive":)" + monster("Passive") + R"(,"Active":)" +
                          monster("Active") +
                          R"(},"area_effect_objects":{"Bones":{"name":"Bones",
                              "life_duration_ms":1000,"schedule":{"root":"G","entries":[)" +
                          entry + "," + entry + "]}}}}"));
  return e;
}

TEST(LoadHeroForm, TombMonstersLeaveTheBasesSkeletons) {
  Stored s;
  store(s, tomb_element());
  const std::uint16_t skeleton = *s.l.db.index("Skeleton");
  const TombMonsterDef& t = s.effect().get_if<AbilityEffect::TombMonster>()->def;
  // Only the two monsters are added. The skeletons are the base's row, used again and not stored a
  // second time.
  EXPECT_EQ(s.after(), 2u);
  EXPECT_EQ(t.passive, s.h + 1);
  EXPECT_EQ(t.active, s.h + 2);
  EXPECT_EQ(t.base, *s.l.db.index("Tomb"));
  EXPECT_EQ(t.hide.time_ms, WHOLE_BATTLE_MS);
  EXPECT_EQ(s.l.buffs.names(t.hide.buff), std::vector<std::string>{"Hit wait"});
  // The hero's row points at the catalogue's skeleton, the same row number the base's spawner
  // holds.
  EXPECT_EQ(s.hero().spawner->unit, skeleton);
  EXPECT_EQ(s.hero().death_spawn->unit, skeleton);
  for (int k : {1, 2}) {
    const CardDef& monster = s.at(k);
    EXPECT_TRUE(monster.summon_only);
    EXPECT_EQ(monster.ability, s.hero().ability);
    ASSERT_TRUE(monster.death_area_effect);
    // Both entries must survive the conversion, and both must point at the base's skeleton. The
    // size is checked first so that an empty schedule cannot pass the loop unnoticed.
    const auto schedule = monster.death_area_effect->shape.schedule();
    ASSERT_EQ(schedule.size(), 2u);
    for (const ScheduledSpawn& e : schedule) EXPECT_EQ(e.unit, skeleton);
  }

  Loader bones;
  // Bones is the area's own name used as a unit here, which is enough to differ from the base's
  // skeleton.
  EXPECT_EQ(bones.verdict(tomb_element("Bones")),
            "ability Hit: death area effect Bones puts Bones down, not its base's skeleton");
  json::Value zombie = tomb_element();
  // Changes the hero row's spawner and leaves its death spawn alone. This check belongs to the
  // row, so the refusal has no "ability Hit" in front.
  zombie.pointer("/spawner")->insert("character", json::Value("Zombie"));
  EXPECT_EQ(Loader().verdict(std::move(zombie)), "its tomb's Zombie is not its base's skeleton");
  // The monsters' areas come from the form's own table only.
  Loader file;
  json::Value elsewhere = tomb_element();
  // Moves the record from the form's table to the files'. A hero's own death area would be found
  // there, as the Boom test shows, but a monster's is not.
  file.areas.emplace("Bones", json::from_tree<RawAreaEffect>(
                                  elsewhere.pointer("/tables/area_effect_objects/Bones")->clone())
                                  .value());
  (void)elsewhere.pointer("/tables")->remove("area_effect_objects");
  EXPECT_EQ(file.verdict(std::move(elsewhere)), "ability Hit: death area effect Bones: no record");
  json::Value shooter = tomb_element();
  // A monster may release skeletons through its death area, but a death spawn of its own is
  // refused like that of other ability units.
  shooter.pointer("/tables/units/Active")->insert("death_spawn", tree(R"({"character":"X"})"));
  EXPECT_EQ(Loader().verdict(std::move(shooter)),
            "ability Hit: units.Active needs X (DeathSpawn); not simulated");
}

// Compares the complete debug text of a stored row, defaults included, so a new or renamed CardDef
// field has to be added here too. Traceable values: range 500 * 18 = 9000, shield 301 at 50 % =
// 150, slap radius 2500 * 18 = 45000. The stun is buff 0 because the buff table starts empty.
TEST(LoadHeroForm, GoldenHeroRow) {
  Loader l;
  ASSERT_EQ(l.verdict(element(SLAP, R"({"shield_hitpoints":301,"spawn_shield_pct":50})",
                              R"({"mana_cost":3})")),
            "ok");
  EXPECT_EQ(
      debug_string(l.row("Base_hero")),
      "CardDef { name: \"Base_hero\", unit_name: \"BaseHero\", kind: Troop, elixir: 3, rarity: "
      "\"Common\", hitpoints: 500, damage: 50, hit_speed_ms: 1000, load_time_ms: 0, speed: 60, "
      "range: 9000, sight_range: 9000, collision_radius: 9000, mass: None, deploy_time_ms: 0, "
      "attacks_air: false, attacks_ground: true, target_only_buildings: false, flying_height: 0, "
      "area_damage_radius: 0, projectile: None, count: 1, shield_hitpoints: 150, "
      "crown_tower_damage_percent: 100, death_damage: 0, death_damage_radius: 0, "
      "death_crown_pct: None, self_as_aoe_center: false, lifetime_ms: None, level_table: None, "
      "no_deploy_size: None, ignore_pushback: false, spell: None, summon_only: true, "
      "stop_movement_after_ms: 0, wait_ms: 0, hide: None, spawner: None, death_spawn: None, "
      "charge: None, jump: None, level_base: None, formation: FormationDef { summon_radius: 0, "
      "summon_width: 0, summon_deploy_delay_ms: 0, summon_deploy_delay_second_ms: 0, "
      "spawn_radius: 0, spawn_angle_shift_deg: 0, second_summon: None, spawn_max_angle_deg: 0 }, "
      "projectile_start_radius: 0, kamikaze: false, attack_buff: None, projectile_homing: false, "
      "death_area_effect: None, death_spawn_pushback: false, dash: None, reflect: None, "
      "range_shot: None, multiple_projectiles: 1, custom_first_projectile: None, "
      "multiple_targets: 1, all_targets_hit: false, deploy_projectile: None, load_first_hit: "
      "false, variable_damage: None, attack_pushback: 0, special: None, death_projectile: None, "
      "deploy_area_effect: None, spawn_area_effect: None, hovering: false, minimum_range: 0, "
      "spark: None, projectile_area: None, life_state: None, invisible_when_idle: None, "
      "starts_visible: false, no_damage: false, projectile_area_ahead: 0, spawn_pathfind: None, "
      "can_deploy_on_enemy_side: false, mana: None, omit_from_starting_hand: false, attach: "
      "None, target_only_troops: false, deprioritize_buff: None, summon_members: None, "
      "summon_offsets_x_mirrored: false, attack_select: None, ignore_buffs: [], "
      "attack_buff_first: false, enchant: None, transform_at_hp: None, parry: None, "
      "kamikaze_time_ms: 0, death_pushback: 0, dropped_by_ability: false, ignore_clone: false, "
      "ignore_resurrect: false, fly_direct_paths: false, projectile_y_offset: 0, evo: None, "
      "form_of: Some(0), ability: Some(AbilityDef { cost: 3, cast_ms: 0, trigger_ms: 0, "
      "keep_target: false, effect: Slap(SlapDef { radius: 45000, hold_ms: 800, push_delay_ms: "
      "400, push: 23000, flight_ms: 1500, stun: BuffApply { buff: 0, time_ms: 2000 }, landing: "
      "SpellDef { shape: AreaEffect { hit: SpellHit { damage: 53, crown_pct: 100, radius: 18000, "
      "hits_air: false, hits_ground: true, only_enemies: true, only_own_troops: false, "
      "ignore_buildings: true, no_effect_to_crown_towers: true, knockback: None, buff: None, "
      "buff2: None, caps_buff_time: false, controls_buff: false } }, placement: Anywhere }, "
      "landing_level_scaled: true, retry_ms: 400 }) }), idle_buff: None, idle_area: None, "
      "deploy_spawn_area: None, combo: None, override_attack_finish: false, chain_hit: None, "
      "ramp: None, avoidance_as_obstacle: false }");
}

}  // namespace

}  // namespace load_hero_test

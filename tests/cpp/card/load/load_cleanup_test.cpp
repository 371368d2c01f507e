#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card/load/load_catalogue_steps.hpp"
#include "core/fault.hpp"
#include "load_support.hpp"

namespace load_cleanup_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::card;
using namespace load_support;

AbilityDef ability(AbilityEffect e) {
  AbilityDef a;
  a.effect = std::move(e);
  return a;
}

TEST(LoadCleanup, TetheredPairShareTheMonstersAbility) {
  CardDb db;
  CardDef monster = playable("Monster");
  TetherDef t;
  t.damage = 40;
  monster.ability = ability(AbilityEffect::Tether{t});
  monster.formation.second_summon = SecondSummonDef{1, 1};
  push(db, monster);
  push(db, unit("Partner"));
  // A tether whose partner never resolved stays as it is.
  CardDef lonely = playable("Lonely");
  lonely.ability = ability(AbilityEffect::Tether{t});
  lonely.formation.second_summon = SecondSummonDef{NO_ROW, 1};
  push(db, lonely);

  pair_tethers(db);
  const auto& mine = db.row(0).ability->effect.get_if<AbilityEffect::Tether>()->def;
  EXPECT_EQ(mine.unit, 1);
  EXPECT_EQ(mine.monster, 0);
  EXPECT_EQ(mine.damage, 40);
  EXPECT_EQ(db.row(1).ability, db.row(0).ability);
  EXPECT_EQ(db.row(2).ability->effect.get_if<AbilityEffect::Tether>()->def.unit, NO_ROW);
}

TEST(LoadCleanup, DeathBombsOnlyAsDeathSpawns) {
  CardDb db;
  const std::uint16_t bomb = push(db, death_bomb("Bomb"));
  push(db, dying_into(playable("Carrier"), bomb));
  push(db, spawning(playable("Thrower"), bomb));
  CardDef dropper = playable("Dropper");
  dropper.ability = ability(AbilityEffect::LaneSwitch{LaneSwitchDef{bomb, 60}});
  push(db, dropper);
  CardDef guard = playable("Guard");
  GuardDef g;
  g.unit = bomb;
  guard.ability = ability(AbilityEffect::Guard{g});
  push(db, guard);
  // A death spawn beside the spawner does not save it.
  push(db, spawning(dying_into(playable("Both"), bomb), bomb));
  // A row refused before is refused again, once more for this reason.
  const std::uint16_t twice = push(db, spawning(playable("Twice"), bomb));

  Refusals refused{{twice, "earlier"}};
  refuse_death_bombs(db, refused);
  const std::string bombs = "Bomb is a death bomb, which only a death spawn releases; ";
  EXPECT_EQ(refused, (Refusals{{twice, "earlier"},
                               {2, bombs + "a periodic spawner cannot"},
                               {4, bombs + "a hero ability's unit cannot"},
                               {5, bombs + "a periodic spawner cannot"},
                               {twice, bombs + "a periodic spawner cannot"}}));
}

TEST(LoadCleanup, RefusalsSpreadToAFixpoint) {
  CardDb db;
  // Row 0 puts down row 3, which puts down the refused unit 4: row 0 follows in a second pass.
  push(db, spawning(playable("Early"), 3));
  const std::uint16_t shared = push(db, unit("Shared"));
  push(db, spawning(playable("UsesShared"), shared));
  push(db, dying_into(playable("Mid"), 4));
  const std::uint16_t bad = push(db, unit("Bad"));
  push(db, spawning(playable("Refused"), shared));  // refused itself; Shared stays loadable
  push(db, spawning(playable("Unresolved"), NO_ROW));
  // A variant form naming a refused row is the variant step's business.
  CardDef variant = playable("Variant", CardKind::Spell);
  variant.spell = SpellDef{SpellShape::Variant{{VariantOption{3000, 0, bad}}}, {}};
  push(db, variant);
  CardDef member = playable("Member");
  member.summon_members = std::vector<SummonMemberDef>{{7, 0, 0}, {3, 0, 0}};
  push(db, member);  // row 8: itself, then Mid

  Refusals refused{{bad, "units.Bad: rarity Odd not in rarities.csv"}, {5, "own reason"}};
  spread_refusals(db, refused);
  EXPECT_EQ(refused,
            (Refusals{{bad, "units.Bad: rarity Odd not in rarities.csv"},
                      {5, "own reason"},
                      {3, "units.Bad: units.Bad: rarity Odd not in rarities.csv"},
                      {6, "a periodic spawner names a unit that never resolved"},
                      {8, "units.Mid: units.Bad: units.Bad: rarity Odd not in rarities.csv"},
                      {0, "units.Mid: units.Bad: units.Bad: rarity Odd not in rarities.csv"}}));
}

TEST(LoadCleanup, RefusedRowsLoseNamesAndReferences) {
  CardDb db;
  CardDef c = spawning(playable("Card"), 1);
  c.death_area_effect = area_spell();
  push(db, c, "Card display");
  push(db, unit("Spawned"));
  push(db, playable("Kept"));

  take_out_refused(db, {{0, "first"}, {1, "unit reason"}, {0, "second"}});
  EXPECT_EQ(db.skipped_cards, (std::vector<NamedReason>{{"Card", "first"}, {"Card", "second"}}));
  EXPECT_EQ(db.names, (std::map<std::string, std::uint16_t, std::less<>>{{"Kept", 2}}));
  EXPECT_EQ(db.rows.size(), 3u);  // refused rows keep their numbers
  EXPECT_FALSE(db.row(0).spawner);
  EXPECT_FALSE(db.row(0).death_area_effect);
  EXPECT_EQ(db.row(0).name, "Card");
  EXPECT_THROW(take_out_refused(db, {{3, "out of range"}}), Fault);
}

struct VariantCase {
  const char* what;
  std::int32_t elixir;
  std::vector<std::pair<std::string, std::int32_t>> options;  // form name, trigger
  std::string skipped;                                        // "" when the card loads
};

class LoadVariants : public ::testing::TestWithParam<VariantCase> {};

TEST_P(LoadVariants, ResolvesAndChecksTheForms) {
  const VariantCase& c = GetParam();
  CardDb db;
  push(db, playable("Three", CardKind::Troop, 3));
  push(db, playable("Four", CardKind::Troop, 4));
  push(db, playable("Hut", CardKind::Building, 4));
  CardDef zap = playable("Zap", CardKind::Spell, 2);
  zap.spell = area_spell();
  push(db, zap);
  push(db, unit("Spawned"));
  push(db, playable("Shown"), "Display");
  push(db, playable("Gone"));
  db.names.erase("Gone");  // refused earlier

  CardDef v = playable("Switch", CardKind::Spell, c.elixir);
  SpellShape::Variant shape;
  for (const auto& o : c.options) shape.options.push_back(VariantOption{o.second, 0, NO_ROW});
  v.spell = SpellDef{shape, {}};
  const std::uint16_t row = push(db, v);
  std::vector<PendingRef> refs;
  for (std::size_t k = 0; k < c.options.size(); ++k)
    refs.push_back({c.options[k].first, UnitUse::VariantForm(static_cast<std::uint8_t>(k)), row});

  load_variants(db, refs);
  if (c.skipped.empty()) {
    EXPECT_TRUE(db.skipped_cards.empty()) << db.skipped_cards[0].second;
    const auto& options = db.row(row).spell->shape.get_if<SpellShape::Variant>()->options;
    for (std::size_t k = 0; k < options.size(); ++k)
      EXPECT_EQ(options[k].card, db.index(c.options[k].first));
  } else {
    EXPECT_EQ(db.skipped_cards, (std::vector<NamedReason>{{"Switch", c.skipped}}));
    EXPECT_FALSE(db.index("Switch"));
    EXPECT_FALSE(db.row(row).spell);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadVariants,
    ::testing::Values(
        VariantCase{"loads", 4, {{"Four", 4000}, {"Three", 3000}}, ""},
        VariantCase{"first form cheaper than the card",
                    4,
                    {{"Three", 3000}},
                    "a variant card of 4 elixir whose first form costs 3 is not simulated"},
        VariantCase{"trigger not the form's cost",
                    4,
                    {{"Four", 4500}},
                    "a variant trigger 4500 that is not its form Four's cost is not simulated"},
        VariantCase{"second trigger off",
                    4,
                    {{"Four", 4000}, {"Three", 2000}},
                    "a variant trigger 2000 that is not its form Three's cost is not simulated"},
        VariantCase{"kinds differ",
                    4,
                    {{"Four", 4000}, {"Hut", 3000}},
                    "variant forms of different kinds are not simulated"},
        VariantCase{"spell form",
                    2,
                    {{"Zap", 2000}},
                    "variant option 0 Zap is not a troop or building card"},
        VariantCase{"spawned unit as a form",
                    4,
                    {{"Four", 4000}, {"Spawned", 0}},
                    "variant option 1 Spawned is not a troop or building card"},
        VariantCase{"unknown form",
                    4,
                    {{"Nobody", 4000}},
                    "variant option 0 Nobody is not a loadable card"},
        VariantCase{"second name does not count",
                    3,
                    {{"Display", 3000}},
                    "variant option 0 Display is not a loadable card"},
        VariantCase{
            "refused form", 3, {{"Gone", 3000}}, "variant option 0 Gone is not a loadable card"},
        // Only the first refusal of a card is recorded.
        VariantCase{"two bad options",
                    4,
                    {{"Nobody", 4000}, {"Zap", 2000}},
                    "variant option 0 Nobody is not a loadable card"}));

TEST(LoadCleanup, VariantsOfARefusedCardAreLeftAlone) {
  CardDb db;
  push(db, playable("Four", CardKind::Troop, 4));
  CardDef v = playable("Switch", CardKind::Spell, 4);
  v.spell = SpellDef{SpellShape::Variant{{VariantOption{4000, 0, NO_ROW}}}, {}};
  push(db, v);
  db.names.erase("Switch");
  load_variants(db, {{"Four", UnitUse::VariantForm(0), 1}});
  EXPECT_TRUE(db.skipped_cards.empty());
  EXPECT_EQ(db.row(1).spell->shape.get_if<SpellShape::Variant>()->options[0].card, NO_ROW);
  // An option index past the card's options is a broken invariant.
  db.names.emplace("Switch", 1);
  EXPECT_THROW(load_variants(db, {{"Four", UnitUse::VariantForm(1), 1}}), Fault);
}

}  // namespace

}  // namespace load_cleanup_test

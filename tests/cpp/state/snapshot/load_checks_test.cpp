// What loading refuses in a snapshot that reads: records that name slots, cards, definitions or
// buff rows that do not exist, an entity table whose columns disagree with its slot count, and
// a calibration or cell size the engine cannot run; and what it lets through (a reference to a
// slot reused by a newer entity, left-out optional columns).

#include "state/snapshot/load_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "json/codec.hpp"
#include "load_support.hpp"
#include "spell/definitions.hpp"
#include "state/snapshot/codec_entities.hpp"
#include "state/snapshot/document.hpp"
#include "state/snapshot/load.hpp"

namespace load_checks_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// Fixture for loading one edited battle. after() edits a copy of the state and then saves it, so
// the stored hash agrees with the edit and cannot be the cause of a refusal; after_tree() edits
// the saved document itself. Both load with the battle's own catalogue and the shipped arena, and
// give the error text or "".
struct Checks : ::testing::Test {
  Battle b = load_test::played({0, 1, 2, 3, 4, 5, 6, 7}, 3);
  // The name must be in the catalogue, since the lookup is dereferenced unchecked.
  std::uint16_t row(const char* name) const { return *b.cards->index(name); }
  // Slots run from 0 to n() - 1, so EntityId{n(), 0} names the first slot beyond the table.
  std::uint32_t n() const { return static_cast<std::uint32_t>(b.state->ents.len()); }
  EntityId tower() const { return *b.state->towers[0][0]; }

  // Loads the battle after `edit`, saved with its own hash: the text of a refusal, "" for a load.
  std::string after(const std::function<void(BattleState&)>& edit) const {
    // Edits a copy, so the cases of a table do not build up on one another and b stays fit for the
    // next load.
    BattleState s = *b.state;
    edit(s);
    auto r = load_with(save_document(s), b.cards, Arena::shipped());
    return r.ok() ? "" : r.error();
  }
  // Loads the document after editing its tree (the hash then no longer matches a passing one).
  std::string after_tree(const std::function<void(json::Value&)>& edit) const {
    // Nothing is rebuilt or saved again after the edit, so columns of unequal length reach the
    // loader just as the edit left them.
    json::Value t = std::move(json::parse(save_document(*b.state))).value();
    edit(t);
    auto r = load_with(json::write(t), b.cards, Arena::shipped());
    return r.ok() ? "" : r.error();
  }
};

// One text serves many different refusals and does not tell which check spoke. The `what` of a
// table row is therefore the only guide when a case fails.
const std::string BAD(snapshot::INCONSISTENT);

TEST_F(Checks, ReferencesThatFindNothingAreRefused) {
  // Knight serves as the card that lacks things: a spell, ability areas, an evolution and an
  // enchantment. Mirror is the card that may be neither a pending spawn nor a last play.
  const std::uint16_t mirror = row("Mirror"), knight = row("Knight");
  const struct {
    const char* what;
    std::function<void(BattleState&)> edit;
  } table[] = {
      {"a spell nested deeper than its card's shapes",
       [&](BattleState& s) {
         // The last field is the nesting depth. Fireball's shapes do not go nine deep, while the
         // same card at depth 0 loads in the test of shallow spells.
         s.spells.push_back(Spell{Team::Blue, row("Fireball"), 1, 0, 0, {}, 9});
       }},
      {"a spell of a card without one",
       [&](BattleState& s) { s.spells.push_back(Spell{Team::Blue, knight, 1, 0, 0, {}, 0}); }},
      {"an attached spell of a card without ability areas",
       [&](BattleState& s) {
         // The attachment names a live tower, so the slot is in order and the card is what gets
         // refused.
         s.spells.push_back(
             Spell{Team::Blue, knight, 1, 0, 0, motion::Attached{tower(), {}, 0}, 0});
       }},
      {"an attached spell on a slot beyond the table",
       [&](BattleState& s) {
         s.spells.push_back(
             Spell{Team::Blue, knight, 1, 0, 0, motion::Attached{EntityId{n(), 0}, {}, 0}, 0});
       }},
      {"a hero unit whose live entity has no ability",
       [&](BattleState& s) { s.hero_units.push_back(HeroUnit{tower()}); }},
      {"a hero unit beyond the table",
       [&](BattleState& s) { s.hero_units.push_back(HeroUnit{EntityId{n(), 0}}); }},
      {"a hero card with no hero form",
       [&](BattleState& s) { s.players[0].heroes = {row("KingTower")}; }},
      {"a pending spawn of a Mirror",
       [&](BattleState& s) {
         // Only the card is set; the other fields keep their defaults.
         PendingSpawn p;
         p.card = mirror;
         s.spawn_queue.push_back(p);
       }},
      {"a last play that is a Mirror", [&](BattleState& s) { s.players[1].last_played = mirror; }},
      {"an evolution counter of no evolution",
       [&](BattleState& s) { s.players[0].evo.push_back(EvoCounter{knight, knight, 0, 2}); }},
      {"an enchantment of a card without one",
       [&](BattleState& s) { s.ents.enchant[tower().index] = EnchantSlot{tower(), knight}; }},
      {"enchant picks on a card without an enchantment",
       [&](BattleState& s) { s.ents.enchant_picks[0] = {tower()}; }},
      {"a transform of a live entity that does not transform",
       [&](BattleState& s) {
         // The id carries the slot's current generation, so it stands for the live tower and is
         // held to what a tower can do. The same action on another generation of the slot passes
         // in the next test.
         s.scheduled.push_back(Scheduled{0, action::Transform{tower(), knight}});
       }},
      {"a damage to a slot beyond the table",
       [&](BattleState& s) {
         s.scheduled.push_back(Scheduled{0, action::Damage{EntityId{n(), 0}}});
       }},
      {"a buff row beyond the buff table",
       [&](BattleState& s) {
         // Rows count from 0, so the size of the buff table is the first row that does not exist.
         s.scheduled.push_back(
             Scheduled{0, action::Buff{tower(), std::uint16_t(b.cards->buffs.size())}});
       }},
      {"an ability of a hero beyond the table",
       [&](BattleState& s) {
         s.scheduled.push_back(Scheduled{0, action::Ability{EntityId{n(), 0}}});
       }},
      {"a lifetime column longer than the table",
       [&](BattleState& s) { s.lifetime_ms.resize(n() + 1); }},
      {"a free slot that is alive", [&](BattleState& s) { s.ents.free.push_back(tower().index); }},
      {"a hand of five", [&](BattleState& s) { s.players[0].hand.push_back(knight); }},
  };
  for (const auto& c : table) EXPECT_EQ(after(c.edit), BAD) << c.what;
}

TEST_F(Checks, ReferencesToReusedSlotsAndShallowSpellsPass) {
  // The slot exists but its generation differs from the id's, so the id names no entity now in the
  // table. The loader accepts that, where the same records with tower() itself are refused.
  const EntityId old{tower().index, tower().generation + 1};
  EXPECT_EQ(after([&](BattleState& s) { s.hero_units.push_back(HeroUnit{old}); }), "");
  EXPECT_EQ(after([&](BattleState& s) {
              s.scheduled.push_back(Scheduled{5, action::Transform{old, row("Knight")}});
            }),
            "");
  EXPECT_EQ(
      after([&](BattleState& s) {
        // Depth 0 is the card's outermost shape, so the descent has nothing to miss. The level
        // comes from the battle's own configuration.
        s.spells.push_back(Spell{Team::Blue, row("Fireball"), s.config.card_level[0], 0, 0, {}, 0});
      }),
      "");
}

// A hero its ability rebinds (lifted into the air, held in a siege stance, walking on without
// its mount) runs as a row that carries no ability of its own; the battle still loads.
TEST_F(Checks, AHeroRunningAsItsAbilitysFormLoads) {
  using card::AbilityEffect;
  // Each link pairs a base card's row with the row of its hero form, and the ability sits on the
  // second. The reference returned points into the catalogue, which b.cards keeps alive for the
  // whole test.
  auto hero_of = [&](const char* base) -> const card::AbilityEffect& {
    const auto& links = b.cards->hero_form_links;
    const auto l = std::find_if(links.begin(), links.end(),
                                [&](const auto& p) { return p.first == row(base); });
    EXPECT_NE(l, links.end()) << base << " has no hero form";
    return b.cards->rows[l->second].ability->effect;
  };
  // Lays the given form over the tower's slot and registers that slot as a hero unit, then loads.
  // Card, kind and radius have to change together, so that the hero unit is the only thing in
  // question.
  auto as_hero = [&](std::uint16_t form) {
    return after([&](BattleState& s) {
      // The tower's slot stands for the hero: a troop of the form's row, as a crown tower is no
      // hero.
      s.ents.card[tower().index] = form;
      s.ents.kind[tower().index] = EntityKind::Troop;
      // A rebind takes the row's radius with it.
      s.ents.radius[tower().index] = s.row(form).collision_radius;
      s.hero_units.push_back(HeroUnit{tower()});
    });
  };
  // Each dereference relies on the hero having that very effect: GroundToAir for Wizard, Siege for
  // Bowler.
  const std::uint16_t air = hero_of("Wizard").get_if<AbilityEffect::GroundToAir>()->unit;
  const std::uint16_t siege = hero_of("Bowler").get_if<AbilityEffect::Siege>()->def.unit;
  for (const std::uint16_t form : {air, siege}) {
    // A form with an ability of its own would prove nothing here. Without one, it can be accepted
    // only because some hero's ability turns the hero into it.
    ASSERT_FALSE(b.cards->rows[form].ability.has_value());
    EXPECT_EQ(as_hero(form), "") << b.cards->rows[form].name;
  }
  // A unit an ability puts down beside its hero is never the hero itself.
  bool thrown = false;
  // The opposite case: a thrown unit is also named by a hero's ability, but as a separate entity,
  // so being named there is not enough to pass as the hero.
  for (const auto& link : b.cards->hero_form_links)
    if (const auto* t = b.cards->rows[link.second].ability->effect.get_if<AbilityEffect::Throw>()) {
      // A thrown unit that has its own ability could be accepted for that reason, so it cannot
      // show the refusal.
      if (b.cards->rows[t->unit].ability) continue;
      EXPECT_EQ(as_hero(t->unit), BAD) << b.cards->rows[t->unit].name;
      thrown = true;
    }
  // Without this the test would pass with nothing checked if the catalogue held no such hero.
  EXPECT_TRUE(thrown) << "no hero throws a unit without an ability";
}

TEST_F(Checks, AnEntityTableAtOddsWithItsSlotCountIsRefused) {
  // Taking one entry from a column leaves the others at full length, so the table no longer agrees
  // with itself. Buffs hold four entries a slot: ten slots need 40, and 39 is refused although it
  // is far more than ten.
  const struct {
    const char* what;
    std::function<void(json::Value&)> edit;
  } table[] = {
      {"a card beyond the catalogue",
       [](json::Value& t) { t.get("ents")->get("card")->items()[0] = json::Value(65000); }},
      {"a required column short", [](json::Value& t) { t.get("ents")->get("hp")->remove_at(0); }},
      {"buff slots not four a slot",
       [](json::Value& t) { t.get("ents")->get("buffs")->remove_at(0); }},
      {"a generation column short",
       [](json::Value& t) { t.get("ents")->get("generation")->remove_at(0); }},
      {"a free slot beyond the table",
       [](json::Value& t) { t.get("ents")->get("free")->push_back(json::Value(100000)); }},
      {"a queued card beyond the catalogue",
       [](json::Value& t) {
         // 65000 still fits in the 16 bits of a card row, so it reads as a number and fails only
         // against the size of the catalogue. The same holds for the card column above.
         t.get("players")->items()[0].get("queue")->push_back(json::Value(65000));
       }},
  };
  for (const auto& c : table) EXPECT_EQ(after_tree(c.edit), BAD) << c.what;
}

TEST_F(Checks, WhatTheEngineCannotRunIsRefused) {
  // A table longer than a table holds, whatever its other columns.
  EXPECT_EQ(after_tree([](json::Value& t) {
              // Only `alive` grows, to 65536 + 1 entries, and the message gives that count as the
              // number of slots. The limit has to be tested before the column lengths are
              // compared, or the short columns would be reported instead.
              t.get("ents")->insert("alive", json::Value::array(std::vector<json::Value>(
                                                 snapshot::MAX_SLOTS + 1, true)));
            }),
            "snapshot: ents holds 65537 slots, more than the 65536 a table holds");
  // These refusals have their own texts, so the whole message is compared and not BAD.
  EXPECT_EQ(after_tree([](json::Value& t) { t.insert("bucket_subtiles", 1); }),
            "snapshot: bucket_subtiles 1 is too small a spatial-hash cell");
  // Zero is the edge of the refused range, as the message asks for more than a non-negative value.
  EXPECT_EQ(after_tree([](json::Value& t) { t.get("calib")->insert("tick_ms", 0); }),
            "snapshot: calibration.json: non-positive tick / regen / repath value");
}

TEST_F(Checks, LeftOutOptionalColumnsTakeTheirFillValues) {
  // A battle just started: every optional column holds its fill value, positions their own.
  b = load_test::played({0, 1, 2, 3, 4, 5, 6, 7}, 0);
  // Kept as the yardstick: the loaded columns are compared with this state's slot count and
  // positions.
  BattleState s = *b.state;
  json::Value t = std::move(json::parse(save_document(s))).value();
  json::Value& ents = *t.get("ents");
  // The columns an `ents` object may lack. The list is kept by hand, so a new optional column has
  // to be added here and to the count below to be covered.
  const char* const optional[] = {"retarget_wait",
                                  "target_doomed",
                                  "fired_at",
                                  "launched_beyond",
                                  "life_state",
                                  "life_ms",
                                  "life_target",
                                  "life_n",
                                  "reveal_from",
                                  "mana_ms",
                                  "attached_to",
                                  "attach_offset",
                                  "attack_seq",
                                  "enchant_state",
                                  "enchant_ms",
                                  "enchant_picks",
                                  "enchant",
                                  "parry_ms",
                                  "idle_back",
                                  "chase_dropped",
                                  "chase_inside",
                                  "chase_last_pos",
                                  "chase_lane_walk",
                                  "load_hold",
                                  "landed_at",
                                  "combo_ix",
                                  "spawn_lane",
                                  "lane_window_end",
                                  "stagger_ms",
                                  "death_slide_centre",
                                  "death_slide_radius",
                                  "death_slide_until",
                                  "death_slide_end",
                                  "kamikaze_from",
                                  "acquirable_from",
                                  "dash_state",
                                  "dash_mark",
                                  "dash_goal",
                                  "dash_target",
                                  "dash_blocked",
                                  "dash_immune_until",
                                  "special_ms",
                                  "special_on",
                                  "hooked_by",
                                  "drag_idle",
                                  "tunnel_dest",
                                  "grounded_ms",
                                  "cloned",
                                  "push_applied",
                                  "push_neighbours",
                                  "source"};
  // Pins the length, so an entry cannot drop out of the list unnoticed.
  static_assert(std::size(optional) == 51);
  // remove() must find each name. A misspelt or unwritten column would otherwise stay in the
  // document, and the test would pass without having left it out.
  for (const char* k : optional) ASSERT_TRUE(ents.remove(k)) << k;
  // The document keeps the state_hash of the full save, and loading compares it with the one it
  // rebuilds. The fill values must therefore give the same hash, which is why the battle has to be
  // one where the columns have not moved yet.
  auto r = load_with(json::write(t), b.cards, Arena::shipped());
  ASSERT_TRUE(r.ok()) << r.error();
  const Entities& e = r.value().ents;
  const std::size_t n = s.ents.len();
  // Filled from each entity's own position and not from a constant, so an entity does not seem to
  // have moved from the origin.
  EXPECT_EQ(e.chase_last_pos, s.ents.pos);
  // NO_ROW and not 0, since 0 is the index of a real catalogue row.
  EXPECT_EQ(e.source, std::vector<std::uint16_t>(n, card::NO_ROW));
  EXPECT_EQ(e.dash_state, std::vector<DashState>(n, DashState::None));
  // One empty optional for each slot: the column has full length although no slot holds a
  // destination.
  EXPECT_EQ(e.tunnel_dest, std::vector<std::optional<Vec2>>(n));
  EXPECT_EQ(e.cloned, FlagColumn(n, false));
  EXPECT_EQ(e.push_applied, std::vector<Vec2>(n));
  EXPECT_EQ(e.enchant_picks, std::vector<std::vector<EntityId>>(n));
  EXPECT_EQ(e.pos, s.ents.pos);  // required columns as read
}

TEST(SpellRefs, DescentThroughWrappingShapes) {
  using card::SpellShape;
  const SpellShape pulse = card::shape::PulsingAreaEffect{};
  // An Echo wraps one child in a Box, which gives two levels: depth 0 is the echo itself and depth
  // 1 the pulsing area.
  const SpellShape echo = card::shape::Echo{{}, card::Box<SpellShape>(pulse)};
  EXPECT_NE(spell::nested_shape(echo, 0), nullptr);
  // An ASSERT, because the next line dereferences the pointer and must not run on null.
  ASSERT_NE(spell::nested_shape(echo, 1), nullptr);
  EXPECT_TRUE(spell::nested_shape(echo, 1)->is<SpellShape::PulsingAreaEffect>());
  EXPECT_EQ(spell::nested_shape(echo, 2), nullptr);  // the pulsing area holds no child
  const SpellShape area = card::shape::AreaEffect{};
  // A plain area wraps nothing, so the descent already ends at depth 1 with null.
  EXPECT_EQ(spell::nested_shape(area, 1), nullptr);
}

}  // namespace

}  // namespace load_checks_test

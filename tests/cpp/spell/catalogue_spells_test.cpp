// The catalogue's own spells played through the front door on a small board: who each one hits
// and the hitpoints left after a number of ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "../engine_support.hpp"
#include "state/engine.hpp"

namespace catalogue_spells_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

struct Unit {
  Team team;
  Vec2 pos;
};

struct Case {
  const char* spell;
  Vec2 tap;
  std::vector<Unit> board;  // Knights
  std::uint32_t ticks;
  std::vector<std::size_t> victims;  // indices into `board`
  // The damage each victim took, in base hits of the spell's shape; 0: the victims wear the
  // shape's buff instead.
  std::int32_t hits = 1;
};

constexpr std::int32_t X = 162000, Y = 400000;

std::int64_t id_of(const Battle& b, const std::string& name) {
  for (std::size_t id = 0; id < b.catalogue_rows.size(); ++id)
    if (b.cards->row(b.catalogue_rows[id]).name == name) return static_cast<std::int64_t>(id);
  ADD_FAILURE() << name << " is not in the catalogue";
  return -1;
}

// The base damage of one hit of the spell's own shape.
std::int32_t base_hit(const card::CardDef& row) {
  const card::SpellShape& s = row.spell->shape;
  if (const auto* p = s.get_if<card::SpellShape::Projectile>()) return p->hit ? p->hit->damage : 0;
  if (const auto* a = s.get_if<card::SpellShape::AreaEffect>()) return a->hit.damage;
  if (const auto* r = s.get_if<card::SpellShape::Rolling>()) return r->hit.damage;
  if (const auto* k = s.get_if<card::SpellShape::Strikes>()) return k->def->hit.damage;
  return 0;
}

struct Played {
  Battle b;
  std::vector<std::uint32_t> slots;  // of the board's units
  std::vector<std::int32_t> start_hp;
  Play play;
};

Played play(const Case& c) {
  auto built = build_battle(engine_test::build_args(std::nullopt));
  EXPECT_TRUE(built.battle.ok());
  Played p{std::move(built.battle).value(), {}, {}, {}};
  Battle& b = p.b;
  std::vector<std::int64_t> deck = {id_of(b, c.spell)};
  for (const char* n :
       {"Knight", "Giant", "Archer", "Goblins", "Cannon", "Mirror", "Fireball", "Arrows", "Zap"})
    if (deck.size() < 8 && n != std::string(c.spell)) deck.push_back(id_of(b, n));
  ResetArgs r = engine_test::same_decks(5, deck);
  r.start_tick = 100;
  r.elixir_milli = std::vector<std::int64_t>{10000, 10000};
  for (const Unit& u : c.board)
    r.spawns.emplace_back(team_index(u.team), id_of(b, "Knight"), u.pos.x, u.pos.y, -1);
  EXPECT_TRUE(reset(b, r).ok());
  BattleState& s = *b.state;
  for (const Unit& u : c.board)
    for (std::uint32_t i = 0; i < s.ents.len(); ++i)
      if (s.ents.alive[i] && s.ents.team[i] == u.team && s.ents.pos[i] == u.pos &&
          std::find(p.slots.begin(), p.slots.end(), i) == p.slots.end()) {
        p.slots.push_back(i);
        p.start_hp.push_back(s.ents.hp[i]);
        break;
      }
  EXPECT_EQ(p.slots.size(), c.board.size());
  const auto& hand = s.player(Team::Blue).hand;
  const auto at =
      std::find(hand.begin(), hand.end(), b.catalogue_rows[static_cast<std::size_t>(deck[0])]);
  EXPECT_NE(at, hand.end());
  const auto slot = static_cast<std::int64_t>(at - hand.begin());
  p.play = s.resolve_play(0, static_cast<std::size_t>(slot)).value();
  const auto out = step(b, std::vector<HostCommand>{{0, slot, c.tap.x, c.tap.y}}, 1);
  EXPECT_TRUE(out.rows.ok());
  if (c.ticks > 1) {
    const auto rest = step(b, {}, c.ticks - 1);
    EXPECT_TRUE(rest.rows.ok());
  }
  return p;
}

TEST(CatalogueSpells, WhoEachSpellHitsAndTheHitpointsLeft) {
  const Case cases[] = {
      // A bolt: one hit on what is under the tap, none on the unit out of its radius.
      {"Fireball", {X, Y}, {{Team::Red, {X, Y}}, {Team::Red, {X + 60000, Y}}}, 40, {0}},
      // Three waves of arrows: three hits each on both units in the wide radius.
      {"Arrows", {X, Y}, {{Team::Red, {X, Y}}, {Team::Red, {X + 50000, Y}}}, 60, {0, 1}, 3},
      // A plain area: at once, enemies only.
      {"Zap", {X, Y}, {{Team::Red, {X, Y}}, {Team::Blue, {X + 9000, Y}}}, 3, {0}},
      // A roll from the caster's side strikes what lies in its path once, and nothing beside it.
      {"Log", {X, 200000}, {{Team::Red, {X, 360000}}, {Team::Red, {X + 60000, 380000}}}, 80, {0}},
      // A strike series sends one bolt at a different unit in its reach each time; the shipped
      // series ends with its life before a third strike is due.
      {"Lightning",
       {X, Y},
       {{Team::Red, {X, Y + 30000}}, {Team::Red, {X + 15000, Y + 30000}}},
       60,
       {0, 1}},
      // A pulsing area: it hangs its buff on the enemies in it, pulse after pulse.
      {"Poison", {X, Y}, {{Team::Red, {X, Y}}, {Team::Red, {X + 90000, Y}}}, 50, {0}, 0},
      {"Earthquake", {X, Y}, {{Team::Red, {X, Y}}}, 50, {0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spell);
    Played p = play(c);
    const BattleState& s = *p.b.state;
    const card::CardDef& row = s.row(p.play.card);
    const std::int32_t pct = s.cards().level_multiplier(p.play.card, p.play.level).value();
    const std::int32_t one = base_hit(row) * pct / 100;
    for (std::size_t k = 0; k < c.board.size(); ++k) {
      const std::uint32_t i = p.slots[k];
      ASSERT_TRUE(s.ents.alive[i]);
      const std::int32_t lost = p.start_hp[k] - s.ents.hp[i];
      const bool victim = std::count(c.victims.begin(), c.victims.end(), k) != 0;
      if (!victim) {
        EXPECT_EQ(lost, 0) << "unit " << k;
      } else if (c.hits > 0) {
        EXPECT_EQ(lost, c.hits * one) << "unit " << k;
      }
      if (c.hits == 0) {
        const auto* pulsing = row.spell->shape.get_if<card::SpellShape::PulsingAreaEffect>();
        ASSERT_NE(pulsing, nullptr);
        bool worn = false;
        for (const BuffSlot& b : s.ents.buffs_of(i))
          worn = worn || b.id == pulsing->hit.buff->buff + 1;
        EXPECT_EQ(worn, victim) << "unit " << k;
      }
    }
    EXPECT_TRUE(s.spells.empty() || c.hits == 0);
  }
}

TEST(CatalogueSpells, ABarrelPutsItsUnitsDownWhereItLands) {
  const Case c{"GoblinBarrel", {X, Y}, {}, 60, {}};
  Played p = play(c);
  const BattleState& s = *p.b.state;
  const card::CardDef& row = s.row(p.play.card);
  const auto& spawn = *row.spell->shape.get_if<card::SpellShape::Projectile>()->spawn;
  std::int32_t near = 0;
  for (std::uint32_t i = 0; i < s.ents.len(); ++i)
    if (s.ents.alive[i] && s.ents.card[i] == spawn.unit && s.ents.team[i] == Team::Blue &&
        s.ents.pos[i].dist2({X, Y}) < std::int64_t{60000} * 60000)
      ++near;
  EXPECT_EQ(near, spawn.count);
  EXPECT_TRUE(s.spells.empty());
}

TEST(CatalogueSpells, ACloneAreaAsksForCopiesOfOwnTroopsOnly) {
  const Case c{"Clone",
               {X, Y},
               {{Team::Blue, {X, Y}}, {Team::Red, {X + 9000, Y}}, {Team::Blue, {X + 90000, Y}}},
               3,
               {}};
  Played p = play(c);
  const BattleState& s = *p.b.state;
  // The requests are made into copies at the end of the tick: one, of the own troop in reach.
  std::vector<std::uint16_t> copies;
  for (const std::uint32_t i : s.ents.live_indices())
    if (s.ents.cloned[i] && s.ents.team[i] == Team::Blue) copies.push_back(s.ents.card[i]);
  EXPECT_EQ(copies, std::vector<std::uint16_t>{s.ents.card[p.slots[0]]});
  EXPECT_TRUE(s.scratch.clone_requests.empty());
}

// Whether the slot wears a buff of the row.
bool wears(const BattleState& s, std::uint32_t slot, std::uint16_t buff) {
  for (const BuffSlot& b : s.ents.buffs_of(slot))
    if (b.id == buff + 1) return true;
  return false;
}

TEST(CatalogueSpells, CatchesAndLasersHangTheirSelectorsBuffsOnEnemies) {
  struct Buffed {
    const char* spell;
    std::size_t tier;  // the selector's buff a lone unit gets
  };
  for (const Buffed& k : {Buffed{"Vines", 0}, Buffed{"DarkMagic", 0}}) {
    SCOPED_TRACE(k.spell);
    const Case c{k.spell, {X, Y}, {{Team::Red, {X, Y}}, {Team::Blue, {X, Y - 60000}}}, 1, {0}};
    Played p = play(c);
    const BattleState& s = *p.b.state;
    const card::StrikeDef& d =
        *s.row(p.play.card).spell->shape.get_if<card::SpellShape::Strikes>()->def;
    ASSERT_TRUE(d.selector);
    const std::uint16_t buff = (*d.selector)->buffs.at(k.tier).buff;
    std::array<bool, 2> worn{};
    for (int t = 0; t < 80 && !(worn[0] && worn[1]); ++t) {
      ASSERT_TRUE(step(p.b, {}, 1).rows.ok());
      for (std::size_t u = 0; u < 2; ++u) worn[u] = worn[u] || wears(s, p.slots[u], buff);
    }
    EXPECT_TRUE(worn[0]);
    EXPECT_FALSE(worn[1]);
  }
}

TEST(CatalogueSpells, AGraveyardRaisesItsTimetabledUnitsAroundItsPoint) {
  const Case c{"Graveyard", {X, Y}, {}, 100, {}};
  Played p = play(c);
  const BattleState& s = *p.b.state;
  const auto& table = s.row(p.play.card).spell->shape.get_if<card::SpellShape::ScheduledArea>();
  ASSERT_NE(table, nullptr);
  const std::uint16_t unit = table->schedule.front().unit;
  std::int32_t raised = 0;
  for (std::uint32_t i = 0; i < s.ents.len(); ++i)
    if (s.ents.alive[i] && s.ents.card[i] == unit && s.ents.team[i] == Team::Blue &&
        s.ents.pos[i].dist2({X, Y}) < std::int64_t{90000} * 90000)
      ++raised;
  // Entries are due from 2.2 s on, one every half second or so.
  EXPECT_GE(raised, 2);
  EXPECT_EQ(s.spells.size(), 1u);  // the area lasts ten seconds
}

}  // namespace

}  // namespace catalogue_spells_test

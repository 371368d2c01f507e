/*
 * Builds one fixed card table on first use and starts battles from it. The row helpers give plain
 * defaults, which the Catalogue constructor adjusts and pushes, keeping each row's index in a
 * named member. Start holds the settings of one battle, which a test may change before build or
 * must turns them into a BattleState. Two numberings run side by side and must not be mixed: hands
 * and links hold row indexes, while decks hold catalogue ids, which are positions in the playable
 * list.
 */
#pragma once
// A small catalogue built in code and a battle started on it, shared by the battle tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "state/battle_state.hpp"

namespace battle_test {

using namespace skirmosim;
using namespace skirmosim::state;
using card::CardDef;
using card::CardKind;

// base_row refers to this rarity by its string, so the two spellings have to agree.
inline card::RarityRow common_rarity() {
  return card::RarityRow{
      "Common", {110, 121, 133, 146, 160, 176, 193, 212, 233, 256, 281, 309}, 13, 0};
}

// A name, a kind and a cost are enough for a valid starting point; callers override what differs,
// as the buildings do by setting speed to 0.
inline CardDef base_row(std::string name, CardKind kind, std::int32_t elixir) {
  CardDef d;
  d.name = std::move(name);
  d.kind = kind;
  d.elixir = elixir;
  d.rarity = "Common";
  d.hitpoints = 1000;
  d.damage = 100;
  d.collision_radius = 9000;
  d.speed = 60;
  d.deploy_time_ms = 1000;
  d.count = 1;
  return d;
}

// Clears the body that base_row gives, its hitpoints, radius and deploy time, but leaves damage at
// 100 and speed at 60.
inline CardDef spell_row(std::string name, std::int32_t elixir, card::SpellShape shape,
                         card::SpellPlacement placement = card::SpellPlacement::Anywhere{}) {
  CardDef d = base_row(std::move(name), CardKind::Spell, elixir);
  d.hitpoints = 0;
  d.deploy_time_ms = 0;
  d.collision_radius = 0;
  d.spell = card::SpellDef{std::move(shape), std::move(placement)};
  return d;
}

// The rows of the test catalogue; `playable` lists the catalogue ids a Battle would expose.
struct Catalogue {
  // The table stays mutable through this pointer even when the Catalogue is const, and each build
  // passes the same pointer on, so tests should treat it as read-only.
  std::shared_ptr<card::CardDb> db = std::make_shared<card::CardDb>();
  std::vector<std::uint16_t> playable;
  std::uint16_t king = 0, princess = 0, knight = 0, archers = 0, cannon = 0, fireball = 0,
                mirror = 0, variant = 0, form_a = 0, form_b = 0, giant = 0, zap = 0, hog = 0,
                omit = 0, barbs = 0, evo_knight = 0, minion = 0, goblins = 0, hut = 0;

  // The order of the calls fixes the catalogue ids: knight gets 0, archers 1, and variant 5, since
  // the towers and the two forms before it are not playable. A playable row inserted early shifts
  // each later id.
  std::uint16_t add(CardDef d, bool play = true) {
    const std::uint16_t r = db->push(std::move(d)).value();
    if (play) playable.push_back(r);
    return r;
  }

  Catalogue() {
    db->rarities = {common_rarity()};
    db->globals.mirror_level_offset = 1;
    CardDef k = base_row("KingTower", CardKind::Building, 0);
    k.hitpoints = 4000;
    k.collision_radius = 21000;
    k.deploy_time_ms = 0;
    k.speed = 0;
    k.no_deploy_size = Vec2{18 * 18000, 16 * 18000};
    king = add(k, false);
    CardDef p = base_row("PrincessTower", CardKind::Building, 0);
    p.hitpoints = 2500;
    p.collision_radius = 16200;
    p.deploy_time_ms = 0;
    p.speed = 0;
    p.no_deploy_size = Vec2{11 * 18000, 21 * 18000};
    princess = add(p, false);
    knight = add(base_row("Knight", CardKind::Troop, 3));
    CardDef a = base_row("Archers", CardKind::Troop, 3);
    a.count = 2;
    a.formation.summon_radius = 9000;
    archers = add(a);
    CardDef c = base_row("Cannon", CardKind::Building, 3);
    c.collision_radius = 10800;
    c.speed = 0;
    c.lifetime_ms = 30000;
    cannon = add(c);
    fireball = add(spell_row("Fireball", 4, card::SpellShape::AreaEffect{}));
    mirror = add(spell_row("Mirror", 1, card::SpellShape::Mirror{}));
    form_a = add(spell_row("FormA", 6, card::SpellShape::AreaEffect{}), false);
    form_b = add(spell_row("FormB", 2, card::SpellShape::AreaEffect{}), false);
    card::SpellShape::Variant v;
    // The options store row indexes, so both forms have to be added before this row.
    v.options = {card::VariantOption{6000, 0, form_a}, card::VariantOption{3000, 0, form_b}};
    variant = add(spell_row("Variant", 0, v));
    CardDef g = base_row("Giant", CardKind::Troop, 5);
    g.hitpoints = 4000;
    giant = add(g);
    zap = add(spell_row("Zap", 2, card::SpellShape::AreaEffect{},
                        card::SpellPlacement::AnywhereButWater{}));
    CardDef h = base_row("Hog", CardKind::Troop, 4);
    hog = add(h);
    CardDef o = base_row("Omit", CardKind::Troop, 1);
    o.omit_from_starting_hand = true;
    omit = add(o);
    CardDef b = base_row("Barbarians", CardKind::Troop, 5);
    b.count = 5;
    b.formation.summon_radius = 12600;
    barbs = add(b);
    CardDef e = base_row("EvoKnight", CardKind::Troop, 3);
    e.evo = card::EvoDef{};
    e.evo->cycles = 2;
    evo_knight = add(e, false);
    // The link needs both indexes, so it follows both adds. The evolved row itself is kept out of
    // the playable list.
    db->evolution_links.emplace_back(knight, 1, evo_knight);
    CardDef m = base_row("Minion", CardKind::Troop, 3);
    m.flying_height = 500;
    minion = add(m);
    CardDef gb = base_row("Goblins", CardKind::Troop, 2);
    gb.count = 3;
    gb.formation.summon_radius = 9000;
    gb.formation.summon_deploy_delay_ms = 500;
    goblins = add(gb);
    CardDef hu = base_row("Hut", CardKind::Building, 4);
    hu.collision_radius = 18000;
    hu.speed = 0;
    hut = add(hu);
  }

  // The catalogue id (position in `playable`) of a row.
  std::int64_t id(std::uint16_t row) const {
    // A row outside the list, such as king, gives -1, so a deck made through this function should
    // name playable rows only.
    for (std::size_t i = 0; i < playable.size(); ++i)
      if (playable[i] == row) return static_cast<std::int64_t>(i);
    return -1;
  }
};

inline const Catalogue& catalogue() {
  static const Catalogue c;
  return c;
}

// The catalogue id of each row, as the host step takes them (-1: a row no play names).
inline std::vector<std::int32_t> card_ids() {
  const Catalogue& c = catalogue();
  std::vector<std::int32_t> ids(c.db->rows.size(), -1);
  for (std::size_t i = 0; i < c.playable.size(); ++i)
    ids[c.playable[i]] = static_cast<std::int32_t>(i);
  return ids;
}

// The defaults give both sides the same deck and a fixed seed, so a test states only what it
// varies.
struct Start {
  Calib calib = Calib::shipped();
  std::array<std::uint32_t, 2> delay{0, 0};
  std::optional<std::int32_t> card_level = 1;
  ResetArgs args;

  Start() {
    const Catalogue& c = catalogue();
    // Hog, omit, barbs, minion, goblins and hut are in no default deck; a test that needs one can
    // place it with hold.
    const std::vector<std::int64_t> deck = {c.id(c.knight),   c.id(c.archers), c.id(c.cannon),
                                            c.id(c.fireball), c.id(c.mirror),  c.id(c.variant),
                                            c.id(c.giant),    c.id(c.zap)};
    args.decks = {deck, deck};
    args.seed = 7;
  }

  Result<BattleState> build() const {
    const Catalogue& c = catalogue();
    // The context keeps the address of this local, so it has to outlive the reset_battle call.
    const Result<Calib> cal(calib);
    ResetContext ctx;
    ctx.catalogue = c.playable;
    ctx.cards = c.db;
    ctx.calib = &cal;
    ctx.card_level = card_level;
    ctx.command_delay_ticks = delay;
    return reset_battle(ctx, args);
  }

  // For tests that expect the setup to succeed: a failed reset is recorded with its error text,
  // and the battle is moved out of the result. Use build to examine a refusal.
  BattleState must() const {
    auto r = build();
    if (!r.ok()) ADD_FAILURE() << r.error();
    return std::move(r).value();
  }
};

// A point in the middle of a side's own half, clear of towers.
inline Vec2 own_half(Team t) {
  // Red's point is Blue's turned half way round the arena's centre. In an arena 300000 wide,
  // Blue's x is 177000 and Red's 123000.
  const Arena a = Arena::shipped();
  const Vec2 blue{a.width / 2 + 9000 * 3, 9000 * 20 + 4500};
  return t == Team::Blue ? blue : Vec2{a.width - blue.x, a.height - blue.y};
}

// Gives the lowest hand slot holding the row. If none does, the test is marked failed but runs on
// with slot 0.
inline std::size_t slot_of(const BattleState& s, Team t, std::uint16_t row) {
  const auto& h = s.player(t).hand;
  for (std::size_t i = 0; i < h.size(); ++i)
    if (h[i] == row) return i;
  ADD_FAILURE() << "card not in hand";
  return 0;
}

// Puts the row into hand slot 0 of a side.
inline void hold(BattleState& s, Team t, std::uint16_t row) { s.player(t).hand[0] = row; }

}  // namespace battle_test

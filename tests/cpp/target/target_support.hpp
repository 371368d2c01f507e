/*
 * Builds one card catalogue in code and battles on it, so a test decides exactly which units stand
 * where. The catalogue records the row number of each card it pushes, and a board spawns entities
 * from those row numbers, skipping any play from hand. The spatial index is kept apart from the
 * entity store and has to be rebuilt after units appear, move or go. Spawning and the scan and
 * decide wrappers rebuild it themselves, while the phase wrapper adds no rebuild of its own.
 */
#pragma once
// A battle on a small catalogue of attackers, with units put straight onto the board, shared by
// the targeting and Target phase tests.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../battle_support.hpp"
#include "state/battle_state.hpp"
#include "state/target_context.hpp"
#include "target/target.hpp"

namespace target_test {

using namespace skirmosim;
using namespace skirmosim::state;
using card::CardDef;
using card::CardKind;

// The shared starting point for the rows below: a ground-hitting troop with no deploy time.
// Callers override what differs on the returned copy before adding it, so a change here reaches
// every row that doesn't set the same field.
inline CardDef attacker(std::string name, std::int32_t range, std::int32_t sight) {
  CardDef d = battle_test::base_row(std::move(name), CardKind::Troop, 3);
  d.range = range;
  d.sight_range = sight;
  d.hit_speed_ms = 1000;
  d.attacks_ground = true;
  d.deploy_time_ms = 0;
  d.collision_radius = 9000;
  return d;
}

struct Rows {
  std::shared_ptr<card::CardDb> db = std::make_shared<card::CardDb>();
  std::vector<std::uint16_t> playable;
  std::uint16_t king = 0, princess = 0, melee = 0, archer = 0, flier = 0, giant = 0, cannon = 0,
                air_only = 0, sniper = 0, stone = 0, cloak = 0, hater = 0, hatched = 0, shell = 0,
                seed = 0, slow = 0, beam = 0, taunter = 0;
  std::uint16_t invisible_buff = 0, marked_buff = 0;

  // Takes the definition by value, so the caller's copy can go on being edited without touching
  // the stored row. With `play` false the row stays out of the decks but can still be put on a
  // board by its row number.
  std::uint16_t add(CardDef d, bool play = true) {
    const std::uint16_t r = db->push(std::move(d)).value();
    if (play) playable.push_back(r);
    return r;
  }

  Rows() {
    db->rarities = {battle_test::common_rarity()};
    CardDef k = attacker("KingTower", 126000, 126000);
    k.kind = CardKind::Building;
    k.hitpoints = 4000;
    k.collision_radius = 21000;
    k.speed = 0;
    k.attacks_air = true;
    k.no_deploy_size = Vec2{18 * 18000, 16 * 18000};
    king = add(k, false);
    CardDef p = attacker("PrincessTower", 135000, 135000);
    p.kind = CardKind::Building;
    p.hitpoints = 2500;
    p.collision_radius = 16200;
    p.speed = 0;
    p.attacks_air = true;
    p.projectile = card::ProjectileDef{18000, 0};
    p.no_deploy_size = Vec2{11 * 18000, 21 * 18000};
    princess = add(p, false);
    melee = add(attacker("Melee", 21600, 99000));
    CardDef a = attacker("Archer", 90000, 99000);
    a.attacks_air = true;
    a.projectile = card::ProjectileDef{18000, 0};
    archer = add(a);
    CardDef f = attacker("Flier", 36000, 99000);
    f.flying_height = 500;
    f.attacks_air = true;
    flier = add(f);
    CardDef g = attacker("Giant", 21600, 135000);
    g.target_only_buildings = true;
    giant = add(g);
    CardDef c = attacker("Cannon", 99000, 99000);
    c.kind = CardKind::Building;
    c.speed = 0;
    cannon = add(c);
    CardDef o = attacker("AirOnly", 90000, 99000);
    o.attacks_ground = false;
    o.attacks_air = true;
    air_only = add(o);
    CardDef s = attacker("Mortar", 200000, 200000);
    s.minimum_range = 54000;
    sniper = add(s);
    CardDef st = attacker("Stone", 0, 0);  // a degenerate row: no reach, no sight
    stone = add(st);
    CardDef cl = attacker("Cloak", 21600, 99000);
    cl.invisible_when_idle = 2000;
    cloak = add(cl, false);
    // The size before the push is the index the new buff will get, so it must be read first.
    // Starting from an empty list, this one would be 0 and the marked one 1.
    invisible_buff = static_cast<std::uint16_t>(db->buffs.size());
    BuffDef inv;
    inv.invisible = true;
    db->buffs.push_back(inv);
    marked_buff = static_cast<std::uint16_t>(db->buffs.size());
    db->buffs.push_back(BuffDef{});
    CardDef h = attacker("Hater", 90000, 99000);
    // Copies the buff's index, so the buffs have to be pushed before this row is built.
    h.deprioritize_buff = marked_buff;
    hater = add(h, false);
    CardDef hc = attacker("Hatched", 30000, 99000);
    hc.damage = 250;
    hc.collision_radius = 7000;
    hatched = add(hc, false);
    CardDef sh = attacker("Shell", 21600, 99000);
    // The row to change into is copied as a number, so it must be added first; until then the
    // member still holds its initial 0.
    sh.transform_at_hp = card::TransformDef{50, hatched, false, 0};
    shell = add(sh, false);
    CardDef sd = attacker("Seed", 21600, 99000);
    sd.transform_at_hp = card::TransformDef{50, cannon, true, 0};
    seed = add(sd, false);
    CardDef sl = attacker("Slow", 21600, 99000);
    sl.transform_at_hp = card::TransformDef{50, hatched, false, 1000};
    slow = add(sl, false);
    CardDef bm = attacker("Beam", 21600, 99000);
    bm.variable_damage = card::VariableDamageDef{200, 400, 2000, 2000};
    beam = add(bm, false);
    CardDef tt = attacker("Taunter", 21600, 99000);
    card::ability::ActionGroup group;
    group.steps.push_back({0, card::AbilityAction::Taunt{card::TauntDef{}}});
    // The ability must hold a value before its effect is written through the arrow.
    tt.ability = card::AbilityDef{};
    tt.ability->effect = group;
    taunter = add(tt, false);
  }

  // Turns a row number into its position among the playable rows, which is what decks are made of.
  // Giant was the fourth playable row added, so it gives 3; King was added with `play` false, so
  // it gives -1.
  std::int64_t id(std::uint16_t row) const {
    for (std::size_t i = 0; i < playable.size(); ++i)
      if (playable[i] == row) return static_cast<std::int64_t>(i);
    return -1;
  }
};

// Built on the first call and then shared by every board in the process. The const does not reach
// through the shared pointer, so changing a card in `db` would show in later tests too.
inline const Rows& rows() {
  static const Rows r;
  return r;
}

// The middle of the arena, far from every crown tower's reach.
inline Vec2 centre() { return Vec2{162000, 288000}; }

struct Board {
  BattleState s;

  explicit Board(Calib calib = Calib::shipped(), bool towers = false)
      : Board(rows().db, rows().playable, std::move(calib), towers) {}

  // A battle on another catalogue: `playable` lists the rows its decks draw from.
  Board(const std::shared_ptr<card::CardDb>& db, const std::vector<std::uint16_t>& playable,
        Calib calib, bool towers) {
    std::vector<std::int64_t> deck;
    // Deck entries are positions in `playable`, repeated to fill eight slots: three rows give 0,
    // 1, 2, 0, 1, 2, 0, 1. `playable` must not be empty, since the remainder divides by its size.
    for (std::size_t i = 0; i < 8; ++i)
      deck.push_back(static_cast<std::int64_t>(i % playable.size()));
    ResetArgs args;
    args.seed = 1;
    args.decks = {deck, deck};
    // The context holds only a pointer to this result, so it has to outlive the reset call.
    const Result<Calib> cal(calib);
    ResetContext ctx;
    ctx.catalogue = playable;
    ctx.cards = db;
    ctx.calib = &cal;
    ctx.card_level = 1;
    auto made = reset_battle(ctx, args);
    if (!made.ok()) ADD_FAILURE() << made.error();
    s = std::move(made).value();
    // Only the entities go; the ids in `s.towers` stay and then name despawned towers.
    if (!towers)
      for (auto& side : s.towers)
        for (auto& t : side)
          if (t) s.ents.despawn(*t);
    s.spatial.rebuild(s.ents);
  }

  std::uint32_t put(Team team, std::uint16_t row, Vec2 pos) {
    const CardDef& d = s.row(row);
    NewEntity ne;
    ne.team = team;
    ne.kind = d.kind == CardKind::Building ? EntityKind::Building : EntityKind::Troop;
    ne.card = row;
    ne.level = 1;
    ne.spawn_tick = s.tick;
    ne.pos = pos;
    ne.hp = d.hitpoints;
    ne.damage = d.damage;
    ne.radius = d.collision_radius;
    ne.flying = d.flying_height > 0;
    const EntityId id = s.ents.spawn(ne);
    // These columns are indexed by entity index and must cover the new unit. An index of 12 grows
    // a shorter column to 13 entries; a reused lower index changes nothing.
    if (s.lifetime_ms.size() <= id.index) s.lifetime_ms.resize(id.index + 1);
    if (s.lifetime_acc.size() <= id.index) s.lifetime_acc.resize(id.index + 1, 0);
    s.spatial.rebuild(s.ents);
    return id.index;
  }
  EntityId id(std::uint32_t i) const { return s.ents.id_of(i); }

  // Rebuilds first, so a test may move or despawn units through `s` between calls.
  target::TargetCtx ctx() {
    s.spatial.rebuild(s.ents);
    return target::context_of(s);
  }
  std::optional<EntityId> scan(std::uint32_t seeker) {
    std::vector<std::uint32_t> buf;
    return target::scan(ctx(), seeker, buf);
  }
  target::TargetDecision decide(std::uint32_t unit) {
    std::vector<std::uint32_t> buf;
    return target::decide(ctx(), unit, buf);
  }
  // One Target phase over every unit.
  void phase() { s.phase_target_with(std::nullopt, s.projectiles.size()); }
};

// Offsets are from the centre: at(9000, 0) is (171000, 288000).
inline Vec2 at(std::int32_t dx, std::int32_t dy) { return centre() + Vec2{dx, dy}; }

}  // namespace target_test

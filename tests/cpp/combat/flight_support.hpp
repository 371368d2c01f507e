#pragma once
// A battle on the small test catalogue with a few shooting rows added, units put down by hand and
// shots built field by field, and one flight pass at a time.

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "../battle_support.hpp"
#include "state/phases/flight.hpp"

namespace flight_test {

using namespace battle_test;
using skirmosim::combat::AreaRelease;
using skirmosim::combat::Flight;
using skirmosim::combat::HopList;
using skirmosim::combat::UnitRelease;

// A point of the open middle of the arena, clear of every tower.
inline constexpr Vec2 MID{153000, 288000};

struct Board {
  BattleState s;
  std::uint16_t bowman = 0, lobber = 0, thrower = 0, sparker = 0, fireworks = 0, zapper = 0,
                spearman = 0, releaser = 0;
  // What the last pass left behind.
  std::vector<AreaRelease> areas;
  std::vector<UnitRelease> units;
  std::vector<Projectile> hops;
  std::vector<std::pair<EntityId, std::int32_t>> deflectors;
  std::vector<std::uint32_t> scratch;

  explicit Board(Start st = Start()) : s(st.must()) {
    auto db = std::make_shared<card::CardDb>(*s.config.cards);
    CardDef b = base_row("Bowman", CardKind::Troop, 3);
    b.projectile_homing = true;
    bowman = db->push(b).value();
    lobber = db->push(base_row("Lobber", CardKind::Troop, 3)).value();
    CardDef t = base_row("Thrower", CardKind::Troop, 3);
    t.collision_radius = 5000;
    t.evo = card::EvoDef{};
    t.evo->axe = card::AxeDef{200, 3000, 9000};
    thrower = db->push(t).value();
    CardDef sp = base_row("Sparker", CardKind::Troop, 4);
    sp.spark = card::SparkDef{3, 1000, 50, 40, 36000, 1800, false, true, true};
    sparker = db->push(sp).value();
    CardDef fw = sp;
    fw.name = "Fireworks";
    fw.evo = card::EvoDef{};
    fw.evo->fireworks = card::FireworksDef{};
    fireworks = db->push(fw).value();
    CardDef z = base_row("Zapper", CardKind::Troop, 4);
    z.evo = card::EvoDef{};
    z.evo->chain = card::EvoChainDef{2, 72000, 2, 2, 30, 20, false};
    zapper = db->push(z).value();
    CardDef se = base_row("Spearman", CardKind::Troop, 3);
    se.evo = card::EvoDef{};
    se.evo->spear = card::SpearDef{};
    se.evo->spear->trail_first_ms = 100;
    se.evo->spear->trail_every_ms = 40;
    spearman = db->push(se).value();
    CardDef r = base_row("Releaser", CardKind::Troop, 3);
    r.evo = card::EvoDef{};
    r.evo->shot_spawn = card::ShotSpawnDef{card::FormUnit{catalogue().knight}, 700};
    r.evo->freeze_volley = card::FreezeVolleyDef{};
    releaser = db->push(r).value();
    s.config.cards = db;
  }

  // A unit put down by hand; the spatial hash is rebuilt.
  std::uint32_t unit(Team team, Vec2 pos, std::int32_t hp = 1000, std::int32_t radius = 9000,
                     bool flying = false, EntityKind kind = EntityKind::Troop,
                     std::optional<std::uint16_t> card = std::nullopt) {
    NewEntity e;
    e.team = team;
    e.kind = kind;
    e.card = card.value_or(catalogue().knight);
    e.pos = pos;
    e.hp = hp;
    e.radius = radius;
    e.flying = flying;
    const std::uint32_t i = s.ents.spawn(e).index;
    s.spatial.rebuild(s.ents);
    return i;
  }
  EntityId id(std::uint32_t slot) const { return s.ents.id_of(slot); }
  void kill(std::uint32_t slot) {
    s.ents.despawn(id(slot));
    s.spatial.rebuild(s.ents);
  }

  // A plain homing shot of Blue at a unit.
  Projectile shot(Vec2 from, std::uint32_t at, std::int32_t speed,
                  std::int32_t damage = 100) const {
    Projectile p;
    p.team = Team::Blue;
    p.pos = from;
    p.target = id(at);
    p.aim = s.ents.pos[at];
    p.speed = speed;
    p.damage = damage;
    p.crown_pct = 100;
    p.hits_air = p.hits_ground = true;
    return p;
  }

  // A straight shot of Blue from `from` to `to`.
  Projectile straight(Vec2 from, Vec2 to, std::int32_t speed, std::int32_t reach,
                      std::int32_t damage = 100) const {
    Projectile p;
    p.team = Team::Blue;
    p.pos = from;
    p.aim = to;
    p.speed = speed;
    p.damage = damage;
    p.crown_pct = 100;
    p.hits_air = p.hits_ground = true;
    p.straight = state::Straight{};
    p.straight->origin = from;
    p.straight->reach = reach;
    p.straight->only_enemies = true;
    return p;
  }

  // One flight pass over the battle's shots; the hop list is taken into `hops`.
  void pass() {
    areas.clear();
    units.clear();
    HopList hl;
    Flight f{s, deflectors, scratch, areas, units, hl};
    skirmosim::combat::step_projectiles(f);
    hops = hl.take();
  }

  std::vector<Hit> take_hits() { return std::exchange(s.dmg.hits, {}); }
};

}  // namespace flight_test

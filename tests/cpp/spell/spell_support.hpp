#pragma once
// A battle on the small test catalogue with spell rows added in code, a few units put down by
// hand, and the spell step run one tick at a time.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../battle_support.hpp"
#include "spell/cast.hpp"
#include "spell/step_spells.hpp"

namespace spell_test {

using namespace battle_test;
using card::SpellShape;
namespace motion = skirmosim::state::motion;

// A point of the open middle of the arena, clear of every tower.
inline constexpr Vec2 MID{153000, 288000};

inline card::SpellHit enemy_hit(std::int32_t damage, std::int32_t radius = 0) {
  card::SpellHit h;
  h.damage = damage;
  h.crown_pct = 30;
  h.radius = radius;
  h.hits_air = h.hits_ground = true;
  h.only_enemies = true;
  return h;
}

struct Table {
  BattleState s;
  std::shared_ptr<card::CardDb> db;
  spell::ReleaseOutputs out;

  explicit Table(Start st = Start()) : s(st.must()) {
    db = std::make_shared<card::CardDb>(*s.config.cards);
    s.config.cards = db;
  }

  std::uint16_t add(CardDef d) { return db->push(std::move(d)).value(); }
  std::uint16_t add_spell(std::string name, card::SpellShape shape) {
    return add(spell_row(std::move(name), 3, std::move(shape)));
  }
  std::uint16_t add_buff(BuffDef b) {
    db->buffs.push_back(b);
    return static_cast<std::uint16_t>(db->buffs.size() - 1);
  }
  std::int32_t percent(std::uint16_t card, std::int32_t level = 1) const {
    return db->level_multiplier(card, level).value();
  }
  spell::CastArgs args(std::uint16_t card, Team team = Team::Blue, bool arena = true) const {
    return spell::CastArgs{*db, s.calib(), arena ? &s.arena() : nullptr, team, card, 1, s.tick};
  }
  std::vector<Spell> cast(std::uint16_t card, Vec2 at = MID, Team team = Team::Blue) {
    auto r = spell::cast(args(card, team), at.x, at.y);
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? std::move(r).value() : std::vector<Spell>{};
  }

  std::uint32_t put(Team team, Vec2 pos, std::int32_t hp = 1000,
                    EntityKind kind = EntityKind::Troop) {
    NewEntity e;
    e.team = team;
    e.kind = kind;
    e.card = catalogue().knight;
    e.level = 1;
    e.hp = hp;
    e.pos = pos;
    e.radius = 9000;
    const std::uint32_t i = s.ents.spawn(e).index;
    s.ents.max_hp[i] = hp;
    s.spatial.rebuild(s.ents);
    return i;
  }

  // One spell step over the battle's list; what it leaves is in `out`.
  void step() {
    out.clear();
    const spell::StrikeContext ctx{spell::HitContext{s.ents, s.spatial, *db, s.calib()},
                                   s.scratch.moves, s.tick};
    spell::step_spells(ctx, s.spells, s.dmg, s.effects, out, s.scratch.near);
    s.tick += 1;
  }
};

}  // namespace spell_test

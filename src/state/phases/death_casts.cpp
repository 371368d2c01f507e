// What a death casts: the death area a unit leaves where it falls, and its death projectile. The
// areas of a wave go on the board before its projectiles, each in the order the units died.

#include <variant>

#include "spell/cast.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

void BattleState::death_areas() {
  const Calib& c = calib();
  for (const EntityId id : scratch.reap.dead) {
    if (!ents.is_alive(id)) continue;
    const std::uint32_t u = id.index;
    const card::CardDef& d = row(ents.card[u]);
    if (!d.death_area_effect) continue;
    const card::SpellShape& shape = (d.spell ? *d.spell : *d.death_area_effect).shape;
    const spell::CastArgs args{cards(),       c,   &arena(), ents.team[u], ents.card[u],
                               ents.level[u], tick};
    auto made = spell::objects_for(args, 0, shape, ents.pos[u].x, ents.pos[u].y);
    require(made.ok(), "death area effect level validated at deploy");
    // Under the one-tick hop a fuse that a death puts down starts a tick late.
    const auto* fuse = d.death_area_effect->shape.get_if<card::SpellShape::Fuse>();
    const bool hop = c.death_fuse_start == DeathFuseStart::OneTickHop && fuse && fuse->fuse_ms > 0;
    for (Spell& s : made.value()) {
      if (hop && s.depth == 0)
        if (auto* f = std::get_if<motion::Fuse>(&s.motion)) f->ms = fixed::add(f->ms, c.tick_ms);
      spells.push_back(std::move(s));
    }
  }
}

void BattleState::death_projectiles() {
  const Calib& c = calib();
  if (c.death_spawn_projectile != DeathSpawnProjectile::ClientProjectile) return;
  for (const EntityId id : scratch.reap.dead) {
    if (!ents.is_alive(id)) continue;
    const std::uint32_t u = id.index;
    const card::CardDef& d = row(ents.card[u]);
    if (!d.death_projectile) continue;
    const auto* shot = d.death_projectile->shape.get_if<card::SpellShape::Projectile>();
    if (!shot)
      fault("death projectile level validated at deploy: " + d.name +
            " leaves no death projectile");
    Spell s;
    s.team = ents.team[u];
    s.card = ents.card[u];
    s.level = ents.level[u];
    if (shot->hit) {
      const auto m = cards().level_multiplier(ents.card[u], ents.level[u]);
      require(m.ok(), "death projectile level validated at deploy");
      s.damage =
          fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(shot->hit->damage, m.value()) / 100);
      s.pulse = spell::hit_pulse(cards(), c.buff_pulse_amount, *shot->hit, m.value());
    }
    s.motion = motion::Flight{ents.pos[u], ents.pos[u], Vec2{}, 0};
    spells.push_back(std::move(s));
  }
}

}  // namespace skirmosim::state

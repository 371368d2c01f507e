// The projectile, spell, effect, spawn-queue and damage sections of the state hash.
#include <variant>

#include "state/snapshot/sections.hpp"

namespace skirmosim::state::snapshot {

namespace {

// Joins several lambdas into one object whose call operators form a single overload set, from
// which std::visit picks by the type held. An alternative that no lambda accepts fails to compile,
// so a new kind of motion or knock cannot go unhashed unnoticed.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// The fixed members come first and the two late ones follow as tags. Without stop_on_hit and
// thrower nothing is written after the hit list.
void straight(Feed& f, const Straight& st) {
  const auto& [origin, reach, push, push_all, only_enemies, hold, period, start, t, hit,
               stop_on_hit, thrower] = st;
  f.tag(tag_of("STRT"));
  f.point(origin);
  f.i32(reach);
  f.i32(push);
  f.flag(push_all);
  f.flag(only_enemies);
  f.i32(hold);
  f.i32(period);
  f.i32(start);
  f.i32(t);
  ids(f, hit);
  if (stop_on_hit) f.tag(tag_of("STOP"));
  if (thrower) {
    f.tag(tag_of("THRW"));
    f.id(*thrower);
  }
}

// The members between `frac` and the carrier, left out under legacy.
void projectile_extras(Feed& f, const card::CardDb& cards, const Projectile& p) {
  f.flag(p.fresh);
  if (p.deflected) f.tag(tag_of("DFLD"));
  // The firer goes in without a presence flag, so a projectile with none simply has eight bytes
  // fewer at this place.
  f.bare_id(p.firer);
  if (p.release) {
    // The first half of the release is shifted up by one, so 0 is fed as 1 and 4 as 5. No release
    // writes neither word.
    f.u32(static_cast<std::uint32_t>(p.release->first) + 1u);
    f.i32(p.release->second);
  }
  // The catalogue decides whether these two members count: they enter the hash only for a buff
  // that passes buff_with_death_spawn. This lookup is why the card database is handed down from
  // feed_projectiles.
  if (p.buff && buff_with_death_spawn(cards, p.buff->buff)) {
    f.flag(p.buff_first);
    f.i32(p.src_level);
  }
  if (p.enchant) {
    const auto& [source, card, level] = *p.enchant;
    f.tag(tag_of("ENBT"));
    f.id(source);
    f.wide(card);
    f.i32(level);
  }
  // Either bonus being nonzero brings in both, so a lone crown bonus of 30 feeds 0 and then 30 and
  // cannot be taken for a plain bonus of 30.
  if (p.bonus != 0 || p.bonus_crown != 0) {
    f.tag(tag_of("BONS"));
    f.i32(p.bonus);
    f.i32(p.bonus_crown);
  }
  if (p.fixed) f.tag(tag_of("FIXD"));
  if (p.trail) {
    const auto& [card, level, steps, next] = *p.trail;
    f.tag(tag_of("TRL1"));
    f.wide(card);
    f.i32(level);
    f.wide(steps);
    f.wide(next);
  }
  if (p.bounce) {
    const auto& [left, range, from, hit] = *p.bounce;
    f.tag(tag_of("BOUN"));
    f.wide(left);
    f.i32(range);
    f.point(from);
    ids(f, hit);
  }
  if (p.chain) {
    const auto& [left, radius, hit, wait, evo] = *p.chain;
    f.tag(tag_of("CHN1"));
    f.wide(left);
    // The wait is fed before the radius and the hit list, although it comes after them in the
    // record. The order of these calls is what the hash rests on, not the order of the members.
    f.wide(wait);
    f.i32(radius);
    ids(f, hit);
    // The evolved part is nested in the chain and has its own tag, so a chain without it ends at
    // its hit list.
    if (evo) {
      const auto& [n, shot] = *evo;
      f.tag(tag_of("EVCH"));
      f.wide(n);
      f.u32(shot);
    }
  }
}

// The members up to frac are fed for every projectile and take 54 bytes. Under legacy the extras
// are skipped, but a carrier or a straight line is still added, so a legacy projectile with
// neither is exactly those 54 bytes.
void projectile(Feed& f, const card::CardDb& cards, const Projectile& p, bool legacy) {
  const auto& [team, pos, target, aim, speed, damage, crown_pct, splash, hits_air, hits_ground,
               frac, fresh, buff, pulse /* not fed */, firer_card /* not fed */, firer, deflected,
               straight_line, hook /* not fed */, carrier, fixed, release, buff_first, src_level,
               enchant, bonus, bonus_crown, trail, chain, bounce] = p;
  f.wide(team);
  f.point(pos);
  f.id(target);
  f.point(aim);
  f.i32(speed);
  f.i32(damage);
  f.i32(crown_pct);
  f.i32(splash);
  f.flag(hits_air);
  f.flag(hits_ground);
  f.point(frac);
  if (!legacy) projectile_extras(f, cards, p);
  if (carrier) {
    const auto& [from, card, c_damage, c_bonus, c_bonus_crown] = *carrier;
    f.tag(tag_of("CARR"));
    f.point(from);
    f.wide(card);
    f.i32(c_damage);
    // The carried bonuses follow the same rule as the projectile's own, both or neither, but
    // without a tag in front of them.
    if (c_bonus != 0 || c_bonus_crown != 0) {
      f.i32(c_bonus);
      f.i32(c_bonus_crown);
    }
  }
  if (straight_line) straight(f, *straight_line);
}

// Each kind of motion opens with its own number, without which kinds of the same shape would feed
// alike: Airborne and Flight both begin with pos, aim and frac. The numbers are written out here
// and not taken from the variant's index, so reordering the alternatives leaves the hash as it is,
// while renumbering a kind changes it.
void motion_of(Feed& f, const SpellMotion& m) {
  std::visit(Overloaded{
                 [&](const motion::Flight& v) {
                   const auto& [pos, aim, frac, delay_ms] = v;
                   f.u32(0);
                   f.point(pos);
                   f.point(aim);
                   f.point(frac);
                   f.i32(delay_ms);
                 },
                 [&](const motion::Airborne& v) {
                   const auto& [pos, aim, frac, roll_start, roll_len] = v;
                   f.u32(1);
                   f.point(pos);
                   f.point(aim);
                   f.point(frac);
                   f.point(roll_start);
                   f.i32(roll_len);
                 },
                 [&](const motion::Rolling& v) {
                   const auto& [pos, travelled, len, hit] = v;
                   f.u32(2);
                   f.point(pos);
                   f.i32(travelled);
                   f.i32(len);
                   ids(f, hit);
                 },
                 [&](const motion::Area& v) {
                   const auto& [pos] = v;
                   f.u32(3);
                   f.point(pos);
                 },
                 [&](const motion::Pulsing& v) {
                   const auto& [pos, life_ms, next_ms] = v;
                   f.u32(4);
                   f.point(pos);
                   f.i32(life_ms);
                   f.i32(next_ms);
                 },
                 [&](const motion::Fuse& v) {
                   const auto& [pos, ms] = v;
                   f.u32(5);
                   f.point(pos);
                   f.i32(ms);
                 },
                 [&](const motion::Strikes& v) {
                   const auto& [pos, life_ms, next_ms, k, struck] = v;
                   f.u32(6);
                   f.point(pos);
                   f.i32(life_ms);
                   f.i32(next_ms);
                   f.wide(k);
                   ids(f, struck);
                 },
                 [&](const motion::Scheduled& v) {
                   const auto& [pos, born, fired] = v;
                   f.u32(7);
                   f.point(pos);
                   f.u32(born);
                   f.u32(fired);
                 },
                 [&](const motion::Attached& v) {
                   const auto& [parent, pos, part, life_ms, next_ms] = v;
                   f.u32(8);
                   f.id(parent);
                   f.point(pos);
                   f.wide(part);
                   f.i32(life_ms);
                   f.i32(next_ms);
                 },
                 [&](const motion::CaptureRoll& v) {
                   const auto& [pos, travelled, age, captives] = v;
                   f.u32(9);
                   f.point(pos);
                   f.i32(travelled);
                   f.u32(age);
                   // The count marks where the captives end. Each one takes 13 bytes, eight for
                   // the id, four for d0 and one for the flag, so a roll with two captives feeds
                   // 24 + 26 = 50 bytes.
                   f.count(captives.size());
                   for (const Captive& c : captives) {
                     const auto& [id, d0, joined] = c;
                     f.id(id);
                     f.i32(d0);
                     f.flag(joined);
                   }
                 },
             },
             m);
}

// Both kinds feed 24 bytes of the same shape: two words, an id and a point. The second word tells
// them apart, since it is 0 for a displacement.
void knock_of(Feed& f, const Knock& k) {
  std::visit(Overloaded{
                 [&](const knock::Displacement& d) {
                   const auto& [id, by] = d;
                   f.u32(0);
                   // This zero fills the place where a push puts its number built from caster and
                   // now.
                   f.wide(0);
                   f.id(id);
                   f.point(by);
                 },
                 [&](const knock::Push& p) {
                   const auto& [id, src, strength, caster, now] = p;
                   f.i32(strength);
                   // The leading 1 keeps a push with neither caster nor now apart from a
                   // displacement's 0. With caster at 0 or 1 the word runs from 1 to 4: caster 1
                   // without now gives 2, caster 0 with now gives 3, and both give 4.
                   f.u32(1u + static_cast<std::uint32_t>(caster) + 2u * (now ? 1u : 0u));
                   f.id(id);
                   f.point(src);
                 },
             },
             k);
}

}  // namespace

void feed_projectiles(Feed& f, const BattleState& s, bool legacy) {
  f.count(s.projectiles.size());
  for (const Projectile& p : s.projectiles) projectile(f, s.cards(), p, legacy);
}

void feed_spells_and_effects(Feed& f, const BattleState& s) {
  f.count(s.spells.size());
  for (const Spell& sp : s.spells) {
    const auto& [team, card, level, damage, pulse, motion, depth, flown /* not fed */] = sp;
    f.wide(team);
    f.wide(card);
    f.i32(level);
    f.i32(damage);
    f.i32(pulse);
    // A depth of 0 is left out altogether, and the number of the motion then follows the pulse
    // directly.
    if (depth != 0) f.wide(depth);
    motion_of(f, motion);
  }
  // The buffs of the effect buffer are bound but not fed, so two buffers that differ only there
  // hash alike.
  const auto& [knocks, stuns, buffs /* not fed */, hooks, enchants, grounds] = s.effects;
  f.count(knocks.size());
  for (const Knock& k : knocks) knock_of(f, k);
  f.count(stuns.size());
  for (const auto& [id, ms] : stuns) {
    f.id(id);
    f.i32(ms);
  }
  // Knocks and stuns write their count even when it is 0, but the hooks write nothing when empty.
  // They have no tag, unlike the two lists after them.
  if (!hooks.empty()) {
    f.count(hooks.size());
    for (const auto& [victim, thrower, at] : hooks) {
      f.id(victim);
      f.id(thrower);
      f.point(at);
    }
  }
  if (!enchants.empty()) {
    // With the hooks or this list absent, the tag is what tells the enchants from the grounds,
    // whose entries also begin with an id.
    f.tag(tag_of("ENAF"));
    f.count(enchants.size());
    for (const auto& [id, payload] : enchants) {
      const auto& [source, card, level] = payload;
      f.id(id);
      f.id(source);
      f.wide(card);
      f.i32(level);
    }
  }
  if (!grounds.empty()) {
    f.tag(tag_of("GRNB"));
    f.count(grounds.size());
    for (const auto& [id, ms] : grounds) {
      f.id(id);
      f.i32(ms);
    }
  }
}

// The bytes of an entry depend on the calibration as well as on its own values: several members
// are fed only under the setting named in the condition before them. The same queue under another
// calibration can therefore hash differently.
void feed_spawn_queue(Feed& f, const BattleState& s, bool legacy) {
  const Calib& c = s.calib();
  f.count(s.spawn_queue.size());
  for (const PendingSpawn& p : s.spawn_queue) {
    const auto& [team, card, level, pos, deploy_ms, owner, source /* not fed */, stagger_ms,
                 slide_centre, slide_radius, slide_ticks, slide_end, acquire_delay, first_update,
                 facing, summon_x, morph_birth /* not fed */, cloned, action_made] = p;
    f.wide(team);
    f.wide(card);
    f.i32(level);
    f.point(pos);
    // A legacy entry ends here with 20 bytes: team, card and level at four each and the position
    // at eight.
    if (legacy) continue;
    f.minus_one(deploy_ms);
    f.flagged_id(owner);
    if (c.formation_stagger_wait == StaggerWait::Client16402) f.i32(stagger_ms);
    // The slide members count only with a positive radius. Without one, a leftover centre or tick
    // number has no effect on the hash.
    if (slide_radius > 0) {
      f.point(slide_centre);
      f.i32(slide_radius);
      f.wide(slide_ticks);
      if (c.death_slide_aim == DeathSlideAim::FixedEndPoint) f.point(slide_end);
    }
    if (c.spawned_unit_acquire_delay != SpawnedUnitAcquireDelay::None) f.flag(acquire_delay);
    if (c.spawned_first_step == SpawnedFirstStep::SameTick) f.flag(first_update);
    if (c.death_spawn_layout == DeathSpawnLayout::FacingRingRounded) f.flagged_point(facing);
    if (c.first_tower_pick != FirstTowerPick::CurrentX) {
      // Flag and value are both written, so the length stays at five bytes. An absent summon_x
      // feeds 0, 0 and a real 0 feeds 1, 0, so only the flag separates them.
      f.flag(summon_x.has_value());
      f.i32(summon_x.value_or(0));
    }
    // A clone and an entry made by an action each add a whole word of their own, and an entry that
    // is neither adds nothing. The two words differ, so one mark is not mistaken for the other.
    if (cloned) f.u32(0xC1);
    if (action_made) f.u32(0xAC);
  }
}

void feed_hits(Feed& f, const BattleState& s) {
  // The binding names the buffer's single member, so a second one added to it stops the build
  // here.
  const auto& [hits] = s.dmg;
  f.count(hits.size());
  for (const Hit& h : hits) {
    const auto& [target, amount, ignores_hide /* not fed */, own /* not fed */] = h;
    f.id(target);
    f.i32(amount);
  }
  // Only the length of the death queue enters the hash, not the ids in it or their order.
  f.count(s.death_queue.size());
}

}  // namespace skirmosim::state::snapshot

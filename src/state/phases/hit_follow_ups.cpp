// What a released hit feeds into the run records of evolutions and hero abilities, and how it
// rewrites the shots the attack has just made.

#include <algorithm>

#include "combat/damage.hpp"
#include "core/fixed.hpp"
#include "core/tick_time.hpp"
#include "state/battle_state.hpp"
#include "state/mechanics/duplicates.hpp"
#include "state/mechanics/uppercuts.hpp"
#include "state/phases/effects.hpp"

namespace skirmosim::state {

namespace {

using fixed::percent_of;

}  // namespace

// The blocks are independent, each gated by the card's definition, and the unit's run records are
// found by its id. Projectiles from index shots_from on were made by the present attack, the ones
// before it are older; callers must take that index before the attack adds its shots.
void BattleState::hit_follow_ups(std::uint32_t i, std::size_t shots_from, EntityId primary,
                                 std::uint32_t reveal_before) {
  const card::CardDef& def = row(ents.card[i]);
  const Calib& c = calib();
  const EntityId self = ents.id_of(i);
  const std::int32_t tt = c.tick_ms;
  // Looked up only by the branches that scale damage, as most blocks need no level multiplier.
  const auto mult = [&] {
    const auto m = cards().level_multiplier(ents.card[i], ents.level[i]);
    require(m.ok(), "level validated at spawn");
    return *m;
  };
  // The tail of the list is filtered by firer, so a shot of another unit in it stays untouched.
  const auto own_shots = [&](auto&& f) {
    for (std::size_t k = shots_from; k < projectiles.size(); ++k)
      if (projectiles[k].firer == self) f(projectiles[k]);
  };
  const auto* ability = def.ability ? &def.ability->effect : nullptr;

  if (const auto* lv = ability ? ability->get_if<card::AbilityEffect::LevelUp>() : nullptr) {
    for (QuestRun& q : quests) {
      if (q.id != self || q.stopped) continue;
      q.filled_ms = fixed::add(q.filled_ms, lv->quest.per_hit_ms);
      break;
    }
  }
  if (def.evo) {
    const card::EvoDef& evo_def = *def.evo;
    if (evo_def.fall && evo_def.fall->on_attack) {
      for (FallRun& f : falls) {
        // A landing already set is kept, so later attacks cannot postpone it.
        if (f.id != self || f.land_at) continue;
        // The transition is cut to whole ticks and one more is added: 320 ms at 50 ms a tick is 6
        // ticks, so the landing is 7 ticks on.
        f.land_at = tick_at(tick_at(tick, static_cast<std::uint32_t>(
                                              std::max(evo_def.fall->transition_ms, 0) / tt)),
                            1u);
        break;
      }
    }
    if (evo_def.ghost) ghost_pair(i, primary, reveal_before);
    if (evo_def.wind) {
      const auto w = std::find_if(evo.winds.begin(), evo.winds.end(),
                                  [&](const WindState& x) { return x.id == self; });
      if (w != evo.winds.end()) {
        // A wind already running only has its life renewed; its position and hit timer go on as
        // they were.
        w->life_ms = evo_def.wind->life_ms;
      } else {
        evo.winds.push_back({self, ents.team[i], ents.card[i], ents.pos[i], evo_def.wind->life_ms,
                             evo_def.wind->hit_speed_ms, std::nullopt});
      }
    }
    if (evo_def.attack_area) evo.attack_areas.push_back(self);
    if (evo_def.uppercut) uppercut_count(*this, evo, i, primary.index, primary.generation);
    if (evo_def.kill_heal) scratch.kill_pairs.emplace_back(self, primary);
    if (evo_def.stages) {
      // The step stops at 255 instead of wrapping to 0, and the cap then applies: with a cap of 2
      // the stages run 0, 1, 2, 2.
      const std::uint8_t up = ents.combo_ix[i] == 255 ? 255 : ents.combo_ix[i] + 1;
      ents.combo_ix[i] = std::min(up, evo_def.stages->cap);
      for (UnitTick& st : evo.stages)
        if (st.first == self) st.second = tick;
    }
    if (evo_def.hit_rage) {
      const card::HitRageDef& hr = *evo_def.hit_rage;
      require(hr.hits != 0, "a hit rage every 0 hits");
      auto r = std::find_if(evo.rages.begin(), evo.rages.end(),
                            [&](const UnitTick& x) { return x.first == self; });
      if (r == evo.rages.end()) {
        // Counting starts at 1 with the present hit, so for hits = 3 the buff lands on hits 3, 6
        // and 9.
        evo.rages.emplace_back(self, 1u);
        r = std::prev(evo.rages.end());
      } else {
        // Read for its residue by the period: past 2^32 hits it wraps.
        ++r->second;
      }
      if (r->second % hr.hits == 0) {
        require(hr.apply.buff < cards().buffs.size(), "a hit rage buff names no buff row");
        const BuffDef& b = cards().buffs[hr.apply.buff];
        BuffHit h;
        h.target = self;
        h.buff = hr.apply.buff;
        h.time_ms = hr.apply.time_ms;
        h.pulse_amount = combat::pulse_amount(c.buff_pulse_amount, b, mult());
        // The first pulse comes one tick short of a full period, for example 950 ms for a 1000 ms
        // period and 50 ms ticks. With no pulse amount the field stays unset and land_buff chooses
        // by its own law.
        if (h.pulse_amount != 0) h.first_pulse_ms = std::max(b.hit_frequency_ms - c.tick_ms, 0);
        land_buff(ents, cards(), c, i, h);
      }
    }
    if (evo_def.duplication) copy_request(*this, evo, i);
    // The first attack of the sequence uses up the spear: its cooldown restarts, the sequence
    // returns to 0 and the target is dropped, so the unit has to acquire one again.
    if (evo_def.spear && ents.attack_seq[i] == 1) {
      for (auto& [id, ms] : evo.spears)
        if (id == self) ms = evo_def.spear->cooldown_ms;
      ents.attack_seq[i] = 0;
      ents.target[i].reset();
      ents.target_locked[i] = false;
    }
    if (evo_def.snipe && ents.attack_seq[i] == 1) {
      const card::SnipeDef& sn = *evo_def.snipe;
      const std::int32_t m = mult();
      for (std::size_t k = shots_from; k < projectiles.size(); ++k) {
        // The card's speed is converted to subtiles per tick, the unit in which shots are stepped.
        projectiles[k].speed = fixed::mul(sn.speed, c.projectile_speed_to_subtiles_per_tick);
        projectiles[k].damage = percent_of(sn.damage, m);
        projectiles[k].crown_pct = sn.crown_pct;
      }
      for (auto& [id, ammo, aim] : evo.snipers) {
        (void)aim;
        // The count stops at zero, which keeps it from going negative or wrapping.
        if (id == self && ammo > 0) --ammo;
      }
    }
    if (evo_def.freeze_volley) {
      const card::FreezeVolleyDef& fv = *evo_def.freeze_volley;
      require(fv.every != 0, "a freeze volley every 0 hits");
      // Records of dead units are dropped before the search, so the list does not grow with every
      // unit that ever fired.
      std::erase_if(evo.volleys, [&](const UnitTick& x) { return !ents.is_alive(x.first); });
      auto v = std::find_if(evo.volleys.begin(), evo.volleys.end(),
                            [&](const UnitTick& x) { return x.first == self; });
      // This is the number of earlier hits, so the first hit already freezes: with every = 3 it is
      // hits 1, 4 and 7, unlike the hit rage above, which waits for its third.
      std::uint32_t count = 0;
      if (v == evo.volleys.end()) {
        evo.volleys.emplace_back(self, 1u);
      } else {
        count = v->second;
        // Only the count's remainder by the volley's period is read: at its top it wraps.
        v->second = count + 1u;
      }
      if (count % fv.every == 0) {
        const std::int32_t m = mult();
        own_shots([&](Projectile& p) {
          // The volley takes over the shot's damage, reach, splash and buff from the freeze
          // definition; the release records the card and level it came from.
          p.damage = percent_of(fv.freeze.damage, m);
          p.hits_air = fv.freeze.hits_air;
          p.hits_ground = fv.freeze.hits_ground;
          p.crown_pct = fv.freeze.crown_pct;
          p.splash = fv.freeze.radius;
          p.buff = fv.buff;
          p.pulse = 0;
          p.release = std::make_pair(ents.card[i], ents.level[i]);
        });
      }
    }
    if (evo_def.chain) {
      const std::uint8_t wait = c.evo_chain_shot_launch == EvoChainShotLaunch::FireTick ? 0 : 1;
      for (std::size_t k = 0; k < shots_from; ++k) {
        Projectile& p = projectiles[k];
        // Chains this unit launched on earlier ticks lose their remaining hops, because chain_hop
        // sends nothing on once left is 0. Shots of the present tick are spared by the comparison.
        if (p.firer == self && p.chain && p.chain->evo && p.chain->evo->shot < tick)
          p.chain->left = 0;
      }
      own_shots([&](Projectile& p) {
        // chain_hop does not count left down for evolved chains, so 255 merely keeps the chain
        // open. The victim list starts with the shot's own target, the hop number with 0, and the
        // tick marks the launch for the test above.
        p.chain = ChainHop{255, evo_def.chain->range, {p.target}, wait, EvoHop{0, tick}};
      });
    }
  }
  if (const auto* wp = ability ? ability->get_if<card::AbilityEffect::Warp>() : nullptr) {
    for (StrikeRun& sr : warps.strikes) {
      if (sr.id != self) continue;
      const card::WarpDef& w = wp->def;
      const std::uint32_t delay = static_cast<std::uint32_t>(std::max(w.after_delay_ms, 0) / tt);
      // The first hit inside the window is the strike: it takes the strike damage and crown
      // percent, removes the strike buff and fixes when the later percent begins. Setting
      // crown_from also keeps a second hit from being a strike.
      if (!sr.crown_from && tick < sr.until) {
        const auto m = cards().level_multiplier(ents.card[i], ents.level[i]);
        require(m.ok(), "the hero's level validated at its creation");
        own_shots([&](Projectile& p) {
          p.damage = percent_of(w.strike_damage, *m);
          p.crown_pct = w.strike_crown_pct;
        });
        const std::uint16_t rows[] = {w.strike.buff};
        status::clear_buff_rows(ents.buffs, i, rows);
        sr.crown_from = tick_at(tick, delay);
      } else {
        // When the window passed without a strike, the delay runs from the window's end and not
        // from the present hit, so a late first hit may already use the later percent.
        if (!sr.crown_from) sr.crown_from = tick_at(sr.until, delay);
        if (tick >= *sr.crown_from)
          own_shots([&](Projectile& p) { p.crown_pct = w.after_crown_pct; });
      }
      break;
    }
  }
  if (def.ramp) {
    for (RampRun& r : warps.ramps) {
      if (r.id != self) continue;
      // The count stops at 99, and each hit renews the grace time.
      r.count = static_cast<std::uint8_t>(std::min(r.count == 255 ? 255 : r.count + 1, 99));
      r.grace_ms = def.ramp->grace_ms;
      break;
    }
  }
}

// Queues two units, one on each side of the line to the target, and then a strike at the target's
// present position. Nothing happens unless the reveal is due and the target is still alive.
void BattleState::ghost_pair(std::uint32_t i, EntityId primary, std::uint32_t reveal_before) {
  const card::CardDef& def = row(ents.card[i]);
  const card::GhostDef& g = *def.evo->ghost;
  const Calib& c = calib();
  const std::int64_t tt = c.tick_ms;
  const std::int64_t idle = def.invisible_when_idle ? *def.invisible_when_idle / tt : 0;
  // An earlier reveal must lie the idle time plus 5 ticks back: with 1000 ms idle at 50 ms a tick
  // and a reveal at tick 100, the pair is due from tick 125. A value of 0 skips the wait.
  const bool due = reveal_before == 0 || std::int64_t{tick} >= reveal_before + idle + 5;
  if (!due || !ents.is_alive(primary)) return;
  const Vec2 tp = ents.pos[primary.index], up = ents.pos[i];
  const Vec2 d{tp.x / fixed::SUBTILE_PER_MILLITILE - up.x / fixed::SUBTILE_PER_MILLITILE,
               tp.y / fixed::SUBTILE_PER_MILLITILE - up.y / fixed::SUBTILE_PER_MILLITILE};
  const std::int64_t n = fixed::isqrt(d.len2());
  Vec2 o{};
  // With the unit on top of its target there is no direction; the offset stays zero and both
  // spawns share the target's position.
  if (n != 0) {
    // The offset is the direction turned a quarter and scaled to the distance: for d = (3000,
    // 4000), n = 5000 and distance 1000 it is (800, -600) millitiles, then converted to subtiles.
    o = {fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(d.y, g.distance) / n *
                                     fixed::SUBTILE_PER_MILLITILE),
         fixed::narrow<std::int32_t>(-(fixed::mul<std::int64_t>(d.x, g.distance) / n) *
                                     fixed::SUBTILE_PER_MILLITILE)};
  }
  // A unit with no source row passes on its own card as the source.
  const std::uint16_t source = ents.source[i] == NO_ROW ? ents.card[i] : ents.source[i];
  for (int k = 0; k < 2; ++k) {
    PendingSpawn p;
    p.team = ents.team[i];
    p.card = g.pair[k].unit;
    p.level = ents.level[i];
    p.pos = k == 0 ? tp.add(o) : tp.sub(o);
    p.source = source;
    p.action_made = true;
    spawn_queue.push_back(p);
  }
  const auto* shot = g.strike.shape.get_if<card::SpellShape::Projectile>();
  // The pair is already queued here, so a card whose strike has no projectile hit still gets its
  // units.
  if (!shot || !shot->hit) return;
  const auto m = cards().level_multiplier(ents.card[i], ents.level[i]);
  require(m.ok(), "level validated at spawn");
  Spell sp;
  sp.team = ents.team[i];
  sp.card = ents.card[i];
  sp.level = ents.level[i];
  sp.damage = percent_of(shot->hit->damage, *m);
  // Start and end are the same point, so only time passes before the strike: two ticks plus the
  // delay, or 300 ms for 50 ms ticks and a delay of 200.
  sp.motion = motion::Flight{tp, tp, {}, fixed::add(fixed::mul(2, c.tick_ms), g.strike_delay_ms)};
  spells.push_back(sp);
}

}  // namespace skirmosim::state

// Unit creation, the deployed state, the deploy countdown and riders; and the Spawn phase that
// makes the spawn queue real.

#include <algorithm>
#include <limits>

#include "core/tick_time.hpp"
#include "movement/formation_geometry.hpp"
#include "spell/cast.hpp"
#include "state/battle_state.hpp"
#include "state/enchant_pass.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/mechanics/surfacing.hpp"
#include "state/setup_check.hpp"
#include "state/spawn_marks.hpp"

namespace skirmosim::state {

using card::CardDef;
using card::CardKind;
using fixed::add;
using fixed::mul;

namespace {

// Serves as an open end for the lane window of a unit still deploying, and as the ceiling when a
// tick is clamped to 32 bits.
constexpr std::uint32_t U32_MAX = std::numeric_limits<std::uint32_t>::max();

using fixed::percent_of;

}  // namespace

// Gives a percentage, 100 at level 1, compounded once per further level and truncated each time. A
// step of 7 gives 100, 107, then 114 at level 3, since 107 * 107 / 100 is cut from 114.49. Steps
// beyond the cap level use after_cap for king and princess towers alike.
Result<std::int32_t> tower_multiplier(const Calib& c, const TowerPercents& p, bool king,
                                      std::int32_t level) {
  if (level < 1) return err("tower level " + std::to_string(level) + " is not a level");
  std::int64_t m = 100;
  for (std::int32_t i = 2; i <= level; ++i) {
    const std::int32_t step = i > c.tower_ladder_cap_level ? p.after_cap
                              : king                       ? p.king
                                                           : p.princess;
    m = mul<std::int64_t>(m, add<std::int64_t>(100, step)) / 100;
    // Tested inside the loop, so the running value is back within 32 bits before the next
    // multiplication.
    if (m > std::numeric_limits<std::int32_t>::max() ||
        m < std::numeric_limits<std::int32_t>::min())
      return err("tower level " + std::to_string(level) + ": multiplier overflow");
  }
  return static_cast<std::int32_t>(m);
}

namespace {

// The row the ability's unit test names: the flag, tethered unit, re-rolled unit or passive
// monster; the card itself for every other effect.
std::uint16_t owner_row(const CardDef& d, std::uint16_t self) {
  if (!d.ability) return self;
  const auto& e = d.ability->effect;
  if (const auto* f = e.get_if<card::AbilityEffect::FlagSpawns>()) return f->def.flag;
  if (const auto* t = e.get_if<card::AbilityEffect::Tether>()) return t->def.unit;
  if (const auto* r = e.get_if<card::AbilityEffect::ReRoll>()) return r->def.unit;
  if (const auto* m = e.get_if<card::AbilityEffect::TombMonster>()) return m->def.passive;
  return self;
}

}  // namespace

// On the common card ladder the tower's own card row sets the growth and the king flag plays no
// part; otherwise the tower percentages do.
Result<std::int32_t> tower_hp_multiplier(const Calib& c, const card::CardDb& cards,
                                         std::uint16_t row, bool king, std::int32_t level) {
  if (c.tower_ladder == TowerLadder::CommonCardLadder) return cards.level_multiplier(row, level);
  return tower_multiplier(c, c.tower_hp_pct, king, level);
}

// Builds the spells at the present tick without adding them to the battle; the caller appends them
// to the spell list.
Result<std::vector<Spell>> BattleCore::cast_spells(Team team, std::uint16_t card,
                                                   std::int32_t level, Vec2 at) const {
  return spell::cast({cards(), calib(), &arena(), team, card, level, tick}, at.x, at.y);
}

// Under the Oracle2026 path model a unit that moves and pauses by turns is sped up while it moves,
// so that its average stays at the card's speed. With 300 ms of movement, a 100 ms wait and speed
// 60, it moves at 400 * 60 / 300 = 80. The test for a positive movement time also guards the
// division.
std::int32_t BattleCore::row_speed(std::uint16_t r) const {
  const CardDef& d = row(r);
  std::int32_t speed = d.speed;
  if (config.path_model == static_cast<std::uint8_t>(PathModel::Oracle2026) &&
      d.stop_movement_after_ms > 0)
    speed = fixed::narrow<std::int32_t>(
        mul<std::int64_t>(add(d.stop_movement_after_ms, d.wait_ms), d.speed) /
        d.stop_movement_after_ms);
  return mul(speed, config.calib.speed_to_subtiles_per_tick);
}

// Creates one unit from placement to registration with the boards its card row calls for. It calls
// itself for a tomb's monster and, through spawn_riders, for riders, so the table may grow midway:
// columns are indexed by slot anew, not held by reference. With fresh false the spawn-area spells,
// the tomb monster and the hero record are left out.
Result<EntityId> BattleState::spawn_with(Team team, std::uint16_t card, std::int32_t level,
                                         std::int32_t x, std::int32_t y, EntityKind kind,
                                         bool fresh) {
  // Where a unit may stand: no battle places one beyond, but a loaded one may derive a point
  // from a unit put at the edge, and each battle a tick makes from it must load too.
  if (kind == EntityKind::Troop) {
    const Vec2 near = arena().nearest_near({x, y});
    x = near.x;
    y = near.y;
  } else if (kind == EntityKind::Building) {
    // The far edges themselves are allowed. Towers skip both branches and stand where the caller
    // put them.
    x = std::clamp(x, 0, arena().width);
    y = std::clamp(y, 0, arena().height);
  }
  // The source override serves one spawn. It is taken and cleared at once, so the nested spawns
  // below do not inherit it; callers set it right before the call.
  const std::uint16_t source = next_source.value_or(card);
  next_source.reset();
  const CardDef& d = row(card);
  const Calib& c = config.calib;
  // Worked out for towers too, because shield and death damage follow the card ladder for every
  // kind of unit.
  auto card_mult = cards().level_multiplier(card, level);
  std::int32_t hp_mult = 0;
  std::int32_t dmg_mult = 0;
  if (kind == EntityKind::Troop || kind == EntityKind::Building ||
      c.tower_ladder == TowerLadder::CommonCardLadder) {
    if (!card_mult.ok()) return std::move(card_mult).take_error();
    hp_mult = dmg_mult = card_mult.value();
  } else {
    const bool king = kind == EntityKind::KingTower;
    auto h = tower_multiplier(c, c.tower_hp_pct, king, level);
    if (!h.ok()) return std::move(h).take_error();
    auto g = tower_multiplier(c, c.tower_dmg_pct, king, level);
    if (!g.ok()) return std::move(g).take_error();
    hp_mult = h.value();
    dmg_mult = g.value();
    // The tower branch has not used this value yet, but the shield and death damage below read it.
    if (!card_mult.ok()) return std::move(card_mult).take_error();
  }
  NewEntity ne;
  ne.team = team;
  ne.kind = kind;
  ne.card = card;
  ne.level = level;
  ne.spawn_tick = tick;
  ne.pos = Vec2{x, y};
  // The multipliers are percentages, so 1000 hitpoints at 121 become 1210.
  ne.hp = percent_of(d.hitpoints, hp_mult);
  ne.shield = percent_of(d.shield_hitpoints, card_mult.value());
  ne.damage = percent_of(d.damage, dmg_mult);
  ne.death_damage = percent_of(d.death_damage, card_mult.value());
  ne.radius = d.collision_radius;
  ne.mass = d.mass;
  ne.speed = row_speed(card);
  ne.flying = d.flying_height > 0;
  ne.deploy_ms = d.deploy_time_ms;
  const EntityId id = ents.spawn(ne);
  const std::uint32_t slot = id.index;
  ents.source[slot] = source;
  // These two lists are not columns of the entity table and grow on demand. The slot may be a
  // reused one, so both entries are rewritten below to clear what the former unit left.
  if (lifetime_ms.size() <= slot) lifetime_ms.resize(slot + 1);
  if (lifetime_acc.size() <= slot) lifetime_acc.resize(slot + 1, 0);
  lifetime_ms[slot] = (kind == EntityKind::Troop || kind == EntityKind::Building)
                          ? d.lifetime_ms
                          : std::optional<std::int32_t>{};
  lifetime_acc[slot] = 0;
  if (kind == EntityKind::Building && d.evo && d.evo->drill)
    evo.drills.push_back(DrillRun{id, 0, 0, 0, 0});
  if (fresh && c.spawn_area_object_scope == SpawnAreaObjectScope::EveryRow && d.spawn_area_effect) {
    // A card that some tunneller turns into is excluded, which takes a scan of the whole card
    // table for a row whose morph names it.
    bool morph_target = false;
    for (const CardDef& other : cards().rows)
      morph_target = morph_target || (other.spawn_pathfind && other.spawn_pathfind->morph == card);
    if (!morph_target) {
      auto cast = cast_spells(team, card, level, Vec2{x, y});
      if (!cast.ok()) return std::move(cast).take_error();
      for (Spell& s : cast.value()) spells.push_back(std::move(s));
    }
  }
  // The lane is fixed at creation. Its window stays open-ended until on_deployed gives it a real
  // end.
  if (kind == EntityKind::Troop && c.first_tower_pick != FirstTowerPick::CurrentX) {
    ents.spawn_lane[slot] = creation_lane(config.arena, team == Team::Red, x, y);
    ents.lane_window_end[slot] = U32_MAX;
  }
  // The mount's own slot is filled in by now, which spawn_riders relies on for its card, facing
  // and source.
  if (d.attach) {
    auto riders = spawn_riders(id, d.attach->number, d.attach->unit, team, level, x, y);
    if (!riders.ok()) return std::move(riders).take_error();
  }
  if (d.ramp) warps.ramps.push_back(RampRun{id, 0, 0, Vec2{x, y}});
  if (d.ability) {
    const auto& effect = d.ability->effect;
    // An ability may belong to another unit than the card carrying it, such as the flag it plants.
    // The owner flag is true when this card is that unit, or when the effect names no other.
    const std::uint16_t own = owner_row(d, card);
    const bool owner = own == card;
    if (const auto* tomb = effect.get_if<card::AbilityEffect::TombMonster>()) {
      // The monster's own two forms are excluded. If the passive form carried this effect, its
      // spawn would otherwise call for another one without end.
      if (fresh && card != tomb->def.passive && card != tomb->def.active) {
        auto ml = cards().unit_level(card, tomb->def.passive, std::nullopt, level);
        if (!ml.ok()) return std::move(ml).take_error();
        // Credits the monster to the same source as the unit that brings it. It has to be set
        // again because this spawn has already consumed the override.
        next_source = source;
        auto monster =
            spawn_with(team, tomb->def.passive, ml.value(), x, y, EntityKind::Troop, fresh);
        if (!monster.ok()) return monster;
        buff_hero(monster.value().index, tomb->def.hide);
        warps.tombs.push_back(
            TombRun{team, card, id, monster.value(), tick, std::nullopt, std::nullopt, false});
      }
    }
    if (const auto* flag = effect.get_if<card::AbilityEffect::FlagSpawns>(); flag && owner) {
      // Looks for the hero form whose ability plants this flag, taking the first match. The flag's
      // own card stands in when no linked hero names it.
      std::uint16_t form = card;
      for (const auto& [base, hero] : cards().hero_form_links) {
        const auto& ha = row(hero).ability;
        const auto* hf = ha ? ha->effect.get_if<card::AbilityEffect::FlagSpawns>() : nullptr;
        if (hf && hf->def.flag == card) {
          form = hero;
          break;
        }
      }
      warps.flags.push_back(FlagRun{id, form, tick, std::nullopt});
      buff_hero(slot, flag->def.hide);
      // The flag pays one tick of lifetime drain at once. The drain is in hundredths of a
      // hitpoint: 1250 takes 12 hitpoints and leaves 50 in the accumulator.
      if (auto drain = lifetime_drain_per_tick(slot)) {
        ents.hp[slot] = fixed::sub(ents.hp[slot], *drain / 100);
        lifetime_acc[slot] = *drain % 100;
      }
    }
    if (fresh && owner) {
      const PlayerState& p = player(team);
      // Collects the rows in the player's hero and champion lists that lead to this card, either
      // directly or through the unit their ability names.
      std::vector<std::uint16_t> kept;
      const auto consider = [&](std::uint16_t b) {
        if (b == card || owner_row(row(b), b) == card) kept.push_back(b);
      };
      // The hero list holds base cards, so each is translated to its hero form by its first link.
      // Champions need no translation.
      for (std::uint16_t base : p.heroes)
        for (const auto& [hb, hero] : cards().hero_form_links)
          if (hb == base) {
            consider(hero);
            break;
          }
      for (std::uint16_t ch : p.champions) consider(ch);
      // Earlier live heroes of the same team that run one of the collected rows are marked
      // superseded. The new record is added after this loop, so it does not supersede itself.
      for (HeroUnit& h : hero_units) {
        if (!ents.is_alive(h.id) || ents.team[h.id.index] != team) continue;
        const std::uint16_t runs = ents.card[h.id.index];
        for (std::uint16_t k : kept)
          if (runs == k || runs == owner_row(row(k), k)) h.superseded = true;
      }
      hero_units.push_back(HeroUnit{id, false, false, 0, 0, false});
      if (effect.is<card::AbilityEffect::LevelUp>())
        quests.push_back(QuestRun{id, tick, 0, 0, 0, false});
    }
  }
  if (d.evo) {
    if (d.evo->fall) falls.push_back(FallRun{id, card, std::nullopt});
    if (d.evo->ring && d.evo->ring->on_start)
      evo.rings.push_back(RingRun{id, team, card, level, Vec2{x, y}, tick, {}});
  }
  if (d.starts_visible) ents.reveal_from[slot] = tick;
  // The countdown skips units with no deploy time left, so one that starts at zero has to be
  // activated here.
  if (ents.deploy_ms[slot] == 0) on_deployed(slot);
  return id;
}

// Sets up the clocks and states a unit needs on becoming active. It is reached from creation, the
// countdown, the rider lockstep and a queue entry's own deploy time, and may run twice for one
// unit. It therefore assigns starting values and does not add to what is there.
void BattleCore::on_deployed(std::uint32_t slot) {
  const CardDef& d = row(ents.card[slot]);
  const Calib& c = config.calib;
  if (ents.kind[slot] == EntityKind::Building && d.hide) {
    if (c.hide_starts_hidden) {
      ents.hide[slot] = HideState::Hidden;
      ents.hide_ms[slot] = 0;
    } else {
      // Up from the start, it waits out its idle time before it first goes under.
      ents.hide[slot] = HideState::Up;
      ents.hide_ms[slot] = d.hide->hide_time_ms;
    }
  }
  if (d.spawner) {
    const auto& sp = *d.spawner;
    ents.spawn_wave_left[slot] = 0;
    if (sp.source == card::SpawnerSource::ActionInterval) {
      if (c.interval_start_origin == IntervalStart::ActivationDeployTime) {
        // Counted from activation, with the card's deploy time serving as the wait before the
        // first interval.
        ents.spawn_ms[slot] = d.deploy_time_ms;
      } else {
        const std::int64_t start = sp.start_time_ms.value_or(0);
        // Guards the unsigned ticks: if the present tick lies before the spawn tick, the age
        // counts as 0.
        const std::int64_t ticks =
            tick >= ents.spawn_tick[slot] ? std::int64_t{tick} - ents.spawn_tick[slot] : 0;
        // The time since creation is taken off the start time. With 50 ms ticks, a start of 1000
        // ms and 10 ticks of age leave 500 ms; an older unit is due at once.
        ents.spawn_ms[slot] = fixed::narrow<std::int32_t>(
            std::max<std::int64_t>(start - mul<std::int64_t>(ticks, c.tick_ms), 0));
      }
    } else if (!sp.start_time_ms) {
      // Without a start time the first wave comes after one pause or immediately, as the
      // calibration chooses.
      ents.spawn_ms[slot] = c.spawner_first_wave == FirstWave::AfterOnePause ? sp.pause_time_ms : 0;
    } else if (c.spawner_start_time_origin == StartTimeOrigin::FromActivation) {
      ents.spawn_ms[slot] = *sp.start_time_ms;
    } else {
      // Here the start time runs from creation, so the deploy time already spent is deducted: 3000
      // ms with a deploy of 1000 ms leaves 2000. A start within the deploy gives 0.
      ents.spawn_ms[slot] = std::max(fixed::sub(*sp.start_time_ms, d.deploy_time_ms), 0);
    }
  }
  if (c.load_first_hit == LoadFirstHit::LoadTimeFromDeployEnd && d.load_first_hit)
    ents.attack_load_ms[slot] = std::max(d.load_time_ms, 0);
  if (d.mana && d.mana->collect) ents.mana_ms[slot] = d.mana->collect->second;
  if (ents.spawn_lane[slot] != 0) {
    // The lane window closes 500 ms after activation, 10 ticks at 50 ms each. The sum is made in
    // 64 bits and clamped, so a very late tick does not wrap to an early end.
    const std::uint64_t end = std::uint64_t{tick} + 500 / c.tick_ms;
    ents.lane_window_end[slot] = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, U32_MAX));
  }
  // This can come back to on_deployed for the riders. It ends because the lockstep passes over a
  // rider whose clock already matches its mount's.
  if (c.rider_deploy == RiderDeploy::MirrorMount && d.attach) rider_deploy_lockstep();
}

void BattleState::deploy_countdown() {
  const Calib& c = config.calib;
  const bool mirror = c.rider_deploy == RiderDeploy::MirrorMount;
  // The end of a deploy makes and removes no unit, and gives none a mount: the walk learns on the
  // way whether the riders' lockstep has a unit to act on.
  bool rider = false;
  // The two columns every unit is asked are read through pointers taken once: no column moves.
  const std::optional<EntityId>* const mounts = ents.attached_to.data();
  const std::int32_t* const deploying = ents.deploy_ms.data();
  const std::span<const std::uint32_t> slots = live_slots(*this);
  const std::size_t n = slots.size();
  // Most units have long since deployed: a short walk finds the first that has not, and the full
  // one starts there.
  std::size_t k = 0;
  // The short walk also has to note riders, since the second loop does not go back over these
  // units. It stops without advancing, so the unit it found is handled in full below.
  for (; k < n; ++k) {
    rider |= mounts[slots[k]].has_value();
    if (deploying[slots[k]] > 0) break;
  }
  for (; k < n; ++k) {
    const std::uint32_t i = slots[k];
    rider |= mounts[i].has_value();
    if (deploying[i] <= 0) continue;
    // A mirrored rider does not count down by itself; the lockstep copies its mount's clock.
    if (mirror && ents.attached(i)) continue;
    if (c.stun_pauses_deploy && ents.stun_ms[i] > 0) continue;
    // A unit still tunnelling keeps its whole deploy time until its destination is cleared.
    if (ents.tunnel_dest[i]) continue;
    // Held at zero, so a unit with 30 ms left and a 50 ms tick finishes on this tick.
    ents.deploy_ms[i] = std::max(fixed::sub(ents.deploy_ms[i], c.tick_ms), 0);
    // The stagger runs down together with the deploy time, so a rider, stun or tunnel skipped
    // above holds both.
    ents.stagger_ms[i] = std::max(fixed::sub(ents.stagger_ms[i], c.tick_ms), 0);
    if (ents.deploy_ms[i] == 0) on_deployed(i);
  }
  if (mirror && rider) rider_deploy_lockstep();
}

// Copies each mount's deploy clock to its riders and activates a rider whose copy reaches zero.
// Skipping equal clocks means a rider that is already in step is not activated again.
void BattleCore::rider_deploy_lockstep() {
  for (const std::uint32_t i : live_slots(*this)) {
    if (!ents.attached(i)) continue;
    const std::uint32_t m = ents.attached_to[i]->index;
    if (ents.deploy_ms[m] == ents.deploy_ms[i]) continue;
    ents.deploy_ms[i] = ents.deploy_ms[m];
    if (ents.deploy_ms[i] == 0) on_deployed(i);
  }
}

// Creates the riders as full units at the mount and ties them to it. Their level is converted from
// the level of the mount's card, once for the whole group.
Status BattleState::spawn_riders(EntityId mount, std::int32_t count, std::uint16_t rider, Team team,
                                 std::int32_t level, std::int32_t x, std::int32_t y) {
  auto rl = cards().unit_level(ents.card[mount.index], rider, std::nullopt, level);
  if (!rl.ok()) return std::move(rl).take_error();
  for (std::int32_t i = 0; i < count; ++i) {
    // Copied by value, because spawning a rider may move the columns.
    const Vec2 facing = ents.facing[mount.index];
    const Vec2 off = arc_offset(mount.index, rider, i, facing.x, facing.y).value_or(Vec2{});
    const std::uint16_t src = ents.source[mount.index];
    // Set on every round, since spawn_with clears it. A mount with no recorded source passes on
    // its own card.
    next_source = src != NO_ROW ? src : ents.card[mount.index];
    auto r =
        spawn_with(team, rider, rl.value(), add(x, off.x), add(y, off.y), EntityKind::Troop, true);
    if (!r.ok()) return std::move(r).take_error();
    ents.attached_to[r.value().index] = mount;
    ents.attach_offset[r.value().index] = Vec2{};
  }
  // The links are made after spawn_with returns, so a lockstep run during the spawn could not yet
  // see the new rider. This call brings the riders into step.
  if (config.calib.rider_deploy == RiderDeploy::MirrorMount) rider_deploy_lockstep();
  return {};
}

// Hundredths of a hitpoint lost per tick, so that full health lasts the lifetime at 20 ticks a
// second. For 1000 hitpoints and 40000 ms this is 100000000 / 40000 / 20 = 125, or 1.25 a tick,
// which uses up 1000 in 800 ticks. A slot without a positive lifetime has no drain.
std::optional<std::int32_t> BattleState::lifetime_drain_per_tick(std::uint32_t slot) const {
  if (slot >= lifetime_ms.size() || !lifetime_ms[slot] || *lifetime_ms[slot] <= 0)
    return std::nullopt;
  const std::int64_t v = mul<std::int64_t>(ents.max_hp[slot], 100000) / *lifetime_ms[slot] / 20;
  return fixed::narrow<std::int32_t>(v);
}

// In the own frame the point is turned half way round the arena, the lane is looked up there, and
// its left and right bits are swapped back. Whatever rule nearest_lane applies near the middle
// thus reaches Red as seen from its own side.
std::uint8_t creation_lane(const Arena& arena, bool own_frame, std::int32_t x, std::int32_t y) {
  if (!own_frame) return formation::nearest_lane(arena, x, y);
  const std::uint8_t l =
      formation::nearest_lane(arena, fixed::sub(arena.width, x), fixed::sub(arena.height, y));
  std::uint8_t out = 0;
  if (l & arena.bit_lane_left) out |= arena.bit_lane_right;
  if (l & arena.bit_lane_right) out |= arena.bit_lane_left;
  return out;
}

// ---- the Spawn phase ----

void BattleState::phase_spawn() {
  // The queue is emptied before the walk, so an entry added while these are being made waits in
  // the new queue and cannot disturb the loop.
  std::vector<PendingSpawn> taken;
  taken.swap(spawn_queue);
  // One group number per team, shared by the units made in this phase and drawn when the first of
  // them needs it.
  std::array<std::optional<std::uint32_t>, 2> groups{};
  for (const PendingSpawn& e : taken) {
    const CardDef& d = row(e.card);
    // Asked before the card kind, so a card with a tunnel path takes this route whatever its kind.
    if (d.spawn_pathfind) {
      spawn_tunneller(e);
    } else if (d.kind == CardKind::Spell) {
      spawn_spell_card(e);
    } else {
      spawn_unit(e, groups);
    }
  }
  // Inside a tick the Target phase comes next in every order and rebuilds before it reads the
  // hash, so the hash is rebuilt here only for the passes below that read it, or outside a tick.
  const bool passes = config.calib.spawner_emission_timing == SpawnerEmission::SpawnPhaseNextTick ||
                      any_live(*this, trait::ENCHANT);
  if (passes || !spatial.counting_liveness()) spatial.rebuild(ents);
  if (config.calib.spawner_emission_timing == SpawnerEmission::SpawnPhaseNextTick) {
    if (!evo.furnaces.empty()) furnace_pass();
    spawner_pass();
    life_state_pass();
    witch_wave_pass();
  }
  // Asked here too: the pass acts only on units of an enchanting row, and the call costs more.
  if (any_live(*this, trait::ENCHANT)) enchant_pass(*this);
}

// The unit starts at its own king tower with the requested point as its destination, and its
// deploy time does not run until that destination is cleared.
void BattleState::spawn_tunneller(const PendingSpawn& e) {
  next_source = e.source;
  const Vec2 king = config.arena.king_tower_pos(e.team);
  auto r = spawn_with(e.team, e.card, e.level, king.x, king.y, EntityKind::Troop, true);
  require(r.ok(), "level validated at enqueue");
  const std::uint32_t slot = r.value().index;
  ents.tunnel_dest[slot] = e.pos;
  // The step is taken just under this setting, since the second test is not reached otherwise. A
  // step that returns true brings the unit up at once.
  if (config.calib.spawn_pathfind_start == SpawnPathfindStart::KingCentreStepAtCreation &&
      tunnel_step(slot))
    surface(*this, slot);
}

void BattleState::spawn_spell_card(const PendingSpawn& e) {
  auto cast = cast_spells(e.team, e.card, e.level, e.pos);
  require(cast.ok(), "spell level validated at enqueue");
  for (Spell& s : cast.value()) spells.push_back(std::move(s));
  const CardDef& d = row(e.card);
  // The second cast is reflected across the arena's width at the same height: on a width of 18, x
  // = 3 becomes 15.
  if (d.evo && d.evo->mirror) {
    auto m = cast_spells(e.team, *d.evo->mirror, e.level,
                         Vec2{fixed::sub(config.arena.width, e.pos.x), e.pos.y});
    require(m.ok(), "the decoy loads with its form");
    for (Spell& s : m.value()) spells.push_back(std::move(s));
  }
}

// Makes the unit of a queue entry, then applies what the entry says about it. The order matters:
// spawn_with sets the card's defaults, so the lane, marks and deploy time of the entry have to
// come after it.
EntityId BattleState::spawn_unit(const PendingSpawn& e,
                                 std::array<std::optional<std::uint32_t>, 2>& groups) {
  const CardDef& d = row(e.card);
  const Calib& c = config.calib;
  const std::int32_t tms = c.tick_ms;
  next_source = e.source;
  const EntityKind kind = d.kind == CardKind::Building ? EntityKind::Building : EntityKind::Troop;
  auto r = spawn_with(e.team, e.card, e.level, e.pos.x, e.pos.y, kind, true);
  require(r.ok(), "level validated at enqueue");
  const EntityId u = r.value();
  const std::uint32_t slot = u.index;
  if (c.deploy_projectile != DeployProjectile::NotRead && d.deploy_projectile) {
    const auto* shot = d.deploy_projectile->shape.get_if<card::SpellShape::Projectile>();
    if (shot && shot->hit) {
      auto m = cards().level_multiplier(e.card, e.level);
      require(m.ok(), "the deploy projectile's level is validated at the play");
      // The shot lasts 6 ticks, or 2 for a unit made by an action under the
      // ClientOnLandingActionAt2 setting: 300 or 100 ms at 50 ms a tick.
      const std::int32_t ms =
          (e.action_made && c.deploy_projectile == DeployProjectile::ClientOnLandingActionAt2 ? 2
                                                                                              : 6) *
          tms;
      Spell s;
      s.team = e.team;
      s.card = e.card;
      s.level = e.level;
      s.damage = percent_of(shot->hit->damage, m.value());
      // Start and end are the same point, so the flight is purely a delay before the hit.
      s.motion = motion::Flight{e.pos, e.pos, Vec2{}, ms};
      spells.push_back(std::move(s));
    }
  }
  // The second test looks at the slot's own card, whose evo block evo_created dereferences.
  if (d.evo && row(ents.card[slot]).evo) evo_created(e, u, groups);
  // A unit of a group may stand on the other side of the middle from the point of play. The block
  // below finds such a unit and may swap the lane it was given at creation.
  if (e.summon_x && ents.spawn_lane[slot] != 0) {
    const Arena& a = config.arena;
    std::int32_t x = ents.pos[slot].x;
    std::int32_t y = ents.pos[slot].y;
    std::int32_t ax = *e.summon_x;
    std::uint8_t lane = ents.spawn_lane[slot];
    // Turns both points and the lane bits into Red's own frame, so the comparisons below read the
    // same for either team.
    if (c.first_tower_pick == FirstTowerPick::ClientSpawnLaneOwnFrame && e.team == Team::Red) {
      x = fixed::sub(a.width, x);
      y = fixed::sub(a.height, y);
      ax = fixed::sub(a.width, ax);
      std::uint8_t sw = 0;
      if (lane & a.bit_lane_left) sw |= a.bit_lane_right;
      if (lane & a.bit_lane_right) sw |= a.bit_lane_left;
      lane = sw;
    }
    const std::int32_t xn = x / fixed::SUBTILE_PER_MILLITILE;
    const std::int32_t an = ax / fixed::SUBTILE_PER_MILLITILE;
    std::int32_t n = a.cell / fixed::SUBTILE_PER_MILLITILE;
    // Keeps the cell size from being zero in the divisions below.
    if (n < 2) n = 1;
    const std::int32_t m = a.cols / 2;
    const std::int32_t col = (xn + 5) / n;
    const std::int32_t ac = an / n;
    // True when the unit is at or past the middle column and the play point lies on the other
    // side. With 18 columns of 1000, a unit at 9200 and a play at 8500 give columns 9 and 8 around
    // the middle 9, so it holds.
    if ((col >= m && an < xn && ac < m) || (col <= m && an > xn && ac > m)) {
      // The centre of the play's column, taken on the unit's own row.
      const std::int32_t px = add(mul(a.cell, ac), a.cell / 2);
      const std::int32_t py = add(mul(a.cell, fixed::floor_div(y, a.cell)), a.cell / 2);
      if (formation::nearest_lane(a, px, py) == lane) {
        const std::uint8_t both = a.bit_lane_left | a.bit_lane_right;
        // Exchanges one lane bit for the other. It works on the stored lane and not the turned
        // copy, and a swap means the same in both frames.
        ents.spawn_lane[slot] = both & static_cast<std::uint8_t>(~ents.spawn_lane[slot]);
      }
    }
  }
  carry_spawn_marks(ents, slot, e, tick);
  if (e.acquire_delay) {
    delay_acquisition(slot, e.action_made);
  } else if (c.ghost_pair_first_frame == GhostPairFirstFrame::Client15535Untargetable) {
    bool ghost = false;
    for (const CardDef& other : cards().rows)
      if (other.evo && other.evo->ghost)
        for (const auto& p : other.evo->ghost->pair) ghost = ghost || p.unit == e.card;
    // A unit named in any ghost pair can first be acquired one tick after it was made.
    if (ghost) ents.acquirable_from[slot] = tick_at(ents.spawn_tick[slot], 1);
  }
  if (e.cloned) make_copy(slot);
  // Replaces the card's deploy time after creation. Zero has to activate the unit here, because
  // the countdown passes over it.
  if (e.deploy_ms) {
    ents.deploy_ms[slot] = *e.deploy_ms;
    if (*e.deploy_ms == 0) on_deployed(slot);
  }
  // The extra tick goes to a unit that is still deploying, so one already active is not put back.
  // Together with the next setting it can add up to two ticks.
  if (c.deploy_area_effect_deploy_time == DeployAreaEffectDeployTime::OneTickLonger &&
      d.deploy_area_effect && ents.deploy_ms[slot] >= 1)
    ents.deploy_ms[slot] = add(ents.deploy_ms[slot], tms);
  if (c.ability_unit_first_update == AbilityUnitFirstUpdate::NextTick && e.action_made &&
      ents.deploy_ms[slot] >= 1)
    ents.deploy_ms[slot] = add(ents.deploy_ms[slot], tms);
  if (c.deploy_area_effect == DeployAreaEffect::ClientAreaEffect && d.deploy_area_effect) {
    // Cast where the unit actually stands, which may differ from the requested point once
    // spawn_with has moved it onto the arena.
    auto cast = cast_spells(e.team, e.card, e.level, ents.pos[slot]);
    require(cast.ok(), "deploy area level validated at enqueue");
    for (Spell& s : cast.value()) spells.push_back(std::move(s));
  }
  return u;
}

// Opens a run record on the evolution board for each feature of the unit's evo block, one
// independent test after another. The records hold the unit's id, so this has to follow its
// creation.
void BattleState::evo_created(const PendingSpawn& e, EntityId u,
                              std::array<std::optional<std::uint32_t>, 2>& groups) {
  const std::uint32_t slot = u.index;
  const CardDef& own = row(ents.card[slot]);
  const card::EvoDef& ev = *own.evo;
  const std::int32_t p = config.calib.tick_ms;
  // The first unit of a team to ask draws the next number, and later ones of that team in the same
  // phase get the same number. Duplicated units and armies share this numbering.
  const auto group = [&]() {
    auto& g = groups[team_index(e.team)];
    if (!g) {
      evo.next_group = add<std::uint32_t>(evo.next_group, 1);
      g = evo.next_group;
    }
    return *g;
  };
  // Forward is towards rising y for Blue and falling y for Red.
  const std::int32_t sign = e.team == Team::Blue ? 1 : -1;
  if (ev.barrage) {
    const auto* shot = ev.barrage->shot.shape.get_if<card::SpellShape::Projectile>();
    if (shot && shot->hit) {
      auto m = cards().level_multiplier(ents.card[slot], ents.level[slot]);
      require(m.ok(), "the cannon's level is validated at the play");
      for (const auto& b : ev.barrage->bombs) {
        // The bombs are a grid laid out from the cannon: across by `x`, forward by `ahead`.
        const Vec2 at{add(ents.pos[slot].x, b.x), add(ents.pos[slot].y, mul(sign, b.ahead))};
        Spell s;
        s.team = e.team;
        s.card = e.card;
        s.level = e.level;
        s.damage = percent_of(shot->hit->damage, m.value());
        // The bomb's life is cut to whole ticks, then three are added. At 50 ms a tick, 1020 ms is
        // 20 ticks, and 23 ticks make 1150 ms.
        s.motion = motion::Flight{at, at, Vec2{}, mul(add(b.life_ms / p, 3), config.calib.tick_ms)};
        spells.push_back(std::move(s));
      }
    }
  }
  if (ev.duplication) evo.members.emplace_back(u, group());
  if (ev.snipe) evo.snipers.emplace_back(u, ev.snipe->ammo, std::nullopt);
  if (ev.spear) evo.spears.emplace_back(u, 0);
  if (ev.cage) evo.cages.push_back(CageRun{u, std::nullopt, 0, 0, ents.pos[slot], 0});
  if (ev.furnace) {
    FurnaceRun f;
    f.id = u;
    f.team = ents.team[slot];
    f.card = ents.card[slot];
    f.level = ents.level[slot];
    f.seq = ents.team_seq[slot];
    f.at = ents.pos[slot];
    f.right = true;
    evo.furnaces.push_back(std::move(f));
  }
  if (ev.net) {
    // The wait is cut to whole ticks when the record is made. At 50 ms a tick, 1030 ms makes the
    // net ready 20 ticks from now, later by the deploy time if the calibration counts from its
    // end.
    std::int32_t wait = ev.net->initial_ms;
    if (config.calib.net_initial_cooldown == NetInitialCooldown::AfterDeploy)
      wait = add(wait, own.deploy_time_ms);
    evo.nets.push_back(NetRun{u, tick_at(tick, static_cast<std::uint32_t>(wait / p)), std::nullopt,
                              0, std::nullopt});
  }
  if (ev.soul_drain) {
    // The first wave's period; the drain block keeps it with its waves.
    const std::int32_t period = ev.soul_drain->waves.first_ms;
    // The present tick counts as the first of the period: 1000 ms at 50 ms a tick falls due 19
    // ticks from now. A period shorter than a tick is raised to one and is due on this tick.
    const std::int64_t due = std::int64_t{tick} + std::max(period / p, 1) - 1;
    evo.witch_waves.emplace_back(u, tick_held(due));
  }
  if (ev.stages) evo.stages.emplace_back(u, tick);
  if (ev.ram) evo.rams.push_back(RamState{u, std::nullopt, {}, false});
  if (ev.army)
    evo.armies.push_back(ArmyMember{
        u, group(),
        ents.card[slot] == ev.army->general.unit ? ArmyRole::General : ArmyRole::Soldier});
}

}  // namespace skirmosim::state

// The Projectile phase: due enchant bolts leave, every shot in flight takes one step, the passes
// that carry units through the air run, and what the flight left behind becomes lasting state.

#include <algorithm>
#include <iterator>
#include <tuple>
#include <variant>

#include "state/battle_state.hpp"
#include "state/enchant_launch.hpp"
#include "state/mechanics/cages.hpp"
#include "state/mechanics/live_units.hpp"
#include "state/mechanics/poison.hpp"
#include "state/mechanics/slaps.hpp"
#include "state/mechanics/spin_chains.hpp"
#include "state/mechanics/uppercuts.hpp"
#include "state/phases/flight.hpp"

namespace skirmosim::state {

using fixed::mul;
using fixed::sub;

void BattleState::launch_enchant_bolts() {
  std::vector<std::uint32_t>& due = scratch.candidates;
  due.clear();
  if (!any_live(*this, trait::ENCHANT)) return;
  for (std::uint32_t i = 0; i < ents.len(); ++i)
    if (ents.alive[i] && ents.enchant_state[i] == 3 && ents.enchant_ms[i] <= 0 &&
        row(ents.card[i]).enchant)
      due.push_back(i);
  std::stable_sort(due.begin(), due.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::tuple(team_index(ents.team[a]), ents.team_seq[a]) <
           std::tuple(team_index(ents.team[b]), ents.team_seq[b]);
  });
  const Calib& c = calib();
  for (std::uint32_t i : due) {
    const card::EnchantDef& d = *row(ents.card[i]).enchant;
    const EntityId self = ents.id_of(i);
    std::vector<EntityId>& picks = ents.enchant_picks[i];
    for (const EntityId p : picks) {
      if (!ents.is_alive(p) || ents.hp[p.index] <= 0) continue;
      Projectile bolt;
      bolt.team = ents.team[i];
      bolt.pos = ents.pos[i];
      bolt.target = p;
      bolt.aim = ents.pos[p.index];
      bolt.firer = self;
      bolt.firer_card = ents.card[i];
      bolt.enchant = EnchantPayload{self, ents.card[i], ents.level[i]};
      bolt.src_level = ents.level[i];
      bolt.speed = mul(d.bolt_speed, c.projectile_speed_to_subtiles_per_tick);
      bolt.crown_pct = 100;
      bolt.hits_air = bolt.hits_ground = true;
      bolt.fresh = true;
      projectiles.push_back(std::move(bolt));
    }
    picks.clear();
    ents.enchant_state[i] = 1;
    ents.enchant_ms[i] = d.cooldown_ms;
    if (c.enchant_cooldown_origin == EnchantCooldownOrigin::FromPick)
      ents.enchant_ms[i] = sub(d.cooldown_ms, mul(c.tick_ms, enchant_launch_ticks(c, d)));
  }
}

void BattleState::gather_deflectors() {
  std::erase_if(deflects,
                [&](const auto& d) { return !ents.is_alive(d.first) || d.second <= tick; });
  scratch.deflectors.clear();
  for (const auto& [unit, until] : deflects) {
    std::int32_t radius = 0;
    if (const auto& ab = row(ents.card[unit.index]).ability)
      if (const auto* d = std::get_if<card::AbilityEffect::Deflect>(&ab->effect))
        radius = d->radius;
    scratch.deflectors.emplace_back(unit, radius);
  }
}

void BattleState::step_evolved_hops(combat::Flight& f) {
  if (calib().evo_chain_hop_first_step != EvoChainHopFirstStep::Client15535CreationTick) return;
  // Each chain (firer, shot tick) lands at once on a unit no more than once a tick: between two
  // foes within one step of each other it would hop at once for ever. A hop at a unit its chain
  // has landed on here flies from the next tick, as under the shipped law.
  std::vector<std::tuple<std::optional<EntityId>, std::uint32_t, EntityId>> landed;
  const auto key = [](const Projectile& p) {
    return std::tuple(p.firer, p.chain->evo->shot, p.target);
  };
  for (;;) {
    std::vector<Projectile> all = f.hops.take();
    const auto evolved = std::stable_partition(
        all.begin(), all.end(), [](const Projectile& p) { return !(p.chain && p.chain->evo); });
    std::vector<Projectile> evo_hops(std::make_move_iterator(evolved),
                                     std::make_move_iterator(all.end()));
    all.erase(evolved, all.end());
    {
      auto rest = f.hops.borrow();
      for (Projectile& p : all) rest->push_back(std::move(p));
    }
    if (evo_hops.empty()) return;
    for (Projectile& p : evo_hops) {
      const auto k = key(p);
      if (std::find(landed.begin(), landed.end(), k) == landed.end() &&
          !combat::step_projectile(f, p)) {
        landed.push_back(k);
        continue;
      }
      projectiles.push_back(std::move(p));
    }
  }
}

void BattleState::phase_projectile() {
  Scratch& sc = scratch;
  // Here and below a pass is asked only when it has something to act on: most ticks have nothing,
  // and a call that returns at once still costs its register saves. A pass that would empty a
  // list first still empties it.
  if (any_live(*this, trait::ENCHANT))
    launch_enchant_bolts();
  else
    sc.candidates.clear();
  if (deflects.empty())
    sc.deflectors.clear();
  else
    gather_deflectors();
  const bool cage_before =
      calib().cage_captive_shots == CageCaptiveShots::Client15535BeforeShotsHiddenAfterSnap;
  if (cage_before && !evo.cages.empty()) cage_pass(*this, evo);
  sc.area_releases.clear();
  sc.unit_releases.clear();
  combat::Flight f{*this, sc.deflectors, sc.near, sc.area_releases, sc.unit_releases, sc.hops};
  if (!projectiles.empty()) combat::step_projectiles(f);
  // The law is asked here too, as the call costs more than the test.
  if (calib().evo_chain_hop_first_step == EvoChainHopFirstStep::Client15535CreationTick)
    step_evolved_hops(f);
  if (!sc.hops.empty()) {
    auto hops = sc.hops.borrow();
    projectiles.insert(projectiles.end(), std::make_move_iterator(hops->begin()),
                       std::make_move_iterator(hops->end()));
    hops->clear();
  }
  if (throws.empty())
    sc.thrown.clear();
  else
    throw_runs();
  sc.thrown.filled_for(tick);
  slap_runs(*this, slaps, hero_units);
  uppercut_runs(*this, evo);
  if (!cage_before && !evo.cages.empty()) cage_pass(*this, evo);
  if (!evo.nets.empty()) net_runs();
  spin_runs(*this, spins);
  // With no spell in play the step only empties its outputs.
  if (spells.empty())
    sc.spell_out.clear();
  else
    step_spells();
  spell::ReleaseOutputs& out = sc.spell_out;
  if (!out.captive_moves.empty()) move_captives(out.captive_moves);
  if (!sc.unit_releases.empty()) release_units(sc.unit_releases);
  if (!out.units.empty()) release_units(out.units);
  if (!out.scheduled.empty()) release_scheduled(out.scheduled);
  if (!out.spells.empty())
    spells.insert(spells.end(), std::make_move_iterator(out.spells.begin()),
                  std::make_move_iterator(out.spells.end()));
  poison_runs(*this, evo);
  if (!sc.area_releases.empty()) release_areas(sc.area_releases);
  if (!out.projectiles.empty())
    projectiles.insert(projectiles.end(), std::make_move_iterator(out.projectiles.begin()),
                       std::make_move_iterator(out.projectiles.end()));
  for (const spell::FuseEnd& f : out.fuse_ends) release_fuse_end(f);
  if (!out.clones.empty())
    sc.clone_requests.insert(sc.clone_requests.end(), out.clones.begin(), out.clones.end());
  out.clear();
}

}  // namespace skirmosim::state

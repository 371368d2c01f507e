// Snipes: an evolved ranged unit spends a small stock of long shots on units in a lane straight
// ahead of it, between a nearest and a farthest forward distance.

#include <algorithm>

#include "combat/shots_in_flight.hpp"
#include "core/fixed.hpp"
#include "state/battle_state.hpp"
#include "state/target_context.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

namespace {

using fixed::SUBTILE_PER_MILLITILE;

const card::SnipeDef* snipe_of(const card::CardDb& cards, std::uint16_t row) {
  require(row < cards.rows.size(), "a unit's row lies in the catalogue");
  const card::CardDef& d = cards.rows[row];
  return d.evo && d.evo->snipe ? &*d.evo->snipe : nullptr;
}

std::int64_t forward_of(const Entities& ents, std::uint32_t s, std::uint32_t c) {
  const std::int64_t dy =
      fixed::sub<std::int64_t>(ents.pos[c].y, ents.pos[s].y) / SUBTILE_PER_MILLITILE;
  return ents.team[s] == Team::Blue ? dy : -dy;
}

}  // namespace

bool BattleState::snipe_eligible(std::uint32_t sniper, std::uint32_t candidate,
                                 std::int32_t clip) const {
  const card::SnipeDef* sn = snipe_of(cards(), ents.card[sniper]);
  require(sn != nullptr, "only snipers look for a lane target");
  const std::int64_t fwd = forward_of(ents, sniper, candidate);
  if (!target::can_target(target::context_of(*this), sniper, candidate, false)) return false;
  if (sn->skip_towers && is_crown_tower(ents.kind[candidate])) return false;
  if (fwd < sn->min / SUBTILE_PER_MILLITILE || fwd > sn->max / SUBTILE_PER_MILLITILE) return false;
  const std::int64_t lat = fixed::sub<std::int64_t>(ents.pos[candidate].x, ents.pos[sniper].x);
  const std::int64_t half = fixed::add<std::int64_t>(clip, ents.radius[candidate]);
  return (lat < 0 ? -lat : lat) / SUBTILE_PER_MILLITILE <= half / SUBTILE_PER_MILLITILE;
}

std::tuple<std::int32_t, std::uint32_t, std::uint32_t> BattleState::snipe_key(
    std::uint32_t sniper, std::uint32_t candidate) const {
  return {fixed::narrow<std::int32_t>(forward_of(ents, sniper, candidate)),
          ents.team_seq[candidate], candidate};
}

void BattleState::snipe_release(std::uint32_t sniper, std::optional<EntityId> old_pick) {
  ents.attack_seq[sniper] = 0;
  if (old_pick && ents.target[sniper] == old_pick) {
    ents.target[sniper].reset();
    ents.attack_phase[sniper] = AttackPhase::Idle;
    ents.attack_ms[sniper] = 0;
    ents.target_locked[sniper] = false;
  }
}

void BattleState::snipe_pass() {
  const Calib& c = config.calib;
  auto& doomed = scratch.snipe_doomed;
  doomed.clear();
  combat::doomed_by_shots_in_flight(
      ents, projectiles, c.crown_rounding, c.tick_ms,
      c.projectile_step == ProjectileStep::ClientNativeTruncated,
      c.doomed_set_shots == DoomedSetShots::ClientHomingOnly ? &cards() : nullptr, doomed);
  const bool remember = c.snipe_repick == SnipeRepick::Client15535LastTargetFirst;

  for (auto& [id, ammo, pick] : evo.snipers) {
    if (!ents.is_alive(id)) continue;
    const std::uint32_t s = id.index;
    const card::SnipeDef* sn = snipe_of(cards(), ents.card[s]);
    if (sn == nullptr) continue;
    const auto is_doomed = [&](std::uint32_t j) {
      return sn->skip_pending && j < doomed.size() && doomed[j];
    };
    const auto release = [&] {
      const std::optional<EntityId> old = pick;
      pick.reset();
      snipe_release(s, old);
    };
    const auto assign = [&](EntityId p) {
      if (ents.target[s] != p) {
        ents.attack_phase[s] = AttackPhase::Idle;
        ents.attack_ms[s] = 0;
        ents.fired_at[s].reset();
      }
      ents.target[s] = p;
      ents.attack_seq[s] = 1;
      pick = p;
    };

    const std::int32_t hit_speed = row(ents.card[s]).hit_speed_ms;
    if (pick && ents.target[s] == pick && hit_speed > 0 && ents.attack_ms[s] >= hit_speed) {
      if (ents.attack_phase[s] == AttackPhase::Cooldown) continue;
      if (remember) {
        std::erase_if(evo.snipe_last, [&](const auto& e) { return e.first == id; });
        evo.snipe_last.emplace_back(id, *pick);
      }
      pick.reset();
      ents.attack_seq[s] = 0;
      ents.target[s].reset();
      ents.attack_phase[s] = AttackPhase::Idle;
      ents.attack_ms[s] = 0;
      ents.target_locked[s] = false;
      continue;
    }
    if (ammo == 0 || ents.deploy_ms[s] > 0) {
      release();
      continue;
    }

    bool busy = false;
    if (const std::optional<EntityId> t = ents.target[s]; t && ents.is_alive(*t) && t != pick) {
      const std::uint32_t j = t->index;
      busy = target::in_attack_range(c.add_character_range_to_radius,
                                     c.attack_range_rule == AttackRangeRule::RangePlusTargetRadius,
                                     ents.pos[s].x, ents.pos[s].y, row(ents.card[s]).range,
                                     ents.radius[s], ents.pos[j].x, ents.pos[j].y, ents.radius[j]);
    }
    const bool keep =
        pick && !busy && ents.is_alive(*pick) && snipe_eligible(s, pick->index, sn->locked_clip);

    const auto last = std::find_if(evo.snipe_last.begin(), evo.snipe_last.end(),
                                   [&](const auto& e) { return e.first == id; });
    if (keep) {
      assign(*pick);
      continue;
    }
    if (busy) {
      release();
      continue;
    }
    if (last != evo.snipe_last.end()) {
      const EntityId l = last->second;
      if (ents.is_alive(l) && snipe_eligible(s, l.index, sn->locked_clip) && !is_doomed(l.index)) {
        assign(l);
        continue;
      }
    }
    std::optional<std::uint32_t> best;
    for (std::uint32_t j = 0; j < ents.len(); ++j) {
      if (!ents.alive[j] || is_doomed(j) || !snipe_eligible(s, j, sn->clip)) continue;
      if (!best || snipe_key(s, j) < snipe_key(s, *best)) best = j;
    }
    if (best)
      assign(ents.id_of(*best));
    else
      release();
  }
}

}  // namespace skirmosim::state

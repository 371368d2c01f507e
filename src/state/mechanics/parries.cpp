// Parries: a unit with a parry block answers one melee hit per pass by taking only a share of it,
// stunning the attacker and countering, then cools down.

#include <algorithm>

#include "core/fixed.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

namespace {

// The delay of answer step k, or none when the step lands at once.
std::optional<std::int32_t> step_delay(SubActionsDelay law, const card::ParryDef& p,
                                       std::uint8_t k) {
  require(p.group_len <= p.delays_ms.size(), "a parry group of at most four steps");
  if (law == SubActionsDelay::FromGroupStart) {
    if (k >= p.group_len) return std::nullopt;
    return p.delays_ms[k];
  }
  if (p.group_len == 0) return std::nullopt;
  const std::size_t n = std::min<std::size_t>(std::size_t{k} + 1, p.group_len);
  std::int32_t sum = 0;
  for (std::size_t s = 0; s < n; ++s) sum = fixed::add(sum, p.delays_ms[s]);
  return sum;
}

std::int32_t pct(std::int32_t a, std::int32_t pc) {
  return fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(a, pc) / 100);
}

}  // namespace

void BattleState::parry_pass() {
  auto& cands = scratch.parry_candidates;
  if (cands.empty()) return;
  const Calib& c = config.calib;
  const std::int32_t tm = c.tick_ms;
  auto& order = scratch.parriers;
  order.clear();
  for (const ParryCandidate& k : cands) order.push_back(k.parrier);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::tuple(team_index(ents.team[a]), ents.team_seq[a], a) <
           std::tuple(team_index(ents.team[b]), ents.team_seq[b], b);
  });
  order.erase(std::unique(order.begin(), order.end()), order.end());

  for (const std::uint32_t p : order) {
    const card::ParryDef* def = row(ents.card[p]).parry ? &*row(ents.card[p]).parry : nullptr;
    if (!def || !ents.alive[p] || ents.hp[p] <= 0 || ents.parry_ms[p] > 0) continue;
    const bool ready =
        ents.deploy_ms[p] == 0 ||
        (ents.deploy_ms[p] > 0 && c.parry_ready_at == ParryReadyAt::Spawn && def->ready_at_deploy);
    if (!ready) continue;
    const EntityId self = ents.id_of(p);
    const ParryCandidate* pick = nullptr;
    for (const ParryCandidate& k : cands) {
      if (k.parrier != p || k.hit >= dmg.hits.size() || dmg.hits[k.hit].target != self) continue;
      if (!pick) {
        pick = &k;
        continue;
      }
      const auto first = [](const ParryCandidate& x) { return std::tuple(x.attacker_seq, x.hit); };
      const bool better =
          c.parry_pick == ParryPick::FirstCreatedAttacker
              ? first(k) < first(*pick)
              : std::tuple(-std::int64_t{k.amount}, k.attacker_seq, k.hit) <
                    std::tuple(-std::int64_t{pick->amount}, pick->attacker_seq, pick->hit);
      if (better) pick = &k;
    }
    if (!pick) continue;
    const std::int32_t a = pick->amount;
    dmg.hits[pick->hit].amount = pct(a, def->taken_pct);
    ents.parry_ms[p] = c.parry_cooldown_start == ParryCooldownStart::LockEnd
                           ? fixed::add(def->cooldown_ms, def->self_lock_ms)
                           : def->cooldown_ms;
    if (c.parry_self == ParrySelf::AttackRestart) ents.attack_ms[p] = 0;

    const auto stun_d = step_delay(c.sub_actions_delay, *def, def->stun_at);
    if (stun_d && fixed::sub(*stun_d, tm) > 0) {
      scheduled.push_back({fixed::sub(*stun_d, tm),
                           action::Buff{pick->attacker, def->stun.buff, def->stun.time_ms}});
    } else {
      BuffHit b;
      b.target = pick->attacker;
      b.buff = def->stun.buff;
      b.time_ms = def->stun.time_ms;
      effects.buffs.push_back(b);
    }
    const std::int32_t counter = pct(def->reflect_pct, a);
    const auto back_d = step_delay(c.sub_actions_delay, *def, def->reflect_at);
    if (back_d && *back_d > 0) {
      scheduled.push_back({*back_d, action::Damage{pick->attacker, counter, 100}});
    } else {
      dmg.hits.push_back({pick->attacker, counter, false, false});
    }
  }
  cands.clear();
}

// The Attack phase's note of the hits that parrying units take from a melee attacker.
void BattleState::note_parry_candidates(std::uint32_t attacker, std::size_t hits_from) {
  const Calib& c = config.calib;
  if (row(ents.card[attacker]).projectile || ents.kind[attacker] != EntityKind::Troop) return;
  if (c.parry_hits == ParryHits::GroundMelee && ents.flying[attacker]) return;
  for (std::size_t k = hits_from; k < dmg.hits.size(); ++k) {
    const EntityId v = dmg.hits[k].target;
    if (!ents.is_alive(v) || ents.team[v.index] == ents.team[attacker] ||
        !row(ents.card[v.index]).parry)
      continue;
    scratch.parry_candidates.push_back(
        {v.index, k, ents.id_of(attacker), ents.creation_seq[attacker], dmg.hits[k].amount});
  }
}

}  // namespace skirmosim::state

// Parries: a unit with a parry block answers one melee hit per pass by taking only a share of it,
// stunning the attacker and countering, then cools down.

#include "state/mechanics/parries.hpp"

#include <algorithm>

#include "core/fixed.hpp"

namespace skirmosim::state {

namespace {

// The delay of answer step k, or none when the step lands at once.
std::optional<std::int32_t> step_delay(SubActionsDelay law, const card::ParryDef& p,
                                       std::uint8_t k) {
  // The bound keeps the indexing below within the array of delays.
  require(p.group_len <= p.delays_ms.size(), "a parry group of at most four steps");
  // With delays of 100 and 200, step 1 waits 200 when counted from the group's start, and 300 when
  // the steps follow one another. A step past the group lands at once under the first rule and
  // after the whole sum under the second.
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

// The product is taken in 64 bits and the result cut toward zero: 33 percent of 155 is 51.
std::int32_t pct(std::int32_t a, std::int32_t pc) {
  return fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(a, pc) / 100);
}

}  // namespace

// Goes through the noted hits unit by unit, picks one for each unit able to parry, cuts it down
// and queues the stun and the counter.
void parry_pass(BattleCore& s) {
  auto& cands = s.scratch.parry_candidates;
  if (cands.empty()) return;
  const Calib& c = s.config.calib;
  const std::int32_t tm = c.tick_ms;
  auto& order = s.scratch.parriers;
  order.clear();
  for (const ParryCandidate& k : cands) order.push_back(k.parrier);
  // The slot is the last key, so repeated entries of one unit end up side by side and the unique
  // step below removes them.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::tuple(team_index(s.ents.team[a]), s.ents.team_seq[a], a) <
           std::tuple(team_index(s.ents.team[b]), s.ents.team_seq[b], b);
  });
  order.erase(std::unique(order.begin(), order.end()), order.end());

  for (const std::uint32_t p : order) {
    const card::ParryDef* def =
        s.row(s.ents.card[p]).parry ? &*s.row(s.ents.card[p]).parry : nullptr;
    if (!def || !s.ents.alive[p] || s.ents.hp[p] <= 0 || s.ents.parry_ms[p] > 0) continue;
    // A unit still deploying can parry only if both the rule and its card allow it.
    const bool ready = s.ents.deploy_ms[p] == 0 ||
                       (s.ents.deploy_ms[p] > 0 && c.parry_ready_at == ParryReadyAt::Spawn &&
                        def->ready_at_deploy);
    if (!ready) continue;
    const EntityId self = s.ents.id_of(p);
    const ParryCandidate* pick = nullptr;
    for (const ParryCandidate& k : cands) {
      // A note counts only while its hit index is in range and that hit still targets this very
      // unit, generation included.
      if (k.parrier != p || k.hit >= s.dmg.hits.size() || s.dmg.hits[k.hit].target != self)
        continue;
      if (!pick) {
        pick = &k;
        continue;
      }
      const auto first = [](const ParryCandidate& x) { return std::tuple(x.attacker_seq, x.hit); };
      // Either the attacker created first wins, or the largest noted amount, negated so that it
      // sorts first. The hit index settles what remains tied.
      const bool better =
          c.parry_pick == ParryPick::FirstCreatedAttacker
              ? first(k) < first(*pick)
              : std::tuple(-std::int64_t{k.amount}, k.attacker_seq, k.hit) <
                    std::tuple(-std::int64_t{pick->amount}, pick->attacker_seq, pick->hit);
      if (better) pick = &k;
    }
    if (!pick) continue;
    // The amount noted at the attack is the base for both shares: a hit of 200 with 25 percent
    // taken leaves 50, and 100 percent reflected returns the full 200.
    const std::int32_t a = pick->amount;
    s.dmg.hits[pick->hit].amount = pct(a, def->taken_pct);
    s.ents.parry_ms[p] = c.parry_cooldown_start == ParryCooldownStart::LockEnd
                             ? fixed::add(def->cooldown_ms, def->self_lock_ms)
                             : def->cooldown_ms;
    if (c.parry_self == ParrySelf::AttackRestart) s.ents.attack_ms[p] = 0;

    const auto stun_d = step_delay(c.sub_actions_delay, *def, def->stun_at);
    // The stun's delay is shortened by one tick. With 50 ms ticks a delay of 100 is scheduled with
    // 50, and one of 50 is applied at once.
    if (stun_d && fixed::sub(*stun_d, tm) > 0) {
      s.scheduled.push_back({fixed::sub(*stun_d, tm),
                             action::Buff{pick->attacker, def->stun.buff, def->stun.time_ms}});
    } else {
      BuffHit b;
      b.target = pick->attacker;
      b.buff = def->stun.buff;
      b.time_ms = def->stun.time_ms;
      s.effects.buffs.push_back(b);
    }
    const std::int32_t counter = pct(def->reflect_pct, a);
    const auto back_d = step_delay(c.sub_actions_delay, *def, def->reflect_at);
    // Unlike the stun, the counter keeps its full delay.
    if (back_d && *back_d > 0) {
      s.scheduled.push_back({*back_d, action::Damage{pick->attacker, counter, 100}});
    } else {
      // Notes refer to hits by index, so they stay valid when this list grows.
      s.dmg.hits.push_back({pick->attacker, counter, false, false});
    }
  }
  // The indices belong to the present hit list, so the notes must not outlast this pass.
  cands.clear();
}

// The Attack phase's note of the hits that parrying units take from a melee attacker.
void note_parry_candidates(BattleCore& s, std::uint32_t attacker, std::size_t hits_from) {
  const Calib& c = s.config.calib;
  // An attacker whose card has a projectile, or that is not a troop, does not count as melee.
  if (s.row(s.ents.card[attacker]).projectile || s.ents.kind[attacker] != EntityKind::Troop) return;
  if (c.parry_hits == ParryHits::GroundMelee && s.ents.flying[attacker]) return;
  // Starting at hits_from limits the notes to the hits added from that point on.
  for (std::size_t k = hits_from; k < s.dmg.hits.size(); ++k) {
    const EntityId v = s.dmg.hits[k].target;
    if (!s.ents.is_alive(v) || s.ents.team[v.index] == s.ents.team[attacker] ||
        !s.row(s.ents.card[v.index]).parry)
      continue;
    s.scratch.parry_candidates.push_back(
        {v.index, k, s.ents.id_of(attacker), s.ents.creation_seq[attacker], s.dmg.hits[k].amount});
  }
}

}  // namespace skirmosim::state

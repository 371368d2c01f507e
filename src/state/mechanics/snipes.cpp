// Snipes: an evolved ranged unit spends a small stock of long shots on units in a lane straight
// ahead of it, between a nearest and a farthest forward distance.

#include "state/mechanics/snipes.hpp"

#include <algorithm>

#include "combat/shots_in_flight.hpp"
#include "core/fixed.hpp"
#include "state/target_context.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

namespace {

using fixed::SUBTILE_PER_MILLITILE;

// Null for a row that has no evolution or whose evolution has no snipe; the pass skips such units.
const card::SnipeDef* snipe_of(const card::CardDb& cards, std::uint16_t row) {
  require(row < cards.rows.size(), "a unit's row lies in the catalogue");
  const card::CardDef& d = cards.rows[row];
  return d.evo && d.evo->snipe ? &*d.evo->snipe : nullptr;
}

// Distance ahead in millitiles: Blue faces rising y and the other side falling y, so a unit behind
// the sniper gives a negative value.
std::int64_t forward_of(const Entities& ents, std::uint32_t s, std::uint32_t c) {
  const std::int64_t dy =
      fixed::sub<std::int64_t>(ents.pos[c].y, ents.pos[s].y) / SUBTILE_PER_MILLITILE;
  return ents.team[s] == Team::Blue ? dy : -dy;
}

// Whether a unit lies in the sniper's lane ahead, within its forward band and `clip` aside.
bool snipe_eligible(const BattleCore& s, std::uint32_t sniper, std::uint32_t candidate,
                    std::int32_t clip) {
  // Callers must have checked that the unit is a sniper, as snipe_pass does before it uses this
  // test.
  const card::SnipeDef* sn = snipe_of(s.cards(), s.ents.card[sniper]);
  require(sn != nullptr, "only snipers look for a lane target");
  const std::int64_t fwd = forward_of(s.ents, sniper, candidate);
  if (!target::can_target(target::context_of(s), sniper, candidate, false)) return false;
  if (sn->skip_towers && is_crown_tower(s.ents.kind[candidate])) return false;
  // Both ends of the band count as inside, and the limits are cut to millitiles just as the
  // distance was.
  if (fwd < sn->min / SUBTILE_PER_MILLITILE || fwd > sn->max / SUBTILE_PER_MILLITILE) return false;
  const std::int64_t lat = fixed::sub<std::int64_t>(s.ents.pos[candidate].x, s.ents.pos[sniper].x);
  // The candidate's own radius widens the lane, so a large unit can be hit with its centre further
  // aside than a small one.
  const std::int64_t half = fixed::add<std::int64_t>(clip, s.ents.radius[candidate]);
  return (lat < 0 ? -lat : lat) / SUBTILE_PER_MILLITILE <= half / SUBTILE_PER_MILLITILE;
}

// The search order of snipe candidates, smaller first: forward distance, team order, slot.
std::tuple<std::int32_t, std::uint32_t, std::uint32_t> snipe_key(const BattleCore& s,
                                                                 std::uint32_t sniper,
                                                                 std::uint32_t candidate) {
  return {fixed::narrow<std::int32_t>(forward_of(s.ents, sniper, candidate)),
          s.ents.team_seq[candidate], candidate};
}

// Gives up a sniper's pick, leaving any ordinary target alone.
void snipe_release(BattleCore& s, std::uint32_t sniper, std::optional<EntityId> old_pick) {
  // The snipe mark is dropped in any case, but the target and attack progress go only if the unit
  // still aims at the old pick. A target chosen elsewhere in the meantime survives.
  s.ents.attack_seq[sniper] = 0;
  if (old_pick && s.ents.target[sniper] == old_pick) {
    s.ents.target[sniper].reset();
    s.ents.attack_phase[sniper] = AttackPhase::Idle;
    s.ents.attack_ms[sniper] = 0;
    s.ents.target_locked[sniper] = false;
  }
}

}  // namespace

// For each sniper the checks run in a fixed order: a finished shot, no shots or still deploying, a
// keepable pick, an ordinary target in range, the remembered target, then a fresh search. Each
// outcome ends the sniper's turn. The stock of shots is read here but not spent.
void snipe_pass(BattleCore& s, EvoBoard& evo) {
  const Calib& c = s.config.calib;
  auto& doomed = s.scratch.snipe_doomed;
  // Flags by entity slot for units that shots already in flight are expected to kill. They are
  // built once and shared by all snipers of this pass.
  doomed.clear();
  combat::doomed_by_shots_in_flight(
      s.ents, s.projectiles, c.crown_rounding, c.tick_ms,
      c.projectile_step == ProjectileStep::ClientNativeTruncated,
      c.doomed_set_shots == DoomedSetShots::ClientHomingOnly ? &s.cards() : nullptr, doomed);
  const bool remember = c.snipe_repick == SnipeRepick::Client15535LastTargetFirst;

  for (auto& [id, ammo, pick] : evo.snipers) {
    if (!s.ents.is_alive(id)) continue;
    const std::uint32_t u = id.index;
    const card::SnipeDef* sn = snipe_of(s.cards(), s.ents.card[u]);
    if (sn == nullptr) continue;
    const auto is_doomed = [&](std::uint32_t j) {
      // Applies to cards that skip such units; a slot beyond the end of the flags counts as not
      // doomed.
      return sn->skip_pending && j < doomed.size() && doomed[j];
    };
    const auto release = [&] {
      // The pick refers into the board's entry, so its old value is copied before the reset;
      // snipe_release needs it to tell the snipe target from an ordinary one.
      const std::optional<EntityId> old = pick;
      pick.reset();
      snipe_release(s, u, old);
    };
    const auto assign = [&](EntityId p) {
      // A change of target starts the attack afresh, while assigning the same one again keeps its
      // progress. That lets a kept pick be assigned on each pass without delaying the shot.
      if (s.ents.target[u] != p) {
        s.ents.attack_phase[u] = AttackPhase::Idle;
        s.ents.attack_ms[u] = 0;
        s.ents.fired_at[u].reset();
      }
      s.ents.target[u] = p;
      s.ents.attack_seq[u] = 1;
      pick = p;
    };

    const std::int32_t hit_speed = s.row(s.ents.card[u]).hit_speed_ms;
    // The attack on the pick has run its full hit speed. Outside the cooldown phase the pick and
    // attack state are cleared, and the next choice waits for the following pass.
    if (pick && s.ents.target[u] == pick && hit_speed > 0 && s.ents.attack_ms[u] >= hit_speed) {
      if (s.ents.attack_phase[u] == AttackPhase::Cooldown) continue;
      if (remember) {
        // The older entry goes first, so a sniper has one remembered target and the lookup below
        // can't find a stale one.
        std::erase_if(evo.snipe_last, [&](const auto& e) { return e.first == id; });
        evo.snipe_last.emplace_back(id, *pick);
      }
      pick.reset();
      s.ents.attack_seq[u] = 0;
      s.ents.target[u].reset();
      s.ents.attack_phase[u] = AttackPhase::Idle;
      s.ents.attack_ms[u] = 0;
      s.ents.target_locked[u] = false;
      continue;
    }
    if (ammo == 0 || s.ents.deploy_ms[u] > 0) {
      release();
      continue;
    }

    bool busy = false;
    // An ordinary target that is alive and within the unit's normal range takes precedence over
    // long shots.
    if (const std::optional<EntityId> t = s.ents.target[u]; t && s.ents.is_alive(*t) && t != pick) {
      const std::uint32_t j = t->index;
      busy = target::in_attack_range(c.add_character_range_to_radius,
                                     c.attack_range_rule == AttackRangeRule::RangePlusTargetRadius,
                                     s.ents.pos[u].x, s.ents.pos[u].y, s.row(s.ents.card[u]).range,
                                     s.ents.radius[u], s.ents.pos[j].x, s.ents.pos[j].y,
                                     s.ents.radius[j]);
    }
    // A held pick is tested with the locked clip, while a new one must pass the plain clip.
    // Whether it is doomed isn't asked, so a shot being prepared isn't dropped because others will
    // kill the target.
    const bool keep = pick && !busy && s.ents.is_alive(*pick) &&
                      snipe_eligible(s, u, pick->index, sn->locked_clip);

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
      // The last target is tried before the search and with the locked clip, so it can win over a
      // nearer unit. Unlike a held pick, it must not be doomed.
      if (s.ents.is_alive(l) && snipe_eligible(s, u, l.index, sn->locked_clip) &&
          !is_doomed(l.index)) {
        assign(l);
        continue;
      }
    }
    std::optional<std::uint32_t> best;
    for (std::uint32_t j = 0; j < s.ents.len(); ++j) {
      if (!s.ents.alive[j] || is_doomed(j) || !snipe_eligible(s, u, j, sn->clip)) continue;
      // The nearest unit ahead wins: forward distances 6000 and 7500 choose the first, and equal
      // ones go by team order, then slot.
      if (!best || snipe_key(s, u, j) < snipe_key(s, u, *best)) best = j;
    }
    if (best)
      assign(s.ents.id_of(*best));
    else
      release();
  }
}

}  // namespace skirmosim::state

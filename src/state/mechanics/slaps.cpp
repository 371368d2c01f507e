// Slaps: a hero grabs the strongest enemy troop in reach, holds it, flings it sideways toward the
// middle of the arena and casts a landing area where it comes down; a failed grab rests, then
// seeks a victim it has not tried.

#include "state/mechanics/slaps.hpp"

#include <algorithm>
#include <tuple>

#include "core/tick_time.hpp"
#include "state/held.hpp"
#include "state/mechanics/knock_back.hpp"
#include "state/mechanics/step_runs.hpp"
#include "state/phases/effects.hpp"
#include "target/target.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;

namespace {

// A run goes from SEEK to HOLD when a victim is found, then to FLING, or to REST if the victim has
// got away by the end of the hold. REST leads back to SEEK, while a finished FLING ends the run.
// REST has no case of its own in the switch below and is handled by its default branch.
enum SlapPhase : std::uint8_t { SEEK = 0, HOLD = 1, FLING = 2, REST = 3 };

// Null when the card has no ability or its ability is of another kind; slap_runs ends the run in
// that case.
const card::SlapDef* slap_of(const card::CardDef& row) {
  if (!row.ability) return nullptr;
  const auto* s = row.ability->effect.get_if<card::AbilityEffect::Slap>();
  return s ? &s->def : nullptr;
}

}  // namespace

std::optional<EntityId> slap_pick(const BattleCore& s, std::uint32_t hero, std::int32_t radius,
                                  std::span<const EntityId> tried) {
  const Calib& c = s.calib();
  using fixed::SUBTILE_PER_MILLITILE;
  const Vec2 h = s.ents.pos[hero];
  std::optional<std::tuple<std::int64_t, std::uint32_t, std::uint32_t>> best;
  for (std::uint32_t i = 0; i < s.ents.len(); ++i) {
    // Passes over the dead, the hero's own team, anything but troops, and troops that are jumping,
    // dashing, tunnelling or riding a carrier that still stands.
    if (!s.ents.alive[i] || s.ents.hp[i] <= 0 || s.ents.team[i] == s.ents.team[hero] ||
        s.ents.kind[i] != EntityKind::Troop || s.ents.jumping[i] ||
        s.ents.dash_state[i] == DashState::Dashing || s.ents.tunnel_dest[i] ||
        s.standing(s.ents.attached_to[i]))
      continue;
    const EntityId id = s.ents.id_of(i);
    if (std::find(tried.begin(), tried.end(), id) != tried.end()) continue;
    if (target::invisible_at(c.tick_ms, c.invisibility, s.cards(), s.ents, s.tick, i)) continue;
    // Each coordinate is cut to whole millitiles before the subtraction, so two points less than a
    // millitile apart can still count as one apart. Subtracting first would change picks at the
    // edge of the reach.
    const std::int64_t dx = s.ents.pos[i].x / SUBTILE_PER_MILLITILE - h.x / SUBTILE_PER_MILLITILE,
                       dy = s.ents.pos[i].y / SUBTILE_PER_MILLITILE - h.y / SUBTILE_PER_MILLITILE;
    const std::int64_t reach = add(radius, s.ents.radius[i]) / SUBTILE_PER_MILLITILE;
    // The edge counts as in reach: offsets of 3 and 4 against a reach of 5 give 25 against 25, and
    // the troop stays a candidate.
    if (dx * dx + dy * dy > reach * reach) continue;
    // The smallest key wins, so health plus shield is negated to put the strongest first: 800
    // health with a 300 shield gives -1100 and beats 1000 health without one. Equal strength goes
    // to the earlier created troop, then to the lower slot, which keeps the choice deterministic.
    const auto key = std::tuple(-(std::int64_t{s.ents.hp[i]} + std::max(s.ents.shield[i], 0)),
                                s.ents.creation_seq[i], i);
    if (!best || key < *best) best = key;
  }
  if (!best) return std::nullopt;
  return s.ents.id_of(std::get<2>(*best));
}

void detail::slap_runs(BattleCore& s, SlapBoard& slaps, std::vector<HeroUnit>& hero_units) {
  if (slaps.runs.empty()) return;
  const CatalogueHandle hold_cards = s.config.cards;
  const Calib& c = s.calib();
  const Arena& a = s.arena();
  const std::int32_t tt = c.tick_ms;
  const std::uint32_t t = s.tick;
  bool moved = false;
  const auto step = [&](SlapRun& r) {
    const std::uint32_t hero = r.id.index;
    // A dead hero ends its run in each phase but the fling, where the victim is already moving and
    // still has to come down.
    if (!s.ents.is_alive(r.id) && r.phase != FLING) return false;
    const card::SlapDef* sd = slap_of(s.row(s.ents.card.at(hero)));
    if (!sd) return false;
    const std::int32_t n = knock::steps(sd->push);
    switch (r.phase) {
      case SEEK: {
        // A stunned or held hero keeps its run and looks again on a later tick.
        if (s.ents.stun_ms[hero] > 0 ||
            held_under(s.ents, s.cards().buffs, hero, c.full_stop_buff_is_stun))
          return true;
        const auto victim = slap_pick(s, hero, sd->radius, r.tried);
        if (!victim) return true;
        // The hero is locked for the hold's whole ticks plus three: 420 ms at a 50 ms tick gives 8
        // + 3 = 11 ticks, or 550 ms. A longer stun already running is kept.
        s.ents.stun_ms[hero] =
            std::max(s.ents.stun_ms[hero], mul(add(fixed::floor_div(sd->hold_ms, tt), 3), tt));
        for (HeroUnit& u : hero_units)
          if (u.id == r.id) u.casting = true;
        // Listed at the grab, before its outcome is known, so that a failed grab is not repeated
        // on the same troop after the rest.
        r.tried.push_back(*victim);
        r.target = victim;
        r.phase = HOLD;
        r.mark = t;
        return true;
      }
      case HOLD: {
        if (t < tick_at(r.mark, static_cast<std::uint32_t>(std::max(sd->push_delay_ms / tt, 0))))
          return true;
        require(r.target.has_value(), "a picked slap has its target");
        const std::uint32_t v = r.target->index;
        // A victim that died, began a dash or was attached to a standing carrier during the hold
        // can't be flung, so the hero rests instead.
        if (!s.ents.is_alive(*r.target) || s.ents.dash_state[v] == DashState::Dashing ||
            s.standing(s.ents.attached_to[v])) {
          r.phase = REST;
          r.mark = t;
          return true;
        }
        s.ents.target[v].reset();
        BuffHit stun;
        stun.target = *r.target;
        stun.buff = sd->stun.buff;
        stun.time_ms = sd->stun.time_ms;
        land_buff(s.ents, s.cards(), c, v, stun);
        // The stun has to outlast the push: ten push steps give twelve ticks. Taking the larger
        // value keeps a longer stun, such as one just landed by the buff.
        s.ents.stun_ms[v] = std::max(s.ents.stun_ms[v], mul(add(n, 2), tt));
        const std::int32_t mid = a.width / 2;
        const std::int32_t x = s.ents.pos[v].x;
        // A victim off the midline goes toward it. One exactly on it is sent right when the hero
        // is dead, left of the middle or on it, and left otherwise.
        if (x != mid)
          r.dir = x > mid ? -1 : 1;
        else
          r.dir = !s.ents.is_alive(r.id) || s.ents.pos[hero].x <= mid ? 1 : -1;
        r.phase = FLING;
        r.mark = t;
        return true;
      }
      case FLING: {
        // A victim that no longer stands ends the run, and no landing area is cast.
        if (!s.standing(r.target)) return false;
        const std::uint32_t v = r.target->index;
        const std::int64_t g = fixed::sub(t, r.mark);
        // The push shrinks by one STEP a tick: with n = 5, ticks 1 to 6 give 4, 3, 2, 1, 0 and -1
        // STEP, the last a small move back. Large early values are capped at MAX_STEP, and the
        // position is kept inside the arena.
        const std::int64_t amount = std::int64_t{knock::STEP} * (n - g);
        if (g > 0 && amount >= -knock::STEP) {
          const std::int64_t dx = std::min<std::int64_t>(amount, knock::MAX_STEP) * r.dir *
                                  fixed::SUBTILE_PER_MILLITILE;
          s.ents.pos[v].x = knock::clamp_inside(
              add(s.ents.pos[v].x, fixed::narrow<std::int32_t>(dx)), s.ents.radius[v], a.width);
          moved = true;
        }
        const std::int64_t landing = sd->flight_ms / tt + 2;
        // The area is cast once, where the victim is after this tick's push.
        if (g == landing) {
          const std::int32_t level = sd->landing_level_scaled ? s.ents.level[hero] : 1;
          auto cast = s.cast_spells(s.ents.team[hero], s.ents.card[hero], level, s.ents.pos[v]);
          require(cast.ok(), "the landing loads with its card");
          for (Spell& sp : cast.value()) s.spells.push_back(std::move(sp));
        }
        // The run outlives both the landing and the push. With n = 5 and a landing at tick 4, it
        // goes on to tick 6 for the step back.
        return g < landing || g <= n;
      }
      default:
        // The rest only reopens the search; the next pick comes with the run's next step, and the
        // list of tried troops is kept.
        if (t >= tick_at(r.mark, static_cast<std::uint32_t>(std::max(sd->retry_ms / tt, 0)))) {
          r.phase = SEEK;
          r.target.reset();
        }
        return true;
    }
  };
  step_runs(slaps.runs, step);
  // Positions were written straight into the entity columns, so the spatial index is rebuilt once
  // after all runs.
  if (moved) s.spatial.rebuild(s.ents);
}

}  // namespace skirmosim::state

/*
 * Builds the shot that a landing sends on, as a copy of the landed shot with a new start, aim and
 * hop state; the battle itself is not changed. A chain hop picks its next victim by scanning the
 * units for the nearest one in reach, and the plain and evolved chains differ in how they treat
 * earlier victims. A bounce needs no victim: it extends the line of the last flight. An empty
 * result means that the chain or bounce ends here.
 */
#include "state/phases/hops.hpp"

#include <algorithm>
#include <tuple>

#include "combat/struck.hpp"
#include "state/battle_state.hpp"
#include "target/target.hpp"

namespace skirmosim::combat {

namespace {

// Candidates compare by squared distance, then creation order, then slot, so equal distances give
// the same choice on every run.
struct Pick {
  std::int64_t d2 = 0;
  std::uint32_t seq = 0;
  std::uint32_t slot = 0;
  bool operator<(const Pick& o) const {
    return std::tie(d2, seq, slot) < std::tie(o.d2, o.seq, o.slot);
  }
};

// The common test; the squared distance from `from` when it passes the reach flags.
std::optional<std::int64_t> common(const Entities& e, std::uint32_t i, Team team, Vec2 from,
                                   bool hits_air, bool hits_ground) {
  // A unit whose hit points have run out is passed over even while it is still marked alive.
  if (!e.alive[i] || e.hp[i] <= 0 || e.team[i] == team) return std::nullopt;
  if (e.in_air(i) ? !hits_air : !hits_ground) return std::nullopt;
  if (e.tunnel_dest.at(i)) return std::nullopt;
  return from.dist2(e.pos[i]);
}

// Widened before multiplying, since a radius of 50000 squared is 2500000000, beyond 32 bits.
std::int64_t square(std::int32_t r) { return std::int64_t{r} * r; }

}  // namespace

std::optional<EntityId> chain_next(const Entities& ents, const card::CardDb& cards,
                                   std::int32_t tick_ms, state::Invisibility law,
                                   std::uint32_t tick, Team team, std::uint32_t from,
                                   const state::ChainHop& chain, bool hits_air, bool hits_ground) {
  const Vec2 at = ents.pos.at(from);
  const std::int64_t r2 = square(chain.radius);
  std::optional<Pick> best;
  for (std::uint32_t i = 0; i < ents.len(); ++i) {
    const auto d2 = common(ents, i, team, at, hits_air, hits_ground);
    if (!d2 || *d2 > r2) continue;
    const EntityId id = ents.id_of(i);
    // The whole victim list is barred here, so a plain chain does not return to a unit in it.
    if (std::find(chain.hit.begin(), chain.hit.end(), id) != chain.hit.end()) continue;
    if (target::invisible_at(tick_ms, law, cards, ents, tick, i)) continue;
    const Pick p{*d2, ents.creation_seq[i], i};
    if (!best || p < *best) best = p;
  }
  if (!best) return std::nullopt;
  return ents.id_of(best->slot);
}

std::optional<EntityId> chain_next_remember(const Entities& ents, const card::CardDb& cards,
                                            const state::BattleState& bs, std::uint32_t tick,
                                            Team team, std::uint32_t from,
                                            const state::ChainHop& chain, std::uint8_t remember,
                                            bool towers, bool invisible, bool hits_air,
                                            bool hits_ground) {
  const state::Calib& c = bs.calib();
  const Vec2 at = ents.pos.at(from);
  const std::int64_t r2 = square(chain.radius);
  const bool strict = c.evo_chain_hop_reach == state::EvoChainHopReach::Client15535Strict;
  const std::size_t window = std::min<std::size_t>(remember, chain.hit.size());
  // Only the tail of the list counts as recent: with remember = 2 and victims A, B, C, the units B
  // and C are avoided while A is eligible again.
  const auto recent_begin = chain.hit.end() - static_cast<std::ptrdiff_t>(window);
  // One scan keeps two bests: fresh leaves out recent victims, any does not. The second is used
  // only when the first is empty, so a chain between two units can go back and forth.
  std::optional<Pick> fresh, any;
  for (std::uint32_t i = 0; i < ents.len(); ++i) {
    // Recent victims can be chosen through any, so the unit just struck has to be barred by its
    // slot.
    if (i == from) continue;
    const auto d2 = common(ents, i, team, at, hits_air, hits_ground);
    if (!d2 || (strict ? *d2 >= r2 : *d2 > r2)) continue;
    if (!towers && entity::is_crown_tower(ents.kind[i])) continue;
    if (!invisible && target::invisible_at(c.tick_ms, c.invisibility, cards, ents, tick, i))
      continue;
    const Pick p{*d2, ents.creation_seq[i], i};
    if (!any || p < *any) any = p;
    const bool recent = std::find(recent_begin, chain.hit.end(), ents.id_of(i)) != chain.hit.end();
    if (!recent && (!fresh || p < *fresh)) fresh = p;
  }
  const std::optional<Pick>& pick = fresh ? fresh : any;
  if (!pick) return std::nullopt;
  return ents.id_of(pick->slot);
}

namespace {

// The hop starts at the struck unit and aims at the pick; the movement remainder of the old flight
// is dropped.
state::Projectile hop_from(const state::Projectile& shot, const Entities& e, std::uint32_t struck,
                           EntityId pick) {
  state::Projectile hop = shot;
  hop.pos = e.pos.at(struck);
  hop.target = pick;
  hop.aim = e.pos.at(pick.index);
  hop.frac = {};
  hop.fresh = false;
  return hop;
}

}  // namespace

// A chain takes the evolved route only when the shot has a firer card with a chain evolution and
// carries its own evolved hop state; otherwise the plain rules apply. Plain chains end by their
// hop count, evolved ones when no victim is found or the firer no longer stands.
std::optional<state::Projectile> chain_hop(const state::BattleState& bs,
                                           const state::Projectile& shot, std::uint32_t struck) {
  if (!shot.chain || shot.chain->left == 0) return std::nullopt;
  const Entities& e = bs.ents;
  const state::ChainHop& ch = *shot.chain;
  const card::EvoChainDef* evo = nullptr;
  if (shot.firer_card && ch.evo) {
    const auto& row = bs.row(*shot.firer_card);
    if (row.evo && row.evo->chain) evo = &*row.evo->chain;
  }
  if (!evo) {
    const auto pick = chain_next(e, bs.cards(), bs.calib().tick_ms, bs.calib().invisibility,
                                 bs.tick, shot.team, struck, ch, shot.hits_air, shot.hits_ground);
    if (!pick) return std::nullopt;
    state::Projectile hop = hop_from(shot, e, struck, *pick);
    hop.chain->hit.push_back(*pick);
    hop.chain->left = static_cast<std::uint8_t>(ch.left - 1);
    hop.chain->wait = CHAIN_HOP_WAIT_TICKS;
    hop.chain->evo.reset();
    return hop;
  }
  // The number of the hop now being made; it stays at 65535 so that it cannot wrap and bring back
  // the early-hop rules.
  const std::uint16_t h = ch.evo->n == 65535 ? 65535 : static_cast<std::uint16_t>(ch.evo->n + 1);
  // Towers are eligible only for hop numbers below towers_until: with 3, that is hops 1 and 2.
  const auto pick =
      chain_next_remember(e, bs.cards(), bs, bs.tick, shot.team, struck, ch, evo->remember,
                          h < evo->towers_until, evo->invisible, shot.hits_air, shot.hits_ground);
  if (!pick || !bs.standing(shot.firer)) return std::nullopt;
  state::Projectile hop = hop_from(shot, e, struck, *pick);
  state::ChainHop& nc = *hop.chain;
  // One place is left for the new victim: with remember = 3 and the list A, B, C, a pick D leaves
  // B, C, D.
  const std::size_t keep =
      std::min<std::size_t>(evo->remember > 0 ? evo->remember - 1u : 0u, ch.hit.size());
  // Copied from the landed shot's list, not from the hop's own, because assign must not read from
  // the vector it overwrites.
  nc.hit.assign(ch.hit.end() - static_cast<std::ptrdiff_t>(keep), ch.hit.end());
  nc.hit.push_back(*pick);
  nc.evo->n = h;
  // The first hop leaves without a wait; from the second on the law may impose one.
  nc.wait = h >= 2 && bs.calib().evo_chain_hop_wait == state::EvoChainHopWait::Client15535TwoTicks
                ? EVO_CHAIN_HOP_WAIT_TICKS
                : 0;
  // From this hop number on the shot has the weak speed and damage and no longer carries a buff.
  if (h >= evo->strong) {
    hop.speed = fixed::mul(evo->weak_speed, bs.calib().projectile_speed_to_subtiles_per_tick);
    const auto m = bs.cards().level_multiplier(*shot.firer_card, shot.src_level);
    // The multiplier is a percentage: weak damage 50 at 256 gives 128. If the lookup fails, the
    // unscaled damage is used.
    hop.damage =
        m.ok() ? fixed::narrow<std::int32_t>(fixed::mul<std::int64_t>(evo->weak_damage, *m) / 100)
               : evo->weak_damage;
    hop.buff.reset();
    hop.pulse = 0;
  }
  return hop;
}

std::optional<state::Projectile> bounce_hop(const state::Projectile& shot,
                                            std::span<const state::Hit> landed) {
  if (!shot.bounce || shot.bounce->left == 0) return std::nullopt;
  const state::BounceHop& b = *shot.bounce;
  const Vec2 a = shot.aim;
  const Vec2 d = a - b.from;
  const std::int64_t len = fixed::isqrt(d.len2());
  // A flight that ended where it began has no direction to extend, so the bounce stops.
  if (len == 0) return std::nullopt;
  state::Projectile hop = shot;
  hop.pos = a;
  // The new aim lies one range further along the same line: from (0, 0) through (300, 400) with
  // range 1000, the length is 500 and the aim becomes (900, 1200).
  hop.aim = {
      fixed::narrow<std::int32_t>(fixed::add<std::int64_t>(a.x, std::int64_t{d.x} * b.range / len)),
      fixed::narrow<std::int32_t>(
          fixed::add<std::int64_t>(a.y, std::int64_t{d.y} * b.range / len))};
  hop.frac = {};
  hop.fixed = true;
  hop.fresh = false;
  state::BounceHop& nb = *hop.bounce;
  nb.from = a;
  nb.left = static_cast<std::uint8_t>(b.left - 1);
  // Units hit by this landing join the list the next bounce carries.
  for (const state::Hit& h : landed) struck_insert(nb.hit, h.target);
  return hop;
}

}  // namespace skirmosim::combat

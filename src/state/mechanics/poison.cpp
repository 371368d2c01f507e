// Poison runs: every shot of an evolved dart stacks poison on what it hits, and the run drops a
// poison hit on its target's spot at a fixed interval, stronger with the stacks; each hit picks
// its victims after a short wait and damages them after a second one.

#include "state/mechanics/poison.hpp"

#include <algorithm>
#include <limits>

#include "core/tick_time.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::sub;

namespace {

const card::DartPoisonDef* poison_of(const card::CardDef& row) {
  return row.evo && row.evo->dart_poison ? &*row.evo->dart_poison : nullptr;
}

// The tick `ms` after tick t, in whole ticks truncated.
std::uint32_t ticks_after(std::uint32_t t, std::int32_t ms, std::int32_t tt) {
  return tick_held(add<std::int64_t>(t, ms / tt));
}

}  // namespace

void poison_shot(BattleCore& s, EvoBoard& evo, EntityId struck, std::uint16_t card,
                 std::int32_t level, Team team) {
  const card::DartPoisonDef* d = poison_of(s.row(card));
  if (!d || !s.ents.is_alive(struck)) return;
  std::optional<std::uint32_t> until;
  if (entity::is_crown_tower(s.ents.kind[struck.index]))
    until = ticks_after(s.tick, d->tower_ms, s.calib().tick_ms);
  for (PoisonRun& r : evo.poisons) {
    if (r.target != struck) continue;
    // Compared with the tiers' counts only: held at its top.
    if (r.stacks != std::numeric_limits<std::uint32_t>::max()) ++r.stacks;
    if (until) r.until = until;
    return;
  }
  evo.poisons.push_back(PoisonRun{struck, team, card, level, 1, s.tick, until, {}});
  poison_pass_for(s, evo, evo.poisons.size() - 1);
}

void poison_pass_for(BattleCore& s, EvoBoard& evo, std::size_t run) {
  const CatalogueHandle hold_cards = s.config.cards;
  PoisonRun& r = evo.poisons.at(run);
  const card::DartPoisonDef* d = poison_of(s.row(r.card));
  if (!d) return;
  const std::int32_t tt = s.calib().tick_ms;
  const std::uint32_t t = s.tick;
  if (s.ents.is_alive(r.target) && t >= r.next_spawn && (!r.until || t < *r.until)) {
    std::size_t tier = 0;
    for (const std::int32_t check : d->checks)
      if (r.stacks >= static_cast<std::uint32_t>(check)) ++tier;
    if (tier >= 1) {
      const auto m = s.cards().level_multiplier(r.card, r.level);
      const std::int32_t base = d->damages[tier - 1];
      PoisonHit h;
      h.damage =
          m.ok() ? fixed::narrow<std::int32_t>(mul<std::int64_t>(base, m.value()) / 100) : base;
      h.pos = s.ents.pos[r.target.index];
      h.pick_at = ticks_after(t, d->first_ms, tt);
      h.due = ticks_after(h.pick_at, d->delay_ms, tt);
      r.hits.push_back(std::move(h));
    }
    r.next_spawn = ticks_after(t, d->interval_ms, tt);
  }
  for (PoisonHit& h : r.hits) {
    if (t == h.pick_at) {
      h.victims.clear();
      for (std::uint32_t i = 0; i < s.ents.len(); ++i) {
        if (!s.ents.alive[i] || s.ents.team[i] == r.team || s.ents.hp[i] <= 0) continue;
        const std::int64_t reach = add(d->radius, s.ents.radius[i]);
        if (h.pos.dist2(s.ents.pos[i]) > reach * reach) continue;
        if (s.ents.in_air(i) ? !d->hits_air : !d->hits_ground) continue;
        h.victims.push_back(s.ents.id_of(i));
      }
    }
    if (t == h.due) {
      for (const EntityId v : h.victims) {
        if (!s.ents.is_alive(v) || s.ents.hp[v.index] <= 0) continue;
        const std::int32_t amount =
            entity::is_crown_tower(s.ents.kind[v.index])
                ? fixed::narrow<std::int32_t>(mul<std::int64_t>(h.damage, d->crown_pct) / 100)
                : h.damage;
        s.ents.hp[v.index] = sub(s.ents.hp[v.index], amount);
      }
    }
  }
  std::erase_if(r.hits, [&](const PoisonHit& h) { return h.due <= t; });
}

void detail::poison_runs(BattleCore& s, EvoBoard& evo) {
  std::vector<combat::AreaRelease>& areas = s.scratch.area_releases;
  const auto is_poison = [](const combat::AreaRelease& a) {
    return a.selector == combat::SELECT_DART_POISON;
  };
  const bool shots = std::any_of(areas.begin(), areas.end(), is_poison);
  if (evo.poisons.empty() && !shots) return;
  std::erase_if(evo.poisons,
                [&](const PoisonRun& r) { return !s.ents.is_alive(r.target) && r.hits.empty(); });
  for (std::size_t k = 0; k < evo.poisons.size(); ++k) poison_pass_for(s, evo, k);
  std::erase_if(evo.poisons, [&](const PoisonRun& r) {
    return r.hits.empty() && r.until && *r.until <= s.tick;
  });
  if (!shots) return;
  for (const combat::AreaRelease& a : areas)
    if (is_poison(a) && a.parent) poison_shot(s, evo, *a.parent, a.card, a.level, a.team);
  // A dart's poison is a run, not an area: the area releases never see it.
  std::erase_if(areas, is_poison);
}

}  // namespace skirmosim::state

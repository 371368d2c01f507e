// Cages: an evolved building catches the nearest enemy ground troop in reach, holds it on its
// spot, drags it inside in five snaps, hides it and hits it until it dies; a cooldown later it
// catches the next. A cage that falls lets its captive go.

#include <algorithm>
#include <array>
#include <tuple>

#include "state/battle_state.hpp"
#include "state/phases/effects.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::sub;

namespace {

// Held for the whole stay: 2^29 - 1 ms.
constexpr std::int32_t CAGE_HOLD_MS = 536'870'911;
// Ticks a released captive stays still after its cage falls.
constexpr std::uint32_t CAGE_RELEASE_HOLD_TICKS = 1;
// The running sums of the five drag snaps, native units at a 1090-unit reference distance.
constexpr std::array<std::int64_t, 6> SNAP_SUMS = {0, 367, 1102, 2172, 3472, 4932};

}  // namespace

void BattleState::cage_pass() {
  const CatalogueHandle hold_cards = config.cards;
  const Calib& c = calib();
  const std::int32_t tt = c.tick_ms;
  const std::int64_t t = tick;
  std::vector<EntityId>& held = scratch.captives;
  held.clear();
  for (const CageRun& r : evo.cages)
    if (r.captive) held.push_back(*r.captive);
  std::erase_if(evo.cages, [&](const CageRun& r) { return !ents.is_alive(r.cage); });
  bool moved = false;
  const auto catch_one = [&](CageRun& r, const card::CageDef& d, std::uint32_t b) {
    if (ents.deploy_ms[b] > 0) return false;
    const Vec2 p = ents.pos[b];
    std::optional<std::tuple<std::int64_t, std::uint32_t, std::uint32_t>> best;
    for (std::uint32_t i = 0; i < ents.len(); ++i) {
      if (!ents.alive[i] || ents.team[i] == ents.team[b] || ents.kind[i] != EntityKind::Troop ||
          ents.flying[i] || ents.hp[i] <= 0)
        continue;
      if (std::find(held.begin(), held.end(), ents.id_of(i)) != held.end()) continue;
      const std::int64_t d2 = p.dist2(ents.pos[i]);
      const std::int64_t reach = add(d.reach, ents.radius[i]);
      if (d2 > reach * reach) continue;
      const auto key = std::tuple(d2, ents.creation_seq[i], i);
      if (!best || key < *best) best = key;
    }
    if (!best) return false;
    r.captive = ents.id_of(std::get<2>(*best));
    r.grab = fixed::narrow<std::uint32_t>(t + std::max<std::int64_t>(d.grab_delay_ms / tt + 1, 0));
    return r.grab <= t;
  };
  const auto hold = [&](CageRun& r, const card::CageDef& d, std::uint32_t b) {
    const std::uint32_t ci = r.captive->index;
    const std::int64_t y = t - r.grab;
    if (y < 0) return;
    const Vec2 p = ents.pos[b];
    if (y == 0) {
      r.from = ents.pos[ci];
      const std::int64_t d2 = p.dist2(r.from);
      r.d0 =
          d2 < 4 ? 0 : fixed::narrow<std::int32_t>(fixed::isqrt(d2) / fixed::SUBTILE_PER_MILLITILE);
      ents.stun_ms[ci] = CAGE_HOLD_MS;
      return;
    }
    const std::int64_t z = d.pause_ms / tt;
    Vec2 q = p;
    if (y <= z) {
      q = r.from;
    } else if (y <= z + 5) {
      const std::int64_t s = SNAP_SUMS[static_cast<std::size_t>(y - z)];
      const std::int64_t dd = std::max(r.d0, 1);
      const auto axis = [&](std::int32_t from, std::int32_t to) {
        const fixed::i128 part = fixed::i128{sub(to, from) / fixed::SUBTILE_PER_MILLITILE} * s *
                                 (dd + 1090) / (dd * 10000);
        return add(from, fixed::narrow<std::int32_t>(part * fixed::SUBTILE_PER_MILLITILE));
      };
      q = {axis(r.from.x, p.x), axis(r.from.y, p.y)};
    }
    const std::int64_t late =
        c.cage_captive_shots == CageCaptiveShots::Client15535BeforeShotsHiddenAfterSnap ? 1 : 0;
    if (y == z + 6 + late) {
      BuffHit h;
      h.target = *r.captive;
      h.buff = d.hide;
      h.time_ms = CAGE_HOLD_MS;
      land_buff(ents, cards(), c, ci, h);
    }
    if (q != ents.pos[ci]) {
      ents.pos[ci] = q;
      moved = true;
    }
    const std::int64_t every = std::max(d.hit_ms / tt, 1);
    if (y >= every && y % every == 0) {
      const auto m = cards().level_multiplier(ents.card[b], ents.level[b]);
      const std::int32_t dmg =
          m.ok() ? fixed::narrow<std::int32_t>(mul<std::int64_t>(d.damage, m.value()) / 100)
                 : d.damage;
      ents.hp[ci] = sub(ents.hp[ci], dmg);
      if (ents.hp[ci] < 1) {
        r.captive.reset();
        r.free_at = add(tick, static_cast<std::uint32_t>(std::max(d.cooldown_ms / tt, 0)));
      }
    }
  };
  for (CageRun& r : evo.cages) {
    const std::uint32_t b = r.cage.index;
    const card::CardDef& own = row(ents.card[b]);
    if (!own.evo || !own.evo->cage) continue;
    const card::CageDef& d = *own.evo->cage;
    if (r.captive && (!ents.is_alive(*r.captive) || ents.hp[r.captive->index] <= 0)) {
      r.captive.reset();
      r.free_at = add(tick == 0 ? 0u : tick - 1,
                      static_cast<std::uint32_t>(std::max(d.cooldown_ms / tt, 0)));
    }
    if (!r.captive && (t <= r.free_at || !catch_one(r, d, b))) continue;
    hold(r, d, b);
  }
  if (moved) spatial.rebuild(ents);
}

void BattleState::cage_release(EntityId cage) {
  const auto run = std::find_if(evo.cages.begin(), evo.cages.end(),
                                [&](const CageRun& r) { return r.cage == cage; });
  if (run == evo.cages.end()) return;
  const std::optional<EntityId> captive = run->captive;
  evo.cages.erase(run);
  if (!captive || !ents.is_alive(*captive) || ents.hp[captive->index] <= 0) return;
  const std::uint32_t ci = captive->index;
  const card::CardDef& own = row(ents.card[cage.index]);
  if (own.evo && own.evo->cage) {
    const std::uint16_t rows[] = {own.evo->cage->hide};
    status::clear_buff_rows(ents.buffs, ci, rows);
  }
  const Calib& c = calib();
  ents.stun_ms[ci] = c.cage_release_scan == CageReleaseScan::Stunned
                         ? mul(static_cast<std::int32_t>(CAGE_RELEASE_HOLD_TICKS + 1), c.tick_ms)
                         : 0;
  evo.freed.emplace_back(*captive, add(tick, CAGE_RELEASE_HOLD_TICKS));
}

}  // namespace skirmosim::state

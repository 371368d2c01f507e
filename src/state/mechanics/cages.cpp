// Cages: an evolved building catches the nearest enemy ground troop in reach, holds it on its
// spot, drags it inside in five snaps, hides it and hits it until it dies; a cooldown later it
// catches the next. A cage that falls lets its captive go.

#include "state/mechanics/cages.hpp"

#include <algorithm>
#include <array>
#include <tuple>

#include "core/tick_time.hpp"
#include "state/phases/effects.hpp"
#include "state/reap_scratch.hpp"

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

// Walks the runs in list order: each run first lets go of a captive found dead, then tries a catch
// if it is empty and off cooldown, then steps the hold. Positions change inside the loop, but the
// spatial index is rebuilt only once at the end, so nothing in the loop may query it.
void cage_pass(BattleCore& s, EvoBoard& evo) {
  const CatalogueHandle hold_cards = s.config.cards;
  const Calib& c = s.calib();
  const std::int32_t tt = c.tick_ms;
  const std::int64_t t = s.tick;
  // Gathered before the runs of dead cages are erased, so their captives too are barred from a new
  // catch in this pass.
  std::vector<EntityId>& held = s.scratch.captives;
  held.clear();
  for (const CageRun& r : evo.cages)
    if (r.captive) held.push_back(*r.captive);
  std::erase_if(evo.cages, [&](const CageRun& r) { return !s.ents.is_alive(r.cage); });
  bool moved = false;
  // Returns true only when the grab is already due. With a delay of 100 ms and ticks of 50 ms, a
  // catch at tick 100 sets the grab to 100 + 2 + 1 = 103, so the hold starts in a later pass.
  const auto catch_one = [&](CageRun& r, const card::CageDef& d, std::uint32_t b) {
    if (s.ents.deploy_ms[b] > 0) return false;
    const Vec2 p = s.ents.pos[b];
    std::optional<std::tuple<std::int64_t, std::uint32_t, std::uint32_t>> best;
    for (std::uint32_t i = 0; i < s.ents.len(); ++i) {
      if (!s.ents.alive[i] || s.ents.team[i] == s.ents.team[b] ||
          s.ents.kind[i] != EntityKind::Troop || s.ents.flying[i] || s.ents.hp[i] <= 0)
        continue;
      if (std::find(held.begin(), held.end(), s.ents.id_of(i)) != held.end()) continue;
      const std::int64_t d2 = p.dist2(s.ents.pos[i]);
      // Reach runs to the edge of the troop, hence its radius is added; a troop exactly on the
      // limit is caught.
      const std::int64_t reach = add(d.reach, s.ents.radius[i]);
      if (d2 > reach * reach) continue;
      // Ties in distance go to the troop created first, then to the lower index, so the choice
      // does not hang on scan order.
      const auto key = std::tuple(d2, s.ents.creation_seq[i], i);
      if (!best || key < *best) best = key;
    }
    if (!best) return false;
    r.captive = s.ents.id_of(std::get<2>(*best));
    r.grab = tick_held(t + std::max<std::int64_t>(d.grab_delay_ms / tt + 1, 0));
    return r.grab <= t;
  };
  // Everything here is timed by y, the ticks since the grab. With a pause of two ticks the captive
  // stands still up to y = 2, snaps at y = 3 to 7 and sits at the centre from y = 8.
  const auto hold = [&](CageRun& r, const card::CageDef& d, std::uint32_t b) {
    const std::uint32_t ci = r.captive->index;
    const std::int64_t y = t - r.grab;
    if (y < 0) return;
    const Vec2 p = s.ents.pos[b];
    if (y == 0) {
      r.from = s.ents.pos[ci];
      const std::int64_t d2 = p.dist2(r.from);
      r.d0 =
          d2 < 4 ? 0 : fixed::narrow<std::int32_t>(fixed::isqrt(d2) / fixed::SUBTILE_PER_MILLITILE);
      s.ents.stun_ms[ci] = CAGE_HOLD_MS;
      return;
    }
    const std::int64_t z = d.pause_ms / tt;
    Vec2 q = p;
    if (y <= z) {
      q = r.from;
    } else if (y <= z + 5) {
      // Inside this branch s is the snap sum and hides the battle state of the same name.
      const std::int64_t s = SNAP_SUMS[static_cast<std::size_t>(y - z)];
      // The floor of 1 keeps the divisor below from being zero when the captive already stands on
      // the cage.
      const std::int64_t dd = std::max(r.d0, 1);
      const auto axis = [&](std::int32_t from, std::int32_t to) {
        // For a captive 1090 millitiles out along one axis the first snap gives 367 * 2180 / 10000
        // = 80 millitiles and the fifth 1075; the tick after sets the exact centre.
        const fixed::i128 part = fixed::i128{sub(to, from) / fixed::SUBTILE_PER_MILLITILE} * s *
                                 (dd + 1090) / (dd * 10000);
        return add(from, fixed::narrow<std::int32_t>(part * fixed::SUBTILE_PER_MILLITILE));
      };
      q = {axis(r.from.x, p.x), axis(r.from.y, p.y)};
    }
    const std::int64_t late =
        c.cage_captive_shots == CageCaptiveShots::Client15535BeforeShotsHiddenAfterSnap ? 1 : 0;
    // Tested for equality, so the hiding buff lands once per stay: on the first tick at the
    // centre, or one tick later under that calibration.
    if (y == z + 6 + late) {
      BuffHit h;
      h.target = *r.captive;
      h.buff = d.hide;
      h.time_ms = CAGE_HOLD_MS;
      land_buff(s.ents, s.cards(), c, ci, h);
    }
    if (q != s.ents.pos[ci]) {
      s.ents.pos[ci] = q;
      moved = true;
    }
    // Hits are counted from the grab, not from the arrival, so they can fall during the pause or
    // the drag. At 1000 ms and 50 ms ticks they land at y = 20, 40 and so on.
    const std::int64_t every = std::max(d.hit_ms / tt, 1);
    if (y >= every && y % every == 0) {
      const auto m = s.cards().level_multiplier(s.ents.card[b], s.ents.level[b]);
      const std::int32_t dmg =
          m.ok() ? fixed::narrow<std::int32_t>(mul<std::int64_t>(d.damage, m.value()) / 100)
                 : d.damage;
      s.ents.hp[ci] = sub(s.ents.hp[ci], dmg);
      // The run is emptied at once, with the cooldown counted from this tick; the next catch needs
      // a tick past free_at.
      if (s.ents.hp[ci] < 1) {
        r.captive.reset();
        r.free_at = tick_at(s.tick, static_cast<std::uint32_t>(std::max(d.cooldown_ms / tt, 0)));
      }
    }
  };
  for (CageRun& r : evo.cages) {
    const std::uint32_t b = r.cage.index;
    const card::CardDef& own = s.row(s.ents.card[b]);
    if (!own.evo || !own.evo->cage) continue;
    const card::CageDef& d = *own.evo->cage;
    if (r.captive && (!s.ents.is_alive(*r.captive) || s.ents.hp[r.captive->index] <= 0)) {
      r.captive.reset();
      // A captive that died by other means is noticed here a pass later, so the cooldown counts
      // from the previous tick. The test for tick 0 keeps the unsigned subtraction from wrapping.
      r.free_at = tick_at(s.tick == 0 ? 0u : s.tick - 1,
                          static_cast<std::uint32_t>(std::max(d.cooldown_ms / tt, 0)));
    }
    if (!r.captive && (t <= r.free_at || !catch_one(r, d, b))) continue;
    hold(r, d, b);
  }
  if (moved) s.spatial.rebuild(s.ents);
}

namespace {

// Lets a fallen cage's captive go, when it still lives.
void let_go(BattleCore& s, EvoBoard& evo, EntityId cage, const std::optional<EntityId>& captive) {
  if (!captive || !s.ents.is_alive(*captive) || s.ents.hp[captive->index] <= 0) return;
  const std::uint32_t ci = captive->index;
  // The cage's card is read by index without asking whether the cage lives, so this must run
  // before its slot is reused.
  const card::CardDef& own = s.row(s.ents.card[cage.index]);
  if (own.evo && own.evo->cage) {
    const std::uint16_t rows[] = {own.evo->cage->hide};
    status::clear_buff_rows(s.ents.buffs, ci, rows);
  }
  const Calib& c = s.calib();
  // Overwrites the long hold stun rather than adding to it; left alone, the captive would stay
  // frozen long after the cage is gone.
  s.ents.stun_ms[ci] = c.cage_release_scan == CageReleaseScan::Stunned
                           ? mul(static_cast<std::int32_t>(CAGE_RELEASE_HOLD_TICKS + 1), c.tick_ms)
                           : 0;
  evo.freed.emplace_back(*captive, tick_at(s.tick, CAGE_RELEASE_HOLD_TICKS));
}

}  // namespace

// Keys and marks go by position in evo.cages, so that list must keep its order and size until
// drop_released has run.
void key_cages(BattleCore& s, const EvoBoard& evo) {
  ReapScratch& r = s.scratch.reap;
  r.cage_runs.assign(evo.cages, [](const CageRun& run) { return id_key(run.cage); });
  r.cage_taken.assign(evo.cages.size(), 0);
}

void release_keyed(BattleCore& s, EvoBoard& evo, EntityId cage) {
  ReapScratch& r = s.scratch.reap;
  const std::size_t first = r.cage_runs.first(id_key(cage));
  if (first == r.cage_runs.NONE) return;
  // The first run of the cage counts the releases so far: each takes the next of its runs.
  const std::size_t k = r.cage_runs.nth(id_key(cage), r.cage_taken[first] >> 1);
  if (k == r.cage_runs.NONE) return;
  // Bit 0 marks a run as taken; the higher bits of the first run count releases. The first release
  // leaves 3 there, and the next reads 3 >> 1 = 1 and takes the second run.
  r.cage_taken[first] += 2;
  r.cage_taken[k] |= 1;
  let_go(s, evo, cage, evo.cages[k].captive);
}

// Closes the gaps in place, so the remaining runs keep their order and with it their turn in
// cage_pass.
void drop_released(BattleCore& s, EvoBoard& evo) {
  const std::vector<std::uint32_t>& taken = s.scratch.reap.cage_taken;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < evo.cages.size(); ++k)
    if ((taken[k] & 1) == 0) {
      if (kept != k) evo.cages[kept] = evo.cages[k];
      ++kept;
    }
  evo.cages.resize(kept);
}

}  // namespace skirmosim::state

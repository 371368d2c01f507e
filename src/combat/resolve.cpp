#include "combat/resolve.hpp"

#include <algorithm>

#include "core/fixed.hpp"

namespace skirmosim::combat {

namespace {

// Sums the reduced hits per unit and empties `hits`; every test and reduction sees the units as
// they stood before this landing.
void sum_hits(const Entities& e, const card::CardDb& cards, IdleBuffLaw idle,
              DamageReductionLaw law, std::vector<Hit>& hits, Immunity imm, std::uint32_t tick,
              std::vector<std::int64_t>& sums) {
  sums.assign(e.len(), 0);
  for (const Hit& h : hits) {
    if (lands_on_nothing(e, cards, h, imm, tick)) continue;
    const std::uint32_t i = h.target.index;
    const std::int32_t pct = damage_reduction_of(e, cards, idle, law, tick, i);
    const std::int32_t landed = h.own ? h.amount : reduce_hit(h.amount, pct, law);
    sums[i] = fixed::add<std::int64_t>(sums[i], landed);
  }
  hits.clear();
}

// Lands the unit's sum and judges it: a landing changes only its own unit, so each unit is judged
// dead as soon as it has landed.
[[gnu::always_inline]] inline void land_row(Entities& e, const card::CardDb& cards, std::uint32_t i,
                                            std::int64_t sum, LandingReport& report) {
  if (!e.alive[i]) return;
  if (sum > 0) {
    if (e.kind[i] == EntityKind::KingTower) report.king_hit[team_index(e.team[i])] = true;
    land_amount(e, cards, i, sum, report);
  }
  if (e.hp[i] <= 0) report.dead.push_back(e.id_of(i));
}

void clear_report(LandingReport& report) {
  report.dead.clear();
  report.first_hits.clear();
  report.shield_breaks.clear();
  report.king_hit = {};
}

}  // namespace

void resolve(Entities& e, const card::CardDb& cards, IdleBuffLaw idle, DamageReductionLaw law,
             std::vector<Hit>& hits, Immunity imm, std::uint32_t tick,
             std::vector<std::int64_t>& sums, LandingReport& report) {
  clear_report(report);
  // With nothing to land, only the units already at 0 hitpoints or below are dead.
  // The walk changes no column, so the row count and the hitpoints are read once; most rows stand,
  // and their hitpoints are asked before their liveness.
  if (hits.empty()) {
    const std::size_t n = e.len();
    const std::int32_t* const hp = e.hp.data();
    for (std::uint32_t i = 0; i < n; ++i)
      if (hp[i] <= 0 && e.alive[i]) report.dead.push_back(e.id_of(i));
    return;
  }
  sum_hits(e, cards, idle, law, hits, imm, tick, sums);
  for (std::uint32_t i = 0; i < sums.size(); ++i) land_row(e, cards, i, sums[i], report);
}

void resolve(Entities& e, const card::CardDb& cards, IdleBuffLaw idle, DamageReductionLaw law,
             std::vector<Hit>& hits, Immunity imm, std::uint32_t tick,
             std::vector<std::int64_t>& sums, LandingReport& report,
             std::span<const std::uint32_t> live) {
  clear_report(report);
  const std::size_t n = e.len();
  if (!hits.empty()) {
    // A row outside `live` is not alive, so it neither lands nor dies: the live rows alone are
    // walked, in the same ascending order.
    sum_hits(e, cards, idle, law, hits, imm, tick, sums);
    for (const std::uint32_t i : live) {
      require(i < n, "a live row beyond the store");
      land_row(e, cards, i, sums[i], report);
    }
    return;
  }
  const std::int32_t* const hp = e.hp.data();
  for (const std::uint32_t i : live) {
    require(i < n, "a live row beyond the store");
    if (hp[i] <= 0 && e.alive[i]) report.dead.push_back(e.id_of(i));
  }
}

}  // namespace skirmosim::combat

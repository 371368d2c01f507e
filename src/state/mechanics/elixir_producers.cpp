// Units that produce elixir for their side while they stand, up to the elixir cap; the reload is
// held at the cap and what passes it is lost.

#include "state/mechanics/elixir_producers.hpp"

#include <algorithm>

#include "state/mechanics/live_units.hpp"

namespace skirmosim::state {

void mana_pass(BattleCore& s) {
  const Calib& c = s.calib();
  const std::int64_t cap = fixed::mul<std::int64_t>(c.max_mana, s.mana_unit);
  std::int64_t step = c.tick_ms;
  if (c.production_rate == ProductionRate::ScaledWithElixirRate) {
    const std::int64_t left = fixed::sub(fixed::mul<std::int64_t>(c.regular_time_s, 1000),
                                         fixed::mul<std::int64_t>(s.tick, c.tick_ms));
    const bool doubled =
        s.overtime || left <= fixed::mul<std::int64_t>(c.mana_speed_up_remaining_s, 1000);
    const std::int64_t rate = doubled ? s.mana_rate[1] : s.mana_rate[0];
    step = fixed::mul<std::int64_t>(c.tick_ms, rate) / std::max<std::int64_t>(s.mana_rate[0], 1);
  }
  std::vector<std::uint32_t>& makers = s.scratch.emitted;
  makers.clear();
  if (!any_live(s, trait::MANA_COLLECT)) return;
  for (std::uint32_t i : s.ents.live_indices()) {
    const auto& m = s.row(s.ents.card[i]).mana;
    if (m && m->collect) makers.push_back(i);
  }
  if (makers.empty()) return;
  std::stable_sort(makers.begin(), makers.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::pair(team_index(s.ents.team[a]), s.ents.team_seq[a]) <
           std::pair(team_index(s.ents.team[b]), s.ents.team_seq[b]);
  });
  for (const std::uint32_t i : makers) {
    if (s.ents.deploy_ms[i] > 0) continue;
    if (c.stun_pauses_production && s.ents.stun_ms[i] > 0) continue;
    const auto [amount, period] = *s.row(s.ents.card[i]).mana->collect;
    const std::int64_t t = fixed::sub<std::int64_t>(s.ents.mana_ms[i], step);
    if (t > 0) {
      s.ents.mana_ms[i] = fixed::narrow<std::int32_t>(t);
      continue;
    }
    std::int64_t& mana = s.player(s.ents.team[i]).mana;
    if (mana >= cap) {
      s.ents.mana_ms[i] = 0;
      continue;
    }
    // Summed wide: without a cap to bound it the unit may be near 2^62; the cap takes it back.
    mana = static_cast<std::int64_t>(
        std::min<fixed::i128>(fixed::i128{mana} + fixed::i128{amount} * s.mana_unit, cap));
    s.ents.mana_ms[i] = fixed::narrow<std::int32_t>(fixed::add<std::int64_t>(t, period));
  }
}

}  // namespace skirmosim::state

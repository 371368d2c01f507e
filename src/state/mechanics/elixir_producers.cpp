// Units that produce elixir for their side while they stand, up to the elixir cap; the reload is
// held at the cap and what passes it is lost.

#include <algorithm>

#include "state/battle_state.hpp"

namespace skirmosim::state {

void BattleState::mana_pass() {
  const Calib& c = calib();
  const std::int64_t cap = fixed::mul<std::int64_t>(c.max_mana, mana_unit);
  std::int64_t step = c.tick_ms;
  if (c.production_rate == ProductionRate::ScaledWithElixirRate) {
    const std::int64_t left = fixed::sub(fixed::mul<std::int64_t>(c.regular_time_s, 1000),
                                         fixed::mul<std::int64_t>(tick, c.tick_ms));
    const bool doubled =
        overtime || left <= fixed::mul<std::int64_t>(c.mana_speed_up_remaining_s, 1000);
    const std::int64_t rate = doubled ? mana_rate[1] : mana_rate[0];
    step = fixed::mul<std::int64_t>(c.tick_ms, rate) / std::max<std::int64_t>(mana_rate[0], 1);
  }
  std::vector<std::uint32_t>& makers = scratch.emitted;
  makers.clear();
  for (std::uint32_t i : ents.live_indices()) {
    const auto& m = row(ents.card[i]).mana;
    if (m && m->collect) makers.push_back(i);
  }
  if (makers.empty()) return;
  std::stable_sort(makers.begin(), makers.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::pair(team_index(ents.team[a]), ents.team_seq[a]) <
           std::pair(team_index(ents.team[b]), ents.team_seq[b]);
  });
  for (const std::uint32_t i : makers) {
    if (ents.deploy_ms[i] > 0) continue;
    if (c.stun_pauses_production && ents.stun_ms[i] > 0) continue;
    const auto [amount, period] = *row(ents.card[i]).mana->collect;
    const std::int64_t t = fixed::sub<std::int64_t>(ents.mana_ms[i], step);
    if (t > 0) {
      ents.mana_ms[i] = fixed::narrow<std::int32_t>(t);
      continue;
    }
    std::int64_t& mana = player(ents.team[i]).mana;
    if (mana >= cap) {
      ents.mana_ms[i] = 0;
      continue;
    }
    mana = std::min(fixed::add(mana, fixed::mul<std::int64_t>(amount, mana_unit)), cap);
    ents.mana_ms[i] = fixed::narrow<std::int32_t>(fixed::add<std::int64_t>(t, period));
  }
}

}  // namespace skirmosim::state

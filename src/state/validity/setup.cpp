#include "state/validity/setup.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "state/battle_state.hpp"
#include "state/setup_check.hpp"
#include "state/validity/bounds.hpp"
#include "state/validity/levels.hpp"
#include "state/validity/refusal.hpp"

namespace skirmosim::state::validity {

// Named, as the engine's sources are compiled together.
namespace setup_bounds {
namespace {

std::vector<std::uint16_t> sorted(std::vector<std::uint16_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

struct Triple {
  std::uint16_t card, form;
  std::uint8_t cycles;
  bool operator==(const Triple&) const = default;
};

std::vector<Triple> counters(const std::vector<EvoCounter>& evo) {
  std::vector<Triple> out;
  for (const EvoCounter& e : evo) out.push_back({e.card, e.form, e.cycles});
  return out;
}

// The cards a side holds in its hand and queue.
std::vector<std::uint16_t> held_cards(const PlayerState& p) {
  std::vector<std::uint16_t> held(p.queue.begin(), p.queue.end());
  for (std::uint16_t h : p.hand)
    if (h != card::NO_ROW) held.push_back(h);
  return held;
}

// The rows of a deck the construction resolved, in deck order.
std::vector<std::uint16_t> resolved_deck(const BattleConfig& c, std::size_t side) {
  std::vector<std::uint16_t> rows;
  for (const std::string& name : c.decks[side]) rows.push_back(*c.cards->index(name));
  return rows;
}

// One side's deck, forms and levels as a reset builds them, and what they derive. A setup the
// construction derived holds what the derivation gives, which is not asked again.
Status check_side(const BattleState& s, std::size_t side, SetupOrigin origin, LevelChecks& levels) {
  const BattleConfig& c = s.config;
  const PlayerState& saved = s.players[side];
  PlayerState built;
  SetupWhere where;
  const bool derived = origin == SetupOrigin::Derived;
  Result<std::vector<std::uint16_t>> rows = std::vector<std::uint16_t>();
  if (!derived) {
    rows = side_deck(c, side, built, levels.met(), &where);
  } else if (!c.deck_levels[side].empty()) {
    rows = resolved_deck(c, side);
  }
  if (!rows.ok()) {
    std::string member;
    switch (where.member) {
      case SetupMember::Decks:
        member = "decks";
        break;
      case SetupMember::Forms:
        member = "forms";
        break;
      case SetupMember::Levels:
        member = c.deck_levels[side].empty() ? "card_level" : "deck_levels";
        break;
    }
    const bool per_entry = where.entry && member != "card_level";
    const Name of_side = at(member, side);
    return refuse_as(per_entry ? of_side[*where.entry] : of_side, rows.error());
  }
  // The level of the cards a deck level does not cover; without deck levels the deck's own check
  // asked it of every card, and refused as this would.
  if (!c.deck_levels[side].empty())
    for (std::uint16_t r : rows.value())
      if (auto ok = levels.card(r, c.card_level[side]); !ok.ok())
        return refuse_as(at("card_level", side), ok.error());
  if (derived) {
    levels.created_towers_at(c.tower_level[side]);
    return {};
  }
  if (auto ok = levels.tower(c.tower_level[side]); !ok.ok())
    return refuse_as(at("tower_level", side), ok.error());
  const Name player = at("players", side);
  if (saved.heroes != built.heroes)
    return refuse(player.dot("heroes"), "are not the heroes its deck and forms mark");
  if (saved.champions != built.champions)
    return refuse(player.dot("champions"), "are not the champions of its deck");
  if (counters(saved.evo) != counters(built.evo))
    return refuse(player.dot("evo"),
                  "does not hold the evolution counters its deck and forms give");
  if (sorted(held_cards(saved)) != sorted(rows.value()))
    return refuse(player.dot("hand"), "and queue do not hold the cards of its deck");
  return {};
}

// Elixir between what the writes leave and the most a side can hold, and a refill timer a tick
// can count down.
Status check_elixir(const BattleState& s, std::size_t side) {
  const Calib& c = s.config.calib;
  const PlayerState& p = s.players[side];
  const Name player = at("players", side);
  // A side starts at start_mana and regeneration, refunds and producers stop at the cap.
  const fixed::i128 most = fixed::i128{std::max(c.max_mana, c.start_mana)} * s.mana_unit;
  // Below none only from a negative start; a negative cap drains a little every tick without
  // floor, from below none at the start or the cap, so no more than a tick's drain each tick
  // the clock has counted.
  fixed::i128 least = std::min<fixed::i128>(0, fixed::i128{c.start_mana} * s.mana_unit);
  if (c.max_mana < 0) {
    // The overtime rate divides this by its period, so no tick drains more.
    const fixed::i128 full = fixed::i128{c.tick_ms} * c.max_mana * s.mana_unit;
    const fixed::i128 drain = std::min<fixed::i128>({full, s.mana_rate[0], s.mana_rate[1]});
    least = std::min<fixed::i128>(least, fixed::i128{c.max_mana} * s.mana_unit) +
            drain * fixed::i128{s.tick};
  }
  if (p.mana < least || p.mana > most)
    return refuse(player.dot("mana"), str(p.mana) + " is not between " +
                                          str(static_cast<std::int64_t>(least)) + " and " +
                                          str(static_cast<std::int64_t>(most)) + " elixir units");
  // A draw sets the period of the clock's regime, a play that period and one tick more, and the
  // countdown stops at none: a negative period leaves the timer below none.
  std::int64_t shortest = 0, longest = 0;
  for (const std::int32_t ms : c.hand_refill_ms) {
    shortest = std::min<std::int64_t>(shortest, ms);
    longest = std::max<std::int64_t>(longest, std::int64_t{ms} + c.tick_ms);
  }
  if (p.refill_ms < shortest || p.refill_ms > longest)
    return refuse(player.dot("refill_ms"), str(p.refill_ms) + " is not between " + str(shortest) +
                                               " and " + str(longest) + " ms");
  return {};
}

// The costs a play or a press can hold against its side: a card's elixir, a Mirror's two cards'
// together, an ability's press.
std::pair<std::int64_t, std::int64_t> cost_range(const card::CardDb& db) {
  std::int64_t lo = 0, hi = 0;
  for (const card::CardDef& r : db.rows) {
    lo = std::min({lo, std::int64_t{r.elixir}, 2 * std::int64_t{r.elixir}});
    hi = std::max({hi, std::int64_t{r.elixir}, 2 * std::int64_t{r.elixir}});
    if (r.ability) {
      lo = std::min<std::int64_t>(lo, r.ability->cost);
      hi = std::max<std::int64_t>(hi, r.ability->cost);
    }
  }
  return {lo, hi};
}

// The commands waiting under a delay, as the deploy check reads them.
Status check_commands(const BattleState& s) {
  if (s.commands.empty()) return {};
  const auto [lo, hi] = cost_range(s.cards());
  std::int64_t held[2] = {0, 0};
  for (std::size_t k = 0; k < s.commands.size(); ++k) {
    const PendingCommand& cmd = s.commands[k];
    const Name name = at("commands", k);
    if (const auto* d = cmd.kind.as_deploy(); d && d->card >= s.cards().rows.size())
      return refuse(name.dot("kind"), str(d->card) + " is not a catalogue row");
    // A press names one of a side's ability buttons.
    if (const auto* a = cmd.kind.as_ability(); a && a->button >= ABILITY_BUTTONS)
      return refuse(name.dot("kind.Ability.button"),
                    std::to_string(a->button) + " is not one of the " +
                        str(static_cast<std::int64_t>(ABILITY_BUTTONS)) + " ability buttons");
    // The deploy check sums a side's waiting costs and the next play's in 32 bits.
    std::int64_t& sum = held[team_index(cmd.team)];
    sum += cmd.cost;
    if (sum + hi > I32_MAX || sum + lo < I32_MIN)
      return refuse(name.dot("cost"), str(cmd.cost) + " brings its side's waiting costs to " +
                                          str(sum) +
                                          ", past what a play's cost can be added to in 32 bits");
  }
  return {};
}

// The king's wake-up starts at none on a hit and gains one tick's length a tick in 32 bits.
Status check_king_wake(const BattleState& s) {
  const std::int32_t t = s.config.calib.tick_ms;
  for (std::size_t side = 0; side < 2; ++side) {
    const auto& w = s.king_wake_ms[side];
    if (!w) continue;
    const Name name = at("king_wake_ms", side);
    if (*w > I32_MAX - t)
      return refuse(name, str(*w) + " leaves no room for the next tick's " + str(t) + " ms");
    // No more ticks have run than the clock shows: a clock set back is refused here.
    const std::int64_t most = std::int64_t{s.tick} * t;
    if (*w > most)
      return refuse(
          name, str(*w) + " is more than the " + str(most) + " ms of " + str(s.tick) + " ticks");
  }
  return {};
}

}  // namespace
}  // namespace setup_bounds

using namespace setup_bounds;

Status tower_level_ok(const BattleCore& s, std::int32_t level) {
  // The rows' own levels first: they bound the level, so the compound ladder is never climbed far
  // for a level no tower has.
  for (const char* name : {"KingTower", "PrincessTower"})
    if (const auto r = s.cards().index(name))
      if (auto m = s.cards().level_multiplier(*r, level); !m.ok()) return std::move(m).take_error();
  return check_tower_level(s.config.calib, s.cards(), level);
}

Status check_setup(const BattleState& s, SetupOrigin origin, LevelChecks& levels) {
  const ElixirArithmetic e = elixir_arithmetic(s.config.calib);
  if (s.mana_unit != e.unit)
    return refuse("mana_unit", str(s.mana_unit) + " is not the elixir unit of its calibration (" +
                                   str(e.unit) + ")");
  if (s.mana_rate != e.rate) {
    const auto pair = [](const std::array<std::int64_t, 2>& r) {
      std::string out = "[";
      return out.append(str(r[0])).append(", ").append(str(r[1])).append("]");
    };
    return refuse("mana_rate", pair(s.mana_rate) + " is not the elixir rate of its calibration (" +
                                   pair(e.rate) + ")");
  }
  for (std::size_t side = 0; side < 2; ++side) {
    SK_TRY(check_side(s, side, origin, levels));
    SK_TRY(check_elixir(s, side));
  }
  SK_TRY(check_commands(s));
  return check_king_wake(s);
}

}  // namespace skirmosim::state::validity

/*
 * Builds the frame as one JSON text by appending to a single Writer in a fixed order: clock, both
 * players, entities, spells, projectiles, then overrides. Each part after the clock brings its own
 * leading comma, so a part can't be moved to the front without changing its first literal. The
 * battle is only read. The player part can fail, when a fallen tower's maximum can't be worked
 * out, and frame_json then returns that error and drops the text written so far.
 */
#include "state/frame.hpp"

#include "state/frame_entities.hpp"
#include "state/frame_rows.hpp"
#include "state/view.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;

std::int32_t elixir_rate(const BattleState& s) {
  switch (s.clock_regime()) {
    case BattleState::Regime::Single:
      return 1;
    case BattleState::Regime::Double:
      return 2;
    case BattleState::Regime::Triple:
      return 3;
  }
  return 1;
}

namespace frames {

namespace {

// What the parts of one player's object read.
struct PlayerFrame {
  // Holds references, so it must not outlive the battle and the inputs it was made from.
  const BattleState& s;
  const FrameInputs& in;
  std::size_t side = 0;
  Team team = Team::Blue;
  const PlayerState& pl;

  // The qualified call is needed: this member hides the free id_of, and the plain name would not
  // compile.
  std::int64_t id_of(std::uint16_t row) const { return frames::id_of(in, row); }
  // Goes from name to catalogue row to id; a name the catalogue lacks reads -1.
  std::int64_t id_by_name(std::string_view name) const {
    const auto r = in.cards->index(name);
    return r ? id_of(*r) : -1;
  }
};

// Starts without a comma because it directly follows the frame's opening brace. Seconds are
// widened to 64 bits before the conversion to ticks: 180 s at 50 ms is 180000 / 50 = 3600.
void write_clock(Writer& w, const BattleState& s) {
  const Calib& c = s.config.calib;
  const std::int32_t tms = c.tick_ms;
  w.lit("\"tick\":");
  w.num(s.tick);
  w.lit(",\"tick_ms\":");
  w.num(tms);
  w.lit(",\"regular_ticks\":");
  w.num(ceil_ticks(mul<std::int64_t>(c.regular_time_s, 1000), tms));
  w.lit(",\"overtime_ticks\":");
  w.num(ceil_ticks(mul<std::int64_t>(c.overtime_s, 1000), tms));
  w.lit(",\"elixir_rate\":");
  w.num(elixir_rate(s));
  w.lit(",\"overtime\":");
  w.flag(s.overtime);
  w.lit(",\"game_over\":");
  w.flag(s.outcome.has_value());
  w.lit(",\"winner\":");
  w.num(winner_code(s.outcome));
}

// The hand by catalogue id (-1 for an emptied slot), its costs, and the Mirror's target.
void write_hand(Writer& w, const PlayerFrame& p) {
  // The output has HAND_SIZE entries even when the player's hand is shorter, so a position in the
  // array is a hand slot.
  std::array<std::int64_t, HAND_SIZE> hand{};
  for (std::size_t i = 0; i < HAND_SIZE; ++i) {
    hand[i] = -1;
    if (i < p.pl.hand.size() && p.pl.hand[i] != NO_ROW) {
      require(p.pl.hand[i] < p.in.card_ids.size(), "a hand row within the catalogue");
      hand[i] = p.in.card_ids[p.pl.hand[i]];
    }
  }
  w.lit(",\"hand\":");
  w.nums(hand);
  w.lit(",\"hand_costs\":");
  w.nums(p.s.hand_costs(p.team));
  w.lit(",\"mirror_target\":");
  w.num(p.pl.last_played ? p.id_of(*p.pl.last_played) : -1);
}

void write_deck(Writer& w, const PlayerFrame& p) {
  const auto& deck = p.s.config.decks[p.side];
  const auto& forms = p.s.config.forms[p.side];
  w.lit(",\"deck\":");
  w.array(deck, [&](const std::string& name) { w.num(p.id_by_name(name)); });
  w.lit(",\"forms\":[");
  // Forms run parallel to the deck; a card past the end of the forms list is written as 0.
  for (std::size_t i = 0; i < deck.size(); ++i) {
    if (i) w.ch(',');
    w.num(i < forms.size() ? forms[i] : 0);
  }
  w.ch(']');
}

// Commands waiting under the delay: [0, card id, x, y, ticks left, cost] for a deploy,
// [1, HAND_SIZE + button, 0, 0, ticks left, cost] for a press.
void write_pending(Writer& w, const PlayerFrame& p) {
  const auto pending = p.s.pending_commands(p.team);
  std::int64_t pending_cost = 0;
  for (const auto& cmd : pending) pending_cost = add<std::int64_t>(pending_cost, cmd.cost);
  w.lit(",\"pending_cost\":");
  w.num(pending_cost);
  w.lit(",\"pending\":");
  w.array(pending, [&](const PendingCommand& cmd) {
    // Compared before subtracting, so an overdue command reads 0: due 105 at tick 100 gives 5, due
    // 98 gives 0.
    const std::int64_t left = cmd.due > p.s.tick ? cmd.due - p.s.tick : 0;
    if (const auto* d = cmd.kind.as_deploy()) {
      w.nums(std::array<std::int64_t, 6>{0, p.id_of(d->card), d->pos.x, d->pos.y, left, cmd.cost});
    } else {
      // Buttons are numbered after the hand slots, so a press can't be mistaken for a hand
      // position. A command that isn't a deploy must be an ability, as the pointer is used
      // unchecked.
      const auto slot = static_cast<std::int64_t>(HAND_SIZE + cmd.kind.as_ability()->button);
      w.nums(std::array<std::int64_t, 6>{1, slot, 0, 0, left, cmd.cost});
    }
  });
}

void write_evo_and_abilities(Writer& w, const PlayerFrame& p) {
  w.lit(",\"evo\":");
  // Each counter is [card id, plays, ready, cycles], with ready 1 once plays reaches cycles: 2
  // plays of 2 is ready, 1 of 2 is not.
  w.array(p.pl.evo, [&](const EvoCounter& e) {
    w.nums(std::array<std::int64_t, 4>{p.id_of(e.card), e.plays, e.plays >= e.cycles ? 1 : 0,
                                       e.cycles});
  });
  w.lit(",\"abilities\":");
  w.array(p.s.ability_buttons(p.team), [&](const AbilityButton& b) {
    w.nums(
        std::array<std::int64_t, 5>{b.ready, b.spent, b.cost, p.id_of(b.card), b.cooldown_ticks});
  });
}

// What a fallen tower had standing: the battle's own rows and the ladder it was built on.
Result<std::int64_t> fallen_max_hp(const BattleState& s, std::size_t side, std::size_t k) {
  // Index 0 is the king tower, the other two are princess towers. The multiplier is a percentage
  // and the division drops the fraction: 2405 hitpoints at 110 give 264550 / 100 = 2645.
  const card::CardDb& rows = s.cards();
  const auto row = rows.index(k == 0 ? "KingTower" : "PrincessTower");
  require(row.has_value(), "towers exist");
  const auto mult =
      tower_hp_multiplier(s.config.calib, rows, *row, k == 0, s.config.tower_level[side]);
  if (!mult.ok()) return err(mult.error());
  return mul<std::int64_t>(rows.row(*row).hitpoints, mult.value()) / 100;
}

// Tower hitpoints by host slot: a fallen tower reads 0 of its standing maximum.
Status write_towers(Writer& w, const PlayerFrame& p) {
  // The loop runs in the battle's tower order, but values are stored at the host's slot from
  // slot_of_k. That mapping must give each k of a side its own slot, or one tower overwrites
  // another.
  const BattleState& s = p.s;
  std::array<std::int64_t, 3> hp{}, max_hp{};
  for (std::size_t k = 0; k < 3; ++k) {
    const auto& id = s.towers[p.side][k];
    std::int64_t h = 0, m = 0;
    // Only a standing tower's id may be used to index the entity columns; otherwise the maximum is
    // recomputed from the card rows.
    if (s.standing(id)) {
      h = std::max(s.ents.hp[id->index], 0);
      m = s.ents.max_hp[id->index];
    } else {
      auto fallen = fallen_max_hp(s, p.side, k);
      if (!fallen.ok()) return std::move(fallen).take_error();
      m = fallen.value();
    }
    const std::uint8_t slot = p.in.slot_of_k[p.side][k];
    // Checked before the slot indexes the two three-element arrays.
    require(slot < 3, "a host tower slot 0 to 2");
    hp[slot] = h;
    max_hp[slot] = m;
  }
  w.lit(",\"tower_hp\":");
  w.nums(hp);
  w.lit(",\"tower_max_hp\":");
  w.nums(max_hp);
  return {};
}

// An error from the towers leaves the object unclosed in w, so the caller must give up the whole
// text. For elixir_milli, 15 units of mana at 2 per elixir read 15 * 1000 / 2 = 7500.
Status write_player(Writer& w, const PlayerFrame& p) {
  w.lit("{\"team\":");
  w.num(static_cast<std::int64_t>(p.side));
  w.lit(",\"elixir_milli\":");
  // Taken wide: a side holds up to its start or cap times the unit, which a thousand may take
  // past 64 bits, though the thousandths of elixir never pass them.
  w.num(fixed::narrow<std::int64_t>(fixed::i128{p.pl.mana} * 1000 / p.s.mana_unit));
  write_hand(w, p);
  write_deck(w, p);
  write_pending(w, p);
  write_evo_and_abilities(w, p);
  w.lit(",\"next_card\":");
  // The queue's front is a catalogue row, turned into its name and looked up again for the id; an
  // empty queue reads -1.
  w.num(p.pl.queue.empty() ? -1 : p.id_by_name(p.in.cards->row(p.pl.queue.front()).name));
  w.lit(",\"crowns\":");
  w.num(p.s.crowns[p.side]);
  if (auto t = write_towers(w, p); !t.ok()) return t;
  w.lit(",\"king_active\":");
  w.flag(p.s.king_active[p.side]);
  w.ch('}');
  return {};
}

// With no overrides the key is left out altogether. Values are already JSON and go in raw, as
// quoting them would turn numbers into strings; names are written as strings.
void write_overrides(Writer& w, const FrameInputs& in) {
  if (in.overrides.empty()) return;
  w.lit(",\"calibration_overrides\":{");
  bool first = true;
  for (const auto& [name, value] : in.overrides) {
    w.sep(first);
    w.str(name);
    w.ch(':');
    w.raw(value);
  }
  w.ch('}');
}

}  // namespace
}  // namespace frames

Result<std::string> frame_json(const BattleState& s, const FrameInputs& in) {
  require(in.cards != nullptr, "the frame needs the object's catalogue");
  // Both are divisors in the clock and the elixir figure, so they are checked before anything is
  // written.
  require(s.config.calib.tick_ms != 0 && s.mana_unit != 0, "a tick length and an elixir unit");
  frames::Writer w;
  w.ch('{');
  frames::write_clock(w, s);
  w.lit(",\"players\":[");
  for (std::size_t side = 0; side < 2; ++side) {
    if (side) w.ch(',');
    const Team team = team_of_index(side);
    const frames::PlayerFrame p{s, in, side, team, s.players[side]};
    if (auto ok = frames::write_player(w, p); !ok.ok()) return std::move(ok).take_error();
  }
  w.lit("],\"entities\":");
  frames::write_entities(w, s, in);
  w.lit(",\"spells\":");
  frames::write_spells(w, s, in);
  w.lit(",\"projectiles\":");
  frames::write_projectiles(w, s, in);
  frames::write_overrides(w, in);
  w.ch('}');
  return w.take();
}

}  // namespace skirmosim::state

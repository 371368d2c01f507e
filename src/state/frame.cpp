#include "state/frame.hpp"

#include <bit>

#include "json/writer.hpp"
#include "state/view.hpp"

namespace skirmosim::state {

using fixed::add;
using fixed::mul;
using fixed::sub;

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

namespace {

struct Writer {
  json::Out o;
  void sep(bool& first) {
    if (!first) o.ch(',');
    first = false;
  }
  void key(std::string_view k) {
    o.ch('"');
    o.raw(k);
    o.raw("\":");
  }
  void num(std::int64_t v) { o.i64(v); }
  void flag(bool b) { o.boolean(b); }
};

std::int64_t ceil_ticks(std::int64_t ms, std::int32_t tick_ms) {
  return (ms + tick_ms - 1) / tick_ms;
}

}  // namespace

Result<std::string> frame_json(const BattleState& s, const FrameInputs& in) {
  require(in.cards != nullptr, "the frame needs the object's catalogue");
  const card::CardDb& db = *in.cards;
  const Calib& c = s.config.calib;
  const std::int32_t tms = c.tick_ms;
  require(tms != 0 && s.mana_unit != 0, "a tick length and an elixir unit");
  const auto id_of = [&](std::uint16_t row) -> std::int64_t {
    return row < in.card_ids.size() ? in.card_ids[row] : -1;
  };
  const auto id_by_name = [&](const std::string& name) -> std::int64_t {
    const auto r = db.index(name);
    return r ? id_of(*r) : -1;
  };
  Writer w;
  w.o.buf.reserve(4096);
  auto& o = w.o;
  o.ch('{');
  w.key("tick");
  w.num(s.tick);
  o.ch(',');
  w.key("tick_ms");
  w.num(tms);
  o.ch(',');
  w.key("regular_ticks");
  w.num(ceil_ticks(mul<std::int64_t>(c.regular_time_s, 1000), tms));
  o.ch(',');
  w.key("overtime_ticks");
  w.num(ceil_ticks(mul<std::int64_t>(c.overtime_s, 1000), tms));
  o.ch(',');
  w.key("elixir_rate");
  w.num(elixir_rate(s));
  o.ch(',');
  w.key("overtime");
  w.flag(s.overtime);
  o.ch(',');
  w.key("game_over");
  w.flag(s.outcome.has_value());
  o.ch(',');
  w.key("winner");
  w.num(winner_code(s.outcome));
  o.raw(",\"players\":[");
  for (std::size_t p = 0; p < 2; ++p) {
    if (p) o.ch(',');
    const Team team = team_of_index(p);
    const PlayerState& pl = s.players[p];
    o.ch('{');
    w.key("team");
    w.num(static_cast<std::int64_t>(p));
    o.ch(',');
    w.key("elixir_milli");
    w.num(mul<std::int64_t>(pl.mana, 1000) / s.mana_unit);
    o.raw(",\"hand\":[");
    for (std::size_t i = 0; i < 4; ++i) {
      if (i) o.ch(',');
      if (i < pl.hand.size() && pl.hand[i] != NO_CARD) {
        require(pl.hand[i] < in.card_ids.size(), "a hand row within the catalogue");
        w.num(in.card_ids[pl.hand[i]]);
      } else {
        w.num(-1);
      }
    }
    o.raw("],\"hand_costs\":[");
    const auto costs = s.hand_costs(team);
    for (std::size_t i = 0; i < 4; ++i) {
      if (i) o.ch(',');
      w.num(costs[i]);
    }
    o.raw("],\"mirror_target\":");
    w.num(pl.last_played ? id_of(*pl.last_played) : -1);
    o.raw(",\"deck\":[");
    const auto& deck = s.config.decks[p];
    for (std::size_t i = 0; i < deck.size(); ++i) {
      if (i) o.ch(',');
      w.num(id_by_name(deck[i]));
    }
    o.raw("],\"forms\":[");
    for (std::size_t i = 0; i < deck.size(); ++i) {
      if (i) o.ch(',');
      w.num(i < s.config.forms[p].size() ? s.config.forms[p][i] : 0);
    }
    o.ch(']');
    const auto pending = s.pending_commands(team);
    std::int64_t pending_cost = 0;
    for (const auto& cmd : pending) pending_cost = add<std::int64_t>(pending_cost, cmd.cost);
    o.raw(",\"pending_cost\":");
    w.num(pending_cost);
    o.raw(",\"pending\":[");
    bool first = true;
    for (const auto& cmd : pending) {
      w.sep(first);
      o.ch('[');
      if (const auto* d = cmd.kind.as_deploy()) {
        o.raw("0,");
        w.num(id_of(d->card));
        o.ch(',');
        w.num(d->pos.x);
        o.ch(',');
        w.num(d->pos.y);
      } else {
        o.raw("1,");
        w.num(static_cast<std::int64_t>(cmd.kind.as_ability()->button) + 4);
        o.raw(",0,0");
      }
      o.ch(',');
      w.num(cmd.due > s.tick ? cmd.due - s.tick : 0);
      o.ch(',');
      w.num(cmd.cost);
      o.ch(']');
    }
    o.raw("],\"evo\":[");
    first = true;
    for (const EvoCounter& e : pl.evo) {
      w.sep(first);
      o.ch('[');
      w.num(id_of(e.card));
      o.ch(',');
      w.num(e.plays);
      o.ch(',');
      w.num(e.plays >= e.cycles ? 1 : 0);
      o.ch(',');
      w.num(e.cycles);
      o.ch(']');
    }
    o.raw("],\"abilities\":[");
    first = true;
    for (const AbilityButton& b : ability_buttons(s, team)) {
      w.sep(first);
      o.ch('[');
      w.num(b.ready);
      o.ch(',');
      w.num(b.spent);
      o.ch(',');
      w.num(b.cost);
      o.ch(',');
      w.num(id_of(b.card));
      o.ch(',');
      w.num(b.recharge_ticks);
      o.ch(']');
    }
    o.raw("],\"next_card\":");
    w.num(pl.queue.empty() ? -1 : id_by_name(db.row(pl.queue.front()).name));
    o.raw(",\"crowns\":");
    w.num(s.crowns[p]);
    std::array<std::int64_t, 3> hp{}, max_hp{};
    for (std::size_t k = 0; k < 3; ++k) {
      const auto& id = s.towers[p][k];
      std::int64_t h = 0, m = 0;
      if (s.standing(id)) {
        h = std::max(s.ents.hp[id->index], 0);
        m = s.ents.max_hp[id->index];
      } else {
        // What the tower had standing: the battle's own rows and the ladder it was built on.
        const card::CardDb& rows = s.cards();
        const auto row = rows.index(k == 0 ? "KingTower" : "PrincessTower");
        require(row.has_value(), "towers exist");
        const auto mult = tower_hp_multiplier(c, rows, *row, k == 0, s.config.tower_level[p]);
        if (!mult.ok()) return err(mult.error());
        m = mul<std::int64_t>(rows.row(*row).hitpoints, mult.value()) / 100;
      }
      const std::uint8_t slot = in.slot_of_k[p][k];
      require(slot < 3, "a host tower slot 0 to 2");
      hp[slot] = h;
      max_hp[slot] = m;
    }
    o.raw(",\"tower_hp\":[");
    for (std::size_t k = 0; k < 3; ++k) {
      if (k) o.ch(',');
      w.num(hp[k]);
    }
    o.raw("],\"tower_max_hp\":[");
    for (std::size_t k = 0; k < 3; ++k) {
      if (k) o.ch(',');
      w.num(max_hp[k]);
    }
    o.raw("],\"king_active\":");
    w.flag(s.king_active[p]);
    o.ch('}');
  }
  o.raw("],\"entities\":[");
  bool first = true;
  for (std::uint32_t i : s.ents.live_indices()) {
    w.sep(first);
    const EntityView v = view(s, i);
    std::optional<std::size_t> tower_k;
    for (std::size_t k = 0; k < 3; ++k)
      if (s.towers[team_index(v.team)][k] == EntityId{i, v.generation}) tower_k = k;
    o.ch('[');
    w.num(v.uid());
    o.ch(',');
    w.num(static_cast<std::int64_t>(team_index(v.team)));
    o.ch(',');
    w.num(static_cast<std::int64_t>(v.kind));
    o.ch(',');
    if (tower_k) {
      w.num(-1);
    } else {
      std::int64_t id = id_of(v.display_card);
      if (id < 0) {
        require(v.card < in.card_ids.size(), "an entity row within the catalogue");
        id = in.card_ids[v.card];
      }
      w.num(id);
    }
    o.ch(',');
    w.num(tower_k ? in.slot_of_k[team_index(v.team)][*tower_k] : -1);
    o.ch(',');
    w.num(v.pos.x);
    o.ch(',');
    w.num(v.pos.y);
    o.ch(',');
    w.num(v.hp);
    o.ch(',');
    w.num(v.max_hp);
    o.ch(',');
    w.num(v.radius);
    o.ch(',');
    w.flag(v.flying);
    o.ch(',');
    w.num(ceil_ticks(v.deploy_ms, tms));
    o.ch(',');
    w.num(ceil_ticks(v.stun_ms, tms));
    o.ch(',');
    w.num(v.push_active ? v.push_speed / 25 + 1 : ceil_ticks(v.knock_ms, tms));
    o.ch(',');
    if (v.kind == EntityKind::Troop) {
      o.null();
    } else {
      const std::int32_t half = mul(footprint_tiles(v.radius), 9000);
      o.ch('[');
      w.num(sub(v.pos.x, half));
      o.ch(',');
      w.num(sub(v.pos.y, half));
      o.ch(',');
      w.num(add(v.pos.x, half));
      o.ch(',');
      w.num(add(v.pos.y, half));
      o.ch(']');
    }
    o.ch(',');
    w.num(protocol_uid(s, v.target));
    o.ch(',');
    w.num(static_cast<std::int64_t>(v.attack_phase));
    o.ch(',');
    o.ch('[');
    w.num(v.facing.x);
    o.ch(',');
    w.num(v.facing.y);
    o.raw("],");
    w.num(v.shield);
    o.raw(",[");
    bool bfirst = true;
    for (const BuffSlot& b : v.buffs) {
      if (b.id == 0) continue;
      w.sep(bfirst);
      o.ch('[');
      const std::size_t r = b.id - 1u;
      o.str(r < db.buff_names.size() ? std::string_view(db.buff_names[r]) : std::string_view());
      o.ch(',');
      w.num(b.ms);
      o.ch(']');
    }
    o.raw("],");
    w.num(v.status_flags);
    o.ch(',');
    w.num(v.level);
    o.ch(',');
    w.num(protocol_uid(s, v.mount));
    o.ch(',');
    w.num(v.charge);
    o.ch(',');
    w.num(v.tunnel_dest ? v.tunnel_dest->x : -1);
    o.ch(',');
    w.num(v.tunnel_dest ? v.tunnel_dest->y : -1);
    o.ch(',');
    w.num(v.ability_ticks);
    o.ch(',');
    w.num(v.card < in.unit_type_of_row.size() ? in.unit_type_of_row[v.card] : -1);
    o.ch(']');
  }
  o.raw("],\"spells\":[");
  first = true;
  for (const Spell& sp : s.spells) {
    w.sep(first);
    std::int64_t motion = 0, x = 0, y = 0, ax = 0, ay = 0, d = 0, trav = 0, len = 0, hits = 0,
                 flown = 0;
    const auto at = [&](Vec2 p) {
      x = p.x;
      y = p.y;
      ax = p.x;
      ay = p.y;
    };
    std::visit(
        [&](const auto& m) {
          using M = std::decay_t<decltype(m)>;
          at(m.pos);
          if constexpr (std::is_same_v<M, motion::Flight>) {
            motion = 0;
            ax = m.aim.x;
            ay = m.aim.y;
            d = m.delay_ms;
            flown = sp.flown;
          } else if constexpr (std::is_same_v<M, motion::Airborne>) {
            motion = 1;
            ax = m.aim.x;
            ay = m.aim.y;
          } else if constexpr (std::is_same_v<M, motion::Rolling>) {
            motion = 2;
            const std::int32_t dir = sp.team == Team::Blue ? 1 : -1;
            ay = add(m.pos.y, mul(dir, sub(m.len, m.travelled)));
            trav = m.travelled;
            len = m.len;
            hits = static_cast<std::int64_t>(m.hit.size());
          } else if constexpr (std::is_same_v<M, motion::CaptureRoll>) {
            motion = 2;
            trav = m.travelled;
            hits = static_cast<std::int64_t>(m.captives.size());
          } else if constexpr (std::is_same_v<M, motion::Area>) {
            motion = 3;
          } else if constexpr (std::is_same_v<M, motion::Pulsing> ||
                               std::is_same_v<M, motion::Attached>) {
            motion = 4;
            d = m.life_ms;
          } else if constexpr (std::is_same_v<M, motion::Fuse>) {
            motion = 5;
            d = m.ms;
          } else if constexpr (std::is_same_v<M, motion::Strikes>) {
            motion = 6;
            d = m.next_ms;
            trav = m.k;
            hits = static_cast<std::int64_t>(m.struck.size());
          } else {
            motion = 7;
            trav = std::popcount(m.fired);
          }
        },
        sp.motion);
    const std::int64_t vals[12] = {
        static_cast<std::int64_t>(team_index(sp.team)), id_of(sp.card), motion, x,    y,    ax, ay,
        ceil_ticks(std::max<std::int64_t>(d, 0), tms),  trav,           len,    hits, flown};
    o.ch('[');
    for (std::size_t k = 0; k < 12; ++k) {
      if (k) o.ch(',');
      w.num(vals[k]);
    }
    o.ch(']');
  }
  o.raw("],\"projectiles\":[");
  first = true;
  for (const Projectile& q : s.projectiles) {
    w.sep(first);
    std::int64_t firer = -2;
    if (q.firer_card) {
      require(*q.firer_card < db.rows.size(), "a firer row within the catalogue");
      const std::string& n = db.row(*q.firer_card).name;
      if (n == "KingTower" || n == "PrincessTower") {
        firer = -1;
      } else {
        firer = id_of(*q.firer_card);
        if (firer < 0) firer = -2;
      }
    }
    const std::int64_t vals[8] = {static_cast<std::int64_t>(team_index(q.team)),
                                  q.pos.x,
                                  q.pos.y,
                                  q.aim.x,
                                  q.aim.y,
                                  protocol_uid(s, q.target),
                                  q.splash,
                                  firer};
    o.ch('[');
    for (std::size_t k = 0; k < 8; ++k) {
      if (k) o.ch(',');
      w.num(vals[k]);
    }
    o.ch(']');
  }
  o.ch(']');
  if (!in.overrides.empty()) {
    o.raw(",\"calibration_overrides\":{");
    bool ofirst = true;
    for (const auto& [name, value] : in.overrides) {
      w.sep(ofirst);
      o.str(name);
      o.ch(':');
      o.raw(value);
    }
    o.ch('}');
  }
  o.ch('}');
  return std::move(o.buf);
}

}  // namespace skirmosim::state

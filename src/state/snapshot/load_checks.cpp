#include "state/snapshot/load_checks.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/status.hpp"
#include "spell/definitions.hpp"
#include "state/mechanics/hero_shapes.hpp"
#include "state/setup_check.hpp"

namespace skirmosim::state::snapshot {

namespace {

Status inconsistent() { return err(std::string(INCONSISTENT)); }

template <class C, class T>
void fit(C& column, std::size_t n, const T& fill) {
  column.resize(n, fill);
}

struct Refs {
  const Snapshot& d;
  const card::CardDb& cards;
  std::size_t n;

  bool in_range(std::uint16_t c) const { return c < cards.rows.size(); }
  bool below_n(const EntityId& id) const { return id.index < n; }
  bool live(const EntityId& id) const {
    return id.index < n && d.ents.alive[id.index] && d.ents.generation[id.index] == id.generation;
  }
  const card::CardDef& row(std::uint16_t c) const { return cards.rows[c]; }
  // A card whose spell stands for another card chosen at play time.
  bool stand_in(std::uint16_t c) const {
    const auto& s = row(c).spell;
    return s &&
           (s->shape.is<card::SpellShape::Mirror>() || s->shape.is<card::SpellShape::Variant>());
  }
  bool enchanter(std::uint16_t c) const { return in_range(c) && row(c).enchant.has_value(); }

  bool spell_resolves(const Spell& s) const {
    if (const auto* a = std::get_if<motion::Attached>(&s.motion))
      return below_n(a->parent) && spell::attached_def(cards, s.card, a->part) != nullptr;
    if (!in_range(s.card)) return false;
    const card::SpellShape* top = spell::shape_of(row(s.card));
    return top && spell::nested_shape(*top, s.depth) != nullptr;
  }

  bool hero_fits(const HeroUnit& h) const {
    if (!below_n(h.id)) return false;
    if (!live(h.id)) return true;
    const std::uint16_t c = d.ents.card[h.id.index];
    if (!in_range(c)) return false;
    if (row(c).ability) return true;
    // The rows a hero is rebound to by its own ability carry none.
    return std::any_of(cards.rows.begin(), cards.rows.end(), [&](const card::CardDef& r) {
      return r.ability && hero_shape(r.ability->effect, c);
    });
  }

  bool hero_base(std::uint16_t c) const {
    for (const auto& [base, hero] : cards.hero_form_links)
      if (base == c) return true;
    return false;
  }

  bool counter_fits(const EvoCounter& e) const {
    for (const auto& [base, kind, form] : cards.evolution_links)
      if (base == e.card && kind == 1) return form == e.form;
    return false;
  }

  bool scheduled_fits(const Scheduled& s) const {
    if (const auto* t = std::get_if<action::Transform>(&s.action)) {
      if (!below_n(t->entity) || !in_range(t->into)) return false;
      if (!live(t->entity)) return true;
      const std::uint16_t c = d.ents.card[t->entity.index];
      return in_range(c) && row(c).transform_at_hp && row(c).transform_at_hp->unit == t->into;
    }
    if (const auto* h = std::get_if<action::Damage>(&s.action)) return below_n(h->target);
    if (const auto* b = std::get_if<action::Buff>(&s.action))
      return below_n(b->target) && b->buff < cards.buffs.size();
    return below_n(std::get<action::Ability>(s.action).hero);
  }
};

}  // namespace

Status fit_optional_columns(Entities& e) {
  const std::size_t n = e.len();
  if (n > MAX_SLOTS) return inconsistent();
  for (auto* c : {&e.retarget_wait}) fit(*c, n, std::int16_t{0});
  for (auto* c :
       {&e.life_state, &e.attack_seq, &e.enchant_state, &e.load_hold, &e.combo_ix, &e.spawn_lane})
    fit(*c, n, std::uint8_t{0});
  for (auto* c : {&e.life_ms, &e.mana_ms, &e.enchant_ms, &e.parry_ms, &e.stagger_ms,
                  &e.death_slide_radius, &e.special_ms, &e.grounded_ms, &e.push_neighbours})
    fit(*c, n, std::int32_t{0});
  for (auto* c : {&e.life_n, &e.reveal_from, &e.idle_back, &e.landed_at, &e.lane_window_end,
                  &e.death_slide_until, &e.kamikaze_from, &e.acquirable_from, &e.dash_mark,
                  &e.dash_immune_until})
    fit(*c, n, std::uint32_t{0});
  for (auto* c : {&e.target_doomed, &e.launched_beyond, &e.chase_lane_walk, &e.dash_blocked,
                  &e.drag_idle, &e.cloned})
    fit(*c, n, false);
  for (auto* c : {&e.fired_at, &e.life_target, &e.attached_to, &e.chase_dropped, &e.chase_inside,
                  &e.dash_target, &e.special_on, &e.hooked_by})
    fit(*c, n, std::optional<EntityId>{});
  fit(e.enchant, n, std::optional<EnchantSlot>{});
  fit(e.tunnel_dest, n, std::optional<Vec2>{});
  for (auto* c :
       {&e.attach_offset, &e.death_slide_centre, &e.death_slide_end, &e.dash_goal, &e.push_applied})
    fit(*c, n, Vec2{});
  fit(e.enchant_picks, n, std::vector<EntityId>{});
  fit(e.dash_state, n, DashState::None);
  fit(e.source, n, card::NO_ROW);
  // Extended only: a missing entry starts where its slot stands.
  while (e.chase_last_pos.size() < n && e.chase_last_pos.size() < e.pos.size())
    e.chase_last_pos.push_back(e.pos[e.chase_last_pos.size()]);
  return {};
}

Status check_table_shape(const Snapshot& d) {
  const Entities& e = d.ents;
  const std::size_t n = e.len();
  bool ok = e.generation.size() == n;
  e.visit_row_columns([&](std::string_view name, const auto& column) {
    if (name == "buffs")
      ok = ok && column.size() / status::BUFF_SLOTS == n && column.size() % status::BUFF_SLOTS == 0;
    else if (name == "chase_last_pos")
      ok = ok && column.size() >= n;
    else
      ok = ok && column.size() == n;
  });
  std::vector<bool> freed(n, false);
  for (std::uint32_t i : e.free) {
    ok = ok && i < n && !e.alive[i] && !freed[i];
    if (ok) freed[i] = true;
  }
  for (const PlayerState& p : d.players) ok = ok && p.hand.size() <= HAND_SIZE;
  return ok ? Status{} : inconsistent();
}

Status check_references(const Snapshot& d, const card::CardDb& cards) {
  const Refs r{d, cards, d.ents.len()};
  auto all = [](const auto& list, auto pred) {
    for (const auto& e : list)
      if (!pred(e)) return false;
    return true;
  };
  const bool ok =
      d.lifetime_ms.size() <= r.n && d.lifetime_acc.size() <= r.n &&
      all(d.ents.card, [&](std::uint16_t c) { return r.in_range(c); }) &&
      all(d.players,
          [&](const PlayerState& p) {
            return all(p.hand,
                       [&](std::uint16_t c) { return c == card::NO_ROW || r.in_range(c); }) &&
                   all(p.queue, [&](std::uint16_t c) { return r.in_range(c); });
          }) &&
      all(d.spells, [&](const Spell& s) { return r.spell_resolves(s); }) &&
      all(d.hero_units, [&](const HeroUnit& h) { return r.hero_fits(h); }) &&
      all(d.players,
          [&](const PlayerState& p) {
            return all(p.heroes, [&](std::uint16_t c) { return r.hero_base(c); });
          }) &&
      all(d.spawn_queue, [&](const PendingSpawn& s) { return r.in_range(s.card); }) &&
      all(d.ents.card, [&](std::uint16_t c) { return !r.stand_in(c); }) &&
      all(d.spells, [&](const Spell& s) { return !r.in_range(s.card) || !r.stand_in(s.card); }) &&
      all(d.spawn_queue, [&](const PendingSpawn& s) { return !r.stand_in(s.card); }) &&
      all(d.players,
          [&](const PlayerState& p) {
            return !p.last_played || (r.in_range(*p.last_played) && !r.stand_in(*p.last_played));
          }) &&
      all(d.players,
          [&](const PlayerState& p) {
            return all(p.evo, [&](const EvoCounter& e) { return r.counter_fits(e); });
          }) &&
      all(d.ents.enchant,
          [&](const std::optional<EnchantSlot>& s) { return !s || r.enchanter(s->card); }) &&
      all(d.projectiles,
          [&](const Projectile& p) { return !p.enchant || r.enchanter(p.enchant->card); }) &&
      all(d.effects.enchants, [&](const auto& e) { return r.enchanter(e.second.card); }) &&
      [&] {
        const std::size_t m = std::min(d.ents.enchant_picks.size(), d.ents.card.size());
        for (std::size_t i = 0; i < m; ++i)
          if (!d.ents.enchant_picks[i].empty() && !r.enchanter(d.ents.card[i])) return false;
        return true;
      }() &&
      all(d.scheduled, [&](const Scheduled& s) { return r.scheduled_fits(s); });
  return ok ? Status{} : inconsistent();
}

}  // namespace skirmosim::state::snapshot

namespace skirmosim::state::snapshot {

namespace {

std::string str(std::int64_t v) { return std::to_string(v); }

Status refuse(const std::string& member, const std::string& why) {
  return err("snapshot: " + member + " " + why);
}

// A refusal in another check's words.
Status refuse_as(const std::string& member, const std::string& text) {
  return err("snapshot: " + member + ": " + text);
}

std::string at(std::string_view member, std::size_t side) {
  return std::string(member) + "[" + str(static_cast<std::int64_t>(side)) + "]";
}

std::string at(std::string_view member, std::size_t side, std::size_t k) {
  return at(member, side) + "[" + str(static_cast<std::int64_t>(k)) + "]";
}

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

// A crown-tower level as a reset checks it, the rows' own levels first: they bound the level, so
// the compound ladder is never climbed far for a level no tower has.
Status tower_level_ok(const BattleState& s, std::int32_t level) {
  for (const char* name : {"KingTower", "PrincessTower"})
    if (const auto r = s.cards().index(name))
      if (auto m = s.cards().level_multiplier(*r, level); !m.ok()) return std::move(m).take_error();
  return check_tower_level(s.config.calib, s.cards(), level);
}

// One side's deck, forms and levels as a reset builds them, and what they derive.
Status check_side(const BattleState& s, std::size_t side) {
  const BattleConfig& c = s.config;
  const PlayerState& saved = s.players[side];
  PlayerState built;
  SetupWhere where;
  auto rows = side_deck(c, side, built, &where);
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
    return refuse_as(per_entry ? at(member, side, *where.entry) : at(member, side), rows.error());
  }
  // The level of the cards a deck level does not cover.
  const card::CardDb& db = *c.cards;
  for (std::uint16_t r : rows.value())
    if (auto ok = db.check_levels(r, c.card_level[side]); !ok.ok())
      return refuse_as(at("card_level", side), ok.error());
  if (auto ok = tower_level_ok(s, c.tower_level[side]); !ok.ok())
    return refuse_as(at("tower_level", side), ok.error());
  const std::string player = at("players", side);
  if (saved.heroes != built.heroes)
    return refuse(player + ".heroes", "are not the heroes its deck and forms mark");
  if (saved.champions != built.champions)
    return refuse(player + ".champions", "are not the champions of its deck");
  if (counters(saved.evo) != counters(built.evo))
    return refuse(player + ".evo", "does not hold the evolution counters its deck and forms give");
  std::vector<std::uint16_t> held(saved.queue.begin(), saved.queue.end());
  for (std::uint16_t h : saved.hand)
    if (h != card::NO_ROW) held.push_back(h);
  if (sorted(held) != sorted(rows.value()))
    return refuse(player + ".hand", "and queue do not hold the cards of its deck");
  return {};
}

// Elixir between none and the most a side can hold, and a refill timer a tick can count down.
Status check_elixir(const BattleState& s, std::size_t side) {
  const Calib& c = s.config.calib;
  const PlayerState& p = s.players[side];
  const std::string player = at("players", side);
  const fixed::i128 most = fixed::i128{std::max(c.max_mana, c.start_mana)} * s.mana_unit;
  if (p.mana < 0 || p.mana > most)
    return refuse(player + ".mana", str(p.mana) + " is not between 0 and " +
                                        str(static_cast<std::int64_t>(most)) + " elixir units");
  std::int64_t period = 0;
  for (const std::int32_t ms : c.hand_refill_ms) period = std::max<std::int64_t>(period, ms);
  const std::int64_t longest = period + std::max<std::int64_t>(c.tick_ms, 0);
  if (p.refill_ms < 0 || p.refill_ms > longest)
    return refuse(player + ".refill_ms",
                  str(p.refill_ms) + " is not between 0 and " + str(longest) + " ms");
  return {};
}

// Every live unit at a level its card has, crown towers at a tower level.
Status check_board_levels(const BattleState& s) {
  const card::CardDb& db = s.cards();
  std::vector<std::pair<std::uint16_t, std::int32_t>> visited;
  for (std::uint32_t i : s.ents.live_indices()) {
    const EntityKind k = s.ents.kind[i];
    const std::int32_t level = s.ents.level[i];
    Status ok = k == EntityKind::KingTower || k == EntityKind::PrincessTower
                    ? tower_level_ok(s, level)
                    : db.check_levels_at(s.ents.card[i], level, visited);
    if (!ok.ok()) return refuse_as("ents.level[" + str(i) + "]", ok.error());
  }
  for (std::size_t n = 0; n < s.spawn_queue.size(); ++n) {
    const PendingSpawn& e = s.spawn_queue[n];
    if (auto ok = db.check_levels_at(e.card, e.level, visited); !ok.ok())
      return refuse_as("spawn_queue[" + str(static_cast<std::int64_t>(n)) + "].level", ok.error());
  }
  return {};
}

// The live units' positions, timers and sizes within what the tick arithmetic holds: a unit
// stands on the arena or near it (pushes may carry it a little past an edge), a timer has not
// counted far below zero, a speed and a radius are no negative or astronomic numbers.
std::string column_entry(std::string_view column, std::uint32_t slot) {
  std::string out = "ents.";
  out.append(column).append("[").append(std::to_string(slot)).append("]");
  return out;
}

Status check_board_values(const BattleState& s) {
  constexpr std::int32_t TIMER_FLOOR = -(1 << 30);
  constexpr std::int32_t SIZE_CEILING = 1 << 24;
  const Entities& e = s.ents;
  const std::int64_t w = s.arena().width, h = s.arena().height;
  const std::pair<const char*, const std::vector<std::int32_t>*> timers[] = {
      {"attack_ms", &e.attack_ms},     {"attack_load_ms", &e.attack_load_ms},
      {"deploy_ms", &e.deploy_ms},     {"stun_ms", &e.stun_ms},
      {"life_ms", &e.life_ms},         {"mana_ms", &e.mana_ms},
      {"enchant_ms", &e.enchant_ms},   {"parry_ms", &e.parry_ms},
      {"stagger_ms", &e.stagger_ms},   {"special_ms", &e.special_ms},
      {"grounded_ms", &e.grounded_ms}, {"knock_ms", &e.knock_ms},
      {"hide_ms", &e.hide_ms},         {"spawn_ms", &e.spawn_ms}};
  const std::pair<const char*, const std::vector<std::int32_t>*> sizes[] = {{"speed", &e.speed},
                                                                            {"radius", &e.radius}};
  const auto far_off = [&](Vec2 p) { return p.x < -w || p.y < -h || p.x > 2 * w || p.y > 2 * h; };
  const auto off = [&](std::string_view column, std::uint32_t i, Vec2 p) {
    std::string where = "(";
    where.append(str(p.x)).append(", ").append(str(p.y)).append(") lies far off the arena");
    return refuse(column_entry(column, i), where);
  };
  // Creations are counted in 32 bits; no battle comes near the top.
  constexpr std::uint32_t COUNTER_CEILING = 1u << 30;
  if (e.creation_counter > COUNTER_CEILING)
    return refuse("ents.creation_counter", str(e.creation_counter) + " is past any battle's");
  for (std::size_t t = 0; t < 2; ++t)
    if (e.team_counter[t] > COUNTER_CEILING)
      return refuse(at("ents.team_counter", t), str(e.team_counter[t]) + " is past any battle's");
  for (std::uint32_t i : e.live_indices()) {
    if (far_off(e.pos[i])) return off("pos", i, e.pos[i]);
    for (const Vec2 p : e.route[i])
      if (far_off(p)) return off("route", i, p);
    if (e.route_goal[i] && far_off(*e.route_goal[i])) return off("route_goal", i, *e.route_goal[i]);
    for (const auto& [name, column] : timers)
      if ((*column)[i] < TIMER_FLOOR)
        return refuse(column_entry(name, i),
                      str((*column)[i]) + " is below any timer a tick counts down");
    for (const auto& [name, column] : sizes)
      if ((*column)[i] < 0 || (*column)[i] > SIZE_CEILING)
        return refuse(column_entry(name, i),
                      str((*column)[i]) + " is not between 0 and " + str(SIZE_CEILING));
  }
  return {};
}

// The clock and the command delays a step can still run on.
Status check_clock(const BattleState& s) {
  constexpr std::uint32_t LAST_TICK = std::numeric_limits<std::uint32_t>::max();
  if (s.outcome) return {};
  if (s.tick == LAST_TICK)
    return refuse("tick", str(s.tick) + " is the last tick: an undecided battle cannot run on");
  for (std::size_t side = 0; side < 2; ++side) {
    const std::uint32_t delay = s.config.command_delay_ticks[side];
    if (delay > LAST_TICK - s.tick)
      return refuse(at("command_delay_ticks", side), str(delay) + " from tick " + str(s.tick) +
                                                         " carries a play past the last tick");
  }
  return {};
}

}  // namespace

Status check_rebuild_inputs(const Snapshot& d, const Arena& arena) {
  const std::int32_t widest = std::max(arena.width, arena.height);
  if (d.bucket_subtiles > widest)
    return refuse("bucket_subtiles", str(d.bucket_subtiles) +
                                         " is a spatial-hash cell larger than the arena (" +
                                         str(widest) + ")");
  if (!d.grid16402) return {};
  const std::int64_t w = std::int64_t{arena.cols} * path16402::CELL;
  const std::int64_t h = std::int64_t{arena.rows} * path16402::CELL;
  for (const auto* set : {&d.grid16402->cur, &d.grid16402->prev}) {
    if (!*set) continue;
    for (std::size_t n = 0; n < (*set)->size(); ++n) {
      const path16402::Occluder& o = (**set)[n];
      if (o.x < 0 || o.y < 0 || o.x > w || o.y > h || o.r < 0 || o.r > w + h)
        return refuse(std::string("grid16402.") + (set == &d.grid16402->cur ? "cur" : "prev") +
                          "[" + str(static_cast<std::int64_t>(n)) + "]",
                      "(" + str(o.x) + ", " + str(o.y) + ", radius " + str(o.r) +
                          ") is not an occluder on the arena");
    }
  }
  return {};
}

Status check_setup(const BattleState& s) {
  const ElixirArithmetic e = elixir_arithmetic(s.config.calib);
  if (s.mana_unit != e.unit)
    return refuse("mana_unit", str(s.mana_unit) + " is not the elixir unit of its calibration (" +
                                   str(e.unit) + ")");
  if (s.mana_rate != e.rate)
    return refuse("mana_rate", "[" + str(s.mana_rate[0]) + ", " + str(s.mana_rate[1]) +
                                   "] is not the elixir rate of its calibration ([" +
                                   str(e.rate[0]) + ", " + str(e.rate[1]) + "])");
  for (std::size_t side = 0; side < 2; ++side) {
    SK_TRY(check_side(s, side));
    SK_TRY(check_elixir(s, side));
  }
  SK_TRY(check_board_levels(s));
  SK_TRY(check_board_values(s));
  return check_clock(s);
}

}  // namespace skirmosim::state::snapshot

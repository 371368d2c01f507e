// The construction proper of a battle: the checked setup, the elixir arithmetic, each side's deck,
// hand and ability buttons, and the six crown towers.

#include "state/battle_state.hpp"

#include <algorithm>
#include <bit>

#include "state/setup_check.hpp"

namespace skirmosim::state {

using card::AbilityEffect;
using card::CardDef;
using fixed::mul;

namespace {

std::string str(std::int64_t v) { return std::to_string(v); }

// A checked ledger and the catalogue with its card values laid over.
Status apply_card_values(BattleConfig& config) {
  if (auto v = config.calib.validate(); !v.ok()) return v;
  auto overlay = with_card_values(config.calib, config.cards);
  if (!overlay.ok()) return std::move(overlay).take_error();
  config.cards = overlay.value();
  return {};
}

void set_elixir_arithmetic(BattleState& s) {
  const ElixirArithmetic e = elixir_arithmetic(s.config.calib);
  s.mana_unit = e.unit;
  s.mana_rate = e.rate;
}

// One side's deck as the construction reads it.
struct DeckBuild {
  const card::CardDb& db;
  const Calib& c;
  PlayerState& p;
  LevelsMet& met;
  SetupWhere* where;

  void at(SetupMember m, std::optional<std::size_t> k) const {
    if (where) *where = SetupWhere{m, k};
  }
};

Status check_levels(const DeckBuild& b, std::uint16_t row, std::int32_t level) {
  return b.db.check_levels_at(row, level, b.met);
}

// Form 2: the card is played in its hero form.
Status mark_hero(const DeckBuild& b, std::uint16_t r, std::int32_t level) {
  const CardDef& d = b.db.row(r);
  std::optional<std::uint16_t> hero;
  for (const auto& [base, h] : b.db.hero_form_links)
    if (base == r) {
      hero = h;
      break;
    }
  if (!hero) {
    std::string reason = "the table carries none";
    for (const auto& [n, why] : b.db.skipped_hero_forms)
      if (n == d.name + "_hero") {
        reason = why;
        break;
      }
    return err(d.name + " has no loadable hero form: " + reason);
  }
  if (auto ok = check_levels(b, *hero, level); !ok.ok()) return ok;
  if (std::find(b.p.heroes.begin(), b.p.heroes.end(), r) != b.p.heroes.end())
    return err(d.name + " is marked a hero twice in one deck");
  b.p.heroes.push_back(r);
  return {};
}

// Form 1: the card counts its plays toward its evolution.
Status mark_evolution(const DeckBuild& b, std::uint16_t r, std::int32_t level) {
  const CardDef& d = b.db.row(r);
  std::optional<std::uint16_t> evo_row;
  for (const auto& [base, kind, e] : b.db.evolution_links)
    if (base == r && kind == 1) {
      evo_row = e;
      break;
    }
  if (!evo_row) {
    std::string refused;
    for (std::size_t i = 0; i < b.db.skipped_evolutions.size(); ++i) {
      refused += (i ? "; " : "") + b.db.skipped_evolutions[i].first + ": " +
                 b.db.skipped_evolutions[i].second;
    }
    return err(d.name + " has no evolution that loads" +
               (refused.empty() ? std::string() : " (refused: " + refused + ")"));
  }
  if (auto ok = check_levels(b, *evo_row, level); !ok.ok()) return ok;
  const bool have =
      std::any_of(b.p.evo.begin(), b.p.evo.end(), [&](const EvoCounter& e) { return e.card == r; });
  if (!have) {
    const auto& ed = b.db.row(*evo_row).evo;
    b.p.evo.push_back(EvoCounter{r, *evo_row, 0, ed ? ed->cycles : std::uint8_t{2}});
  }
  return {};
}

// Deck entry k: a playable base card at a level it has, in a form it has.
Result<std::uint16_t> deck_card(const DeckBuild& b, std::size_t k, const std::string& name,
                                std::int32_t level, std::uint8_t form) {
  b.at(SetupMember::Decks, k);
  const auto found = b.db.index(name);
  if (!found) return err("deck card " + name + " unknown");
  const std::uint16_t r = *found;
  const CardDef& d = b.db.row(r);
  if (d.evo)
    return err(d.name + " is an evolved form: put its base card in the deck and mark it in forms");
  // A reset names its cards from the catalogue, which holds no crown tower; a snapshot may not.
  if (d.name == "KingTower" || d.name == "PrincessTower")
    return err(d.name + " is a crown tower, not a card");
  b.at(SetupMember::Levels, k);
  if (auto ok = check_levels(b, r, level); !ok.ok()) return std::move(ok).take_error();
  b.at(SetupMember::Decks, k);
  if (d.form_of) return err(d.name + " is a hero form: name its base card, with form 2");
  if (d.summon_only) return err(d.name + " is a spawned unit, not a playable card");
  b.at(SetupMember::Forms, k);
  Status marked;
  if (form == 2) {
    marked = mark_hero(b, r, level);
  } else if (form == 1) {
    marked = mark_evolution(b, r, level);
  } else if (form != 0) {
    return err("deck entry " + str(k) + " (" + d.name + "): form " + str(form) +
               " is not simulated");
  }
  if (!marked.ok()) return std::move(marked).take_error();
  b.at(SetupMember::Decks, k);
  if (d.spawn_pathfind && b.c.spawn_pathfind == SpawnPathfind::NotModelled)
    return err(d.name +
               " travels underground, which movement.SPAWN_PATHFIND_STATES = not_modelled "
               "does not run");
  return r;
}

// The side's champions beside its heroes fill at most the ability buttons.
Status take_champions(const DeckBuild& b, std::size_t side,
                      const std::vector<std::uint16_t>& order) {
  PlayerState& p = b.p;
  for (std::uint16_t r : order)
    if (card::is_champion(b.db.row(r)) &&
        std::find(p.champions.begin(), p.champions.end(), r) == p.champions.end())
      p.champions.push_back(r);
  if (p.heroes.size() + p.champions.size() > ABILITY_BUTTONS) {
    // With no hero marked, the deck alone holds too many champions, whatever the forms say: a
    // load names the deck as the member at fault.
    if (p.heroes.empty()) b.at(SetupMember::Decks, std::nullopt);
    return err("forms[" + str(side) + "] marks " + str(p.heroes.size()) + " heroes beside " +
               str(p.champions.size()) + " champions; a side has at most " + str(ABILITY_BUTTONS) +
               " ability buttons");
  }
  for (std::uint16_t h : p.heroes)
    if (std::count(order.begin(), order.end(), h) > 1)
      return err(b.db.row(h).name + " is marked a hero and is in the deck more than once");
  return {};
}

// The play order: shuffled (swaps applied to the cards directly, from the back) when asked, and
// with the cards barred from the starting hand swapped for the first eligible ones after it.
void order_deck(BattleState& s, const DeckBuild& b, std::vector<std::uint16_t>& order) {
  if (s.config.shuffle_decks && order.size() >= 2) {
    for (std::size_t i = order.size(); i >= 2; --i) {
      const std::uint32_t j = s.rng.below(static_cast<std::uint32_t>(i));
      std::swap(order[i - 1], order[j]);
    }
  }
  if (b.c.omit_from_starting_hand != OmitRule::SwapWithFirstEligibleInQueue) return;
  for (std::size_t i = 0; i < HAND_SIZE && i < order.size(); ++i) {
    if (!b.db.row(order[i]).omit_from_starting_hand) continue;
    for (std::size_t j = HAND_SIZE; j < order.size(); ++j)
      if (!b.db.row(order[j]).omit_from_starting_hand) {
        std::swap(order[i], order[j]);
        break;
      }
  }
}

Status build_player(BattleState& s, std::size_t side, LevelsMet& met) {
  auto deck = side_deck(s.config, side, s.players[side], met);
  if (!deck.ok()) return std::move(deck).take_error();
  std::vector<std::uint16_t> order = std::move(deck).value();
  const DeckBuild b{*s.config.cards, s.config.calib, s.players[side], met, nullptr};
  order_deck(s, b, order);
  const auto n_hand = static_cast<std::ptrdiff_t>(std::min<std::size_t>(HAND_SIZE, order.size()));
  b.p.hand.assign(order.begin(), order.begin() + n_hand);
  b.p.queue.assign(order.begin() + n_hand, order.end());
  b.p.mana = mul<std::int64_t>(b.c.start_mana, s.mana_unit);
  b.p.refill_ms = 0;
  return {};
}

// The crown towers' rows, the first a construction makes.
constexpr std::size_t TOWER_ROWS = 6;

// The king and two princess towers of each side, created in this order.
Status place_towers(BattleState& s) {
  const card::CardDb& db = *s.config.cards;
  const auto king = db.index("KingTower");
  if (!king) return err("no KingTower card");
  const auto princess = db.index("PrincessTower");
  if (!princess) return err("no PrincessTower card");
  for (std::uint16_t r : {*king, *princess})
    if (!db.row(r).no_deploy_size)
      return err(db.row(r).name +
                 " has no no_deploy_size_tiles: troop territory cannot be decided (regenerate "
                 "cards.json)");
  for (std::size_t side = 0; side < 2; ++side)
    SK_TRY(check_tower_level(s.config.calib, db, s.config.tower_level[side]));
  const Arena& a = s.config.arena;
  require(a.bridges.size() == 2, "the arena has two bridges");
  struct TowerSpec {
    Team team;
    std::size_t k;
    std::uint16_t row;
    EntityKind kind;
    Vec2 pos;
  };
  const auto at = arena::tower_positions(a);
  const TowerSpec specs[TOWER_ROWS] = {
      {Team::Blue, 0, *king, EntityKind::KingTower, at[0][0]},
      {Team::Blue, 1, *princess, EntityKind::PrincessTower, at[0][1]},
      {Team::Blue, 2, *princess, EntityKind::PrincessTower, at[0][2]},
      {Team::Red, 0, *king, EntityKind::KingTower, at[1][0]},
      {Team::Red, 1, *princess, EntityKind::PrincessTower, at[1][1]},
      {Team::Red, 2, *princess, EntityKind::PrincessTower, at[1][2]},
  };
  for (const TowerSpec& t : specs) {
    auto id = s.spawn_with(t.team, t.row, s.config.tower_level[team_index(t.team)], t.pos.x,
                           t.pos.y, t.kind, true);
    if (!id.ok()) return std::move(id).take_error();
    s.towers[team_index(t.team)][t.k] = id.value();
  }
  return {};
}

}  // namespace

// Elixir is counted in units that both regeneration periods divide.
ElixirArithmetic elixir_arithmetic(const Calib& c) {
  const std::int64_t r1 = c.mana_regen_ms_1x;
  const std::int64_t r2 = c.mana_regen_ms_2x;
  ElixirArithmetic e;
  e.unit = mul(fixed::div(r1, gcd64(r1, r2)), r2);
  const std::int64_t full = mul<std::int64_t>(c.tick_ms, c.max_mana);
  e.rate = {mul(full, fixed::div(e.unit, r1)), mul(full, fixed::div(e.unit, r2))};
  return e;
}

Result<std::vector<std::uint16_t>> side_deck(const BattleConfig& cfg, std::size_t side,
                                             PlayerState& p, LevelsMet& met, SetupWhere* where) {
  const auto& deck = cfg.decks[side];
  const auto& forms = cfg.forms[side];
  const auto& levels = cfg.deck_levels[side];
  const DeckBuild b{*cfg.cards, cfg.calib, p, met, where};
  b.at(SetupMember::Forms, std::nullopt);
  if (!forms.empty() && forms.size() != deck.size())
    return err("forms[" + str(side) + "] has " + str(forms.size()) + " entries for a deck of " +
               str(deck.size()));
  // A reset has refused its levels argument before; a snapshot's deck_levels meet this first.
  b.at(SetupMember::Levels, std::nullopt);
  if (!levels.empty() && levels.size() != deck.size())
    return err("deck_levels[" + str(side) + "] has " + str(levels.size()) +
               " entries for a deck of " + str(deck.size()) +
               ": give one level per deck card, or none");
  std::vector<std::uint16_t> order;
  for (std::size_t k = 0; k < deck.size(); ++k) {
    const std::int32_t level = k < levels.size() ? levels[k] : cfg.card_level[side];
    auto r = deck_card(b, k, deck[k], level, k < forms.size() ? forms[k] : 0);
    if (!r.ok()) return std::move(r).take_error();
    order.push_back(r.value());
  }
  b.at(SetupMember::Forms, std::nullopt);
  if (auto ok = take_champions(b, side, order); !ok.ok()) return std::move(ok).take_error();
  return order;
}

Status check_tower_level(const Calib& c, const card::CardDb& db, std::int32_t level) {
  for (const bool king : {true, false}) {
    const auto r = db.index(king ? "KingTower" : "PrincessTower");
    if (!r) return err(king ? "no KingTower card" : "no PrincessTower card");
    // In the order a tower's creation asks: its ladder's hitpoints and damage, then its row.
    if (c.tower_ladder != TowerLadder::CommonCardLadder)
      for (const TowerPercents* pct : {&c.tower_hp_pct, &c.tower_dmg_pct})
        if (auto m = tower_multiplier(c, *pct, king, level); !m.ok())
          return std::move(m).take_error();
    if (auto m = db.level_multiplier(*r, level); !m.ok()) return std::move(m).take_error();
  }
  return {};
}

Result<BattleState> BattleState::try_new(BattleConfig config, std::uint64_t seed) {
  BattleState s;
  s.config = std::move(config);
  SK_TRY(construct(s, seed, 0, false));
  return s;
}

Status BattleState::construct(BattleState& s, std::uint64_t seed, std::size_t rows, bool checked) {
  if (!checked) SK_TRY(apply_card_values(s.config));
  set_elixir_arithmetic(s);
  s.rng = Rng::seeded(seed);
  LevelsMet met;
  for (std::size_t side = 0; side < 2; ++side)
    if (auto ok = build_player(s, side, met); !ok.ok()) return std::move(ok).take_error();
  s.spatial = SpatialHash(s.config.arena.width, s.config.arena.height, s.config.bucket_subtiles);
  // Every column at the capacity its growth a row at a time would have reached, allocated once.
  const std::size_t room = std::bit_ceil(fixed::add(rows, TOWER_ROWS));
  s.ents.reserve(room);
  s.lifetime_ms.reserve(room);
  s.lifetime_acc.reserve(room);
  if (auto ok = place_towers(s); !ok.ok()) return std::move(ok).take_error();
  s.spatial.rebuild(s.ents);
  return {};
}

}  // namespace skirmosim::state

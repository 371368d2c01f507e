// Building a battle: the argument checks of a reset, the construction proper (players, decks,
// hands, elixir, the six crown towers) and the scenario arguments, in that order.

#include <algorithm>
#include <numeric>

#include "state/battle_state.hpp"

namespace skirmosim::state {

using card::AbilityEffect;
using card::CardDef;
using fixed::mul;

namespace {

std::string str(std::int64_t v) { return std::to_string(v); }

// Fisher-Yates from the back over positions, a draw below i for each i from n down to 2.
void shuffle_positions(Rng& rng, std::vector<std::size_t>& v) {
  for (std::size_t i = v.size(); i >= 2; --i) {
    const std::uint32_t j = rng.below(static_cast<std::uint32_t>(i));
    std::swap(v[i - 1], v[j]);
  }
}

template <class T>
void permute(std::vector<T>& v, const std::vector<std::size_t>& perm) {
  if (v.size() != perm.size()) return;
  std::vector<T> out(v.size());
  for (std::size_t k = 0; k < perm.size(); ++k) out[k] = v[perm[k]];
  v = std::move(out);
}

bool champion_ability(const CardDef& d) {
  if (!d.ability) return false;
  const auto& e = d.ability->effect;
  return e.is<AbilityEffect::DashChain>() || e.is<AbilityEffect::Deflect>() ||
         e.is<AbilityEffect::SelfBuff>() || e.is<AbilityEffect::WarpBack>() ||
         e.is<AbilityEffect::LaneSwitch>() || e.is<AbilityEffect::SoulSummon>() ||
         e.is<AbilityEffect::Guard>() || e.is<AbilityEffect::Tether>();
}

}  // namespace

std::int32_t default_card_level(const card::CardDb& cards) {
  std::optional<std::int32_t> best;
  for (const auto& r : cards.rarities)
    if (r.level_count > 0) best = std::max(best.value_or(r.relative_level), r.relative_level);
  return best ? *best + 1 : 1;
}

Result<BattleState> BattleState::try_new(BattleConfig config, std::uint64_t seed) {
  if (auto v = config.calib.validate(); !v.ok()) return std::move(v).take_error();
  auto overlay = with_card_values(config.calib, config.cards);
  if (!overlay.ok()) return std::move(overlay).take_error();
  config.cards = overlay.value();
  BattleState s;
  s.config = std::move(config);
  const Calib& c = s.config.calib;
  const card::CardDb& db = *s.config.cards;
  const std::int64_t r1 = c.mana_regen_ms_1x;
  const std::int64_t r2 = c.mana_regen_ms_2x;
  s.mana_unit = mul(fixed::div(r1, gcd64(r1, r2)), r2);
  const std::int64_t full = mul<std::int64_t>(c.tick_ms, c.max_mana);
  s.mana_rate = {mul(full, fixed::div(s.mana_unit, r1)), mul(full, fixed::div(s.mana_unit, r2))};
  s.rng = Rng::seeded(seed);

  for (std::size_t side = 0; side < 2; ++side) {
    const auto& deck = s.config.decks[side];
    const auto& forms = s.config.forms[side];
    const auto& levels = s.config.deck_levels[side];
    PlayerState& p = s.players[side];
    if (!forms.empty() && forms.size() != deck.size())
      return err("forms[" + str(side) + "] has " + str(forms.size()) + " entries for a deck of " +
                 str(deck.size()));
    std::vector<std::uint16_t> order;
    for (std::size_t k = 0; k < deck.size(); ++k) {
      const auto found = db.index(deck[k]);
      if (!found) return err("deck card " + deck[k] + " unknown");
      const std::uint16_t r = *found;
      const CardDef& d = db.row(r);
      const std::int32_t level = k < levels.size() ? levels[k] : s.config.card_level[side];
      if (d.evo)
        return err(d.name +
                   " is an evolved form: put its base card in the deck and mark it in forms");
      std::vector<std::pair<std::uint16_t, std::int32_t>> visited;
      if (auto ok = db.check_levels_at(r, level, visited); !ok.ok())
        return std::move(ok).take_error();
      if (d.form_of) return err(d.name + " is a hero form: name its base card, with form 2");
      if (d.summon_only) return err(d.name + " is a spawned unit, not a playable card");
      const std::uint8_t form = k < forms.size() ? forms[k] : 0;
      if (form == 2) {
        std::optional<std::uint16_t> hero;
        for (const auto& [base, h] : db.hero_form_links)
          if (base == r) {
            hero = h;
            break;
          }
        if (!hero) {
          std::string reason = "the table carries none";
          for (const auto& [n, why] : db.skipped_hero_forms)
            if (n == d.name + "_hero") {
              reason = why;
              break;
            }
          return err(d.name + " has no loadable hero form: " + reason);
        }
        visited.clear();
        if (auto ok = db.check_levels_at(*hero, level, visited); !ok.ok())
          return std::move(ok).take_error();
        if (std::find(p.heroes.begin(), p.heroes.end(), r) != p.heroes.end())
          return err(d.name + " is marked a hero twice in one deck");
        p.heroes.push_back(r);
      } else if (form == 1) {
        std::optional<std::uint16_t> evo_row;
        for (const auto& [base, kind, e] : db.evolution_links)
          if (base == r && kind == 1) {
            evo_row = e;
            break;
          }
        if (!evo_row) {
          std::string refused;
          for (std::size_t i = 0; i < db.skipped_evolutions.size(); ++i) {
            refused += (i ? "; " : "") + db.skipped_evolutions[i].first + ": " +
                       db.skipped_evolutions[i].second;
          }
          return err(d.name + " has no evolution that loads" +
                     (refused.empty() ? std::string() : " (refused: " + refused + ")"));
        }
        visited.clear();
        if (auto ok = db.check_levels_at(*evo_row, level, visited); !ok.ok())
          return std::move(ok).take_error();
        const bool have = std::any_of(p.evo.begin(), p.evo.end(),
                                      [&](const EvoCounter& e) { return e.card == r; });
        if (!have) {
          const auto& ed = db.row(*evo_row).evo;
          p.evo.push_back(EvoCounter{r, *evo_row, 0, ed ? ed->cycles : std::uint8_t{2}});
        }
      } else if (form != 0) {
        return err("deck entry " + str(k) + " (" + d.name + "): form " + str(form) +
                   " is not simulated");
      }
      if (d.spawn_pathfind && c.spawn_pathfind == SpawnPathfind::NotModelled)
        return err(d.name +
                   " travels underground, which movement.SPAWN_PATHFIND_STATES = not_modelled "
                   "does not run");
      order.push_back(r);
    }
    for (std::uint16_t r : order)
      if (champion_ability(db.row(r)) &&
          std::find(p.champions.begin(), p.champions.end(), r) == p.champions.end())
        p.champions.push_back(r);
    if (p.heroes.size() + p.champions.size() > ABILITY_BUTTONS)
      return err("forms[" + str(side) + "] marks " + str(p.heroes.size()) + " heroes beside " +
                 str(p.champions.size()) + " champions; a side has at most " +
                 str(ABILITY_BUTTONS) + " ability buttons");
    for (std::uint16_t h : p.heroes)
      if (std::count(order.begin(), order.end(), h) > 1)
        return err(db.row(h).name + " is marked a hero and is in the deck more than once");
    if (s.config.shuffle_decks && order.size() >= 2) {
      std::vector<std::size_t> perm(order.size());
      std::iota(perm.begin(), perm.end(), 0);
      // Swaps applied to the cards directly, from the back.
      for (std::size_t i = order.size(); i >= 2; --i) {
        const std::uint32_t j = s.rng.below(static_cast<std::uint32_t>(i));
        std::swap(order[i - 1], order[j]);
      }
    }
    if (c.omit_from_starting_hand == OmitRule::SwapWithFirstEligibleInQueue) {
      for (std::size_t i = 0; i < 4 && i < order.size(); ++i) {
        if (!db.row(order[i]).omit_from_starting_hand) continue;
        for (std::size_t j = 4; j < order.size(); ++j)
          if (!db.row(order[j]).omit_from_starting_hand) {
            std::swap(order[i], order[j]);
            break;
          }
      }
    }
    const std::size_t n_hand = std::min<std::size_t>(HAND_SIZE, order.size());
    p.hand.assign(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n_hand));
    p.queue.assign(order.begin() + static_cast<std::ptrdiff_t>(n_hand), order.end());
    p.mana = mul<std::int64_t>(c.start_mana, s.mana_unit);
    p.refill_ms = 0;
  }

  s.spatial = SpatialHash(s.config.arena.width, s.config.arena.height, s.config.bucket_subtiles);
  const auto king = db.index("KingTower");
  if (!king) return err("no KingTower card");
  const auto princess = db.index("PrincessTower");
  if (!princess) return err("no PrincessTower card");
  for (std::uint16_t r : {*king, *princess})
    if (!db.row(r).no_deploy_size)
      return err(db.row(r).name +
                 " has no no_deploy_size_tiles: troop territory cannot be decided (regenerate "
                 "cards.json)");
  const Arena& a = s.config.arena;
  require(a.bridges.size() == 2, "the arena has two bridges");
  struct TowerSpec {
    Team team;
    std::size_t k;
    std::uint16_t row;
    EntityKind kind;
    Vec2 pos;
  };
  const std::int32_t back = arena::PRINCESS_TOWER_BACK_OFFSET;
  const TowerSpec specs[6] = {
      {Team::Blue, 0, *king, EntityKind::KingTower, a.king_tower_pos(Team::Blue)},
      {Team::Blue, 1, *princess, EntityKind::PrincessTower, Vec2{a.bridges[0].center_x, back}},
      {Team::Blue, 2, *princess, EntityKind::PrincessTower, Vec2{a.bridges[1].center_x, back}},
      {Team::Red, 0, *king, EntityKind::KingTower, a.king_tower_pos(Team::Red)},
      {Team::Red, 1, *princess, EntityKind::PrincessTower, a.princess_tower_pos(1)},
      {Team::Red, 2, *princess, EntityKind::PrincessTower, a.princess_tower_pos(0)},
  };
  for (const TowerSpec& t : specs) {
    auto id = s.spawn_with(t.team, t.row, s.config.tower_level[team_index(t.team)], t.pos.x,
                           t.pos.y, t.kind, true);
    if (!id.ok()) return std::move(id).take_error();
    s.towers[team_index(t.team)][t.k] = id.value();
  }
  s.spatial.rebuild(s.ents);
  return s;
}

Result<BattleState> reset_battle(const ResetContext& ctx, const ResetArgs& args) {
  require(ctx.cards != nullptr && ctx.calib != nullptr, "a reset needs a catalogue and a calib");
  const card::CardDb& db = *ctx.cards;
  if (args.decks.size() != 2) return err("decks must be [blue, red]");
  if (args.forms && args.forms->size() != 2) return err("forms must be [blue, red]");
  BattleConfig cfg;
  for (std::size_t side = 0; side < 2; ++side)
    for (std::int64_t id : args.decks[side]) {
      if (id < 0 || static_cast<std::uint64_t>(id) >= ctx.catalogue.size())
        return err("unknown card id " + str(id));
      cfg.decks[side].push_back(db.row(ctx.catalogue[static_cast<std::size_t>(id)]).name);
    }
  const std::int32_t fallback = default_card_level(db);
  const std::int32_t card_level = ctx.card_level.value_or(fallback);
  const std::int32_t tower_level = ctx.tower_level ? *ctx.tower_level : card_level;
  cfg.card_level = {card_level, card_level};
  cfg.tower_level = {tower_level, tower_level};
  if (args.levels) {
    if (args.levels->size() != 2) return err("levels must be [blue, red]");
    for (std::size_t side = 0; side < 2; ++side) {
      const auto& l = (*args.levels)[side];
      if (!l.empty() && l.size() != cfg.decks[side].size())
        return err("levels[" + str(side) + "] has " + str(l.size()) + " entries for a deck of " +
                   str(cfg.decks[side].size()) + ": one level per deck card, or none");
      cfg.deck_levels[side] = l;
    }
  }
  if (args.tower_levels) {
    if (args.tower_levels->size() != 2) return err("tower_levels must be [blue, red]");
    cfg.tower_level = {(*args.tower_levels)[0], (*args.tower_levels)[1]};
  }
  if (!ctx.calib->ok()) return err(ctx.calib->error());
  cfg.calib = ctx.calib->value();
  if (args.forms) cfg.forms = {(*args.forms)[0], (*args.forms)[1]};
  switch (args.shuffle) {
    case 0:
      break;
    case 1:
      cfg.shuffle_decks = true;
      break;
    case 2: {
      const std::size_t n = cfg.decks[0].size();
      if (cfg.decks[1].size() != n) return err("MIRRORED shuffle needs equal deck sizes");
      Rng perm_rng = Rng::seeded(args.seed);
      std::vector<std::size_t> perm(n);
      std::iota(perm.begin(), perm.end(), 0);
      shuffle_positions(perm_rng, perm);
      for (std::size_t side = 0; side < 2; ++side) {
        permute(cfg.decks[side], perm);
        permute(cfg.forms[side], perm);
        permute(cfg.deck_levels[side], perm);
      }
      break;
    }
    default:
      return err("unknown shuffle mode " + str(args.shuffle));
  }
  cfg.command_delay_ticks = ctx.command_delay_ticks;
  cfg.arena = Arena::shipped();
  cfg.cards = ctx.cards;
  cfg.bucket_subtiles = fixed::SUBTILE;
  cfg.tower_sight_reading = TowerSightReading::UnitsSeeTowersFarther;
  cfg.path_model = static_cast<std::uint8_t>(cfg.calib.path_model);
  cfg.push_model = static_cast<std::uint8_t>(cfg.calib.push_model);
  cfg.footprint_model = cfg.calib.footprint_model;

  auto built = BattleState::try_new(std::move(cfg), args.seed);
  if (!built.ok()) return built;
  BattleState& s = built.value();
  const Calib& c = s.config.calib;
  if (args.start_tick != 0) {
    s.tick = args.start_tick;
    s.overtime = c.overtime_s >= 1 && mul<std::int64_t>(args.start_tick, c.tick_ms) >=
                                          mul<std::int64_t>(c.regular_time_s, 1000);
  }
  if (args.elixir_milli) {
    if (args.elixir_milli->size() != 2) return err("elixir_milli must have two entries");
    s.scenario_set_elixir_milli(Team::Blue, (*args.elixir_milli)[0]);
    s.scenario_set_elixir_milli(Team::Red, (*args.elixir_milli)[1]);
  }
  if (args.tower_hp) {
    const auto& th = *args.tower_hp;
    if (th.size() != 2 || th[0].size() != 3 || th[1].size() != 3)
      return err("tower_hp must be [team][3]");
    for (std::size_t side = 0; side < 2; ++side)
      for (std::size_t k = 0; k < 3; ++k) {
        const std::int32_t hp = th[side][k];
        const auto& id = s.towers[side][k];
        if (k == 0 && hp < 1) return err("a battle cannot start with a destroyed king tower");
        if (!s.standing(id)) continue;
        if (hp >= 1) {
          s.ents.hp[id->index] = hp;
        } else if (s.ents.despawn(*id)) {
          s.towers_down[side][k] = true;
          s.spatial.rebuild(s.ents);
        }
      }
  }
  std::vector<ScenarioSpawn> specs;
  for (const auto& [team, card, x, y, hp] : args.spawns) {
    if (team != 0 && team != 1) return err("bad spawn team " + str(team));
    if (card < 0 || static_cast<std::uint64_t>(card) >= ctx.catalogue.size())
      return err("unknown card id " + str(card));
    specs.push_back(ScenarioSpawn{team_of_index(static_cast<std::size_t>(team)),
                                  db.row(ctx.catalogue[static_cast<std::size_t>(card)]).name,
                                  Vec2{x, y},
                                  hp >= 0 ? std::optional<std::int32_t>(hp) : std::nullopt});
  }
  auto made = s.scenario_spawn_batch(specs);
  if (auto* refused = std::get_if<std::pair<std::size_t, DeployError>>(&made)) {
    const ScenarioSpawn& sp = specs[refused->first];
    return err("spawn " + sp.card + " at (" + str(sp.pos.x) + ", " + str(sp.pos.y) +
               "): " + debug_string(refused->second));
  }
  return built;
}

}  // namespace skirmosim::state

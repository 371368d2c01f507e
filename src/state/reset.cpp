// A reset: its argument checks, the construction proper, and the scenario arguments, in that
// order.

#include <algorithm>
#include <numeric>

#include "state/battle_state.hpp"
#include "state/valid_battle.hpp"

namespace skirmosim::state {

using fixed::mul;

namespace {

std::string str(std::int64_t v) { return std::to_string(v); }

// Fisher-Yates from the back over positions, a draw below i for each i from n down to 2.
void shuffle_positions(Rng& rng, std::vector<std::size_t>& v) {
  // Position i - 1 is settled once its swap is done, and j may equal i - 1, which leaves the entry
  // in place. For [0, 1, 2], draws of 0 and then 1 give [2, 1, 0]. A list of zero or one entries
  // takes no draw from the generator.
  for (std::size_t i = v.size(); i >= 2; --i) {
    const std::uint32_t j = rng.below(static_cast<std::uint32_t>(i));
    std::swap(v[i - 1], v[j]);
  }
}

template <class T>
void permute(std::vector<T>& v, const std::vector<std::size_t>& perm) {
  // A list without one entry per deck card, such as levels or forms left empty, stays as it was.
  // Indexing it through `perm` would read past its end.
  if (v.size() != perm.size()) return;
  std::vector<T> out(v.size());
  // `perm` names the source of each place: {2, 0, 1} turns [a, b, c] into [c, a, b].
  for (std::size_t k = 0; k < perm.size(); ++k) out[k] = v[perm[k]];
  v = std::move(out);
}

}  // namespace

// Takes the highest relative_level among the rarities that have levels and adds one, so relative
// levels 0, 2 and 5 give 6. The first such rarity seeds the maximum, and a catalogue where none
// has levels gives 1.
std::int32_t default_card_level(const card::CardDb& cards) {
  std::optional<std::int32_t> best;
  for (const auto& r : cards.rarities)
    if (r.level_count > 0) best = std::max(best.value_or(r.relative_level), r.relative_level);
  return best ? *best + 1 : 1;
}

namespace {

// The construction's config from the arguments it checks, written into `cfg`.
Status reset_config(const ResetContext& ctx, const ResetArgs& args, BattleConfig& cfg) {
  const card::CardDb& db = *ctx.cards;
  if (args.decks.size() != 2) return err("decks must be [blue, red]");
  if (args.forms && args.forms->size() != 2) return err("forms must be [blue, red]");
  for (std::size_t side = 0; side < 2; ++side)
    for (std::int64_t id : args.decks[side]) {
      // An id is an index into the catalogue, valid from 0 to size - 1. The sign is tested first
      // because the comparison with the size is unsigned.
      if (id < 0 || static_cast<std::uint64_t>(id) >= ctx.catalogue.size())
        return err("unknown card id " + str(id));
      // Names are appended, so cfg.decks must come in empty.
      cfg.decks[side].push_back(db.row(ctx.catalogue[static_cast<std::size_t>(id)]).name);
    }
  const std::int32_t fallback = default_card_level(db);
  const std::int32_t card_level = ctx.card_level.value_or(fallback);
  // Without its own setting the tower level follows the card level, whether that was given or is
  // the fallback: a card level of 11 alone makes both 11.
  const std::int32_t tower_level = ctx.tower_level ? *ctx.tower_level : card_level;
  cfg.card_level = {card_level, card_level};
  cfg.tower_level = {tower_level, tower_level};
  if (args.levels) {
    if (args.levels->size() != 2) return err("levels must be [blue, red]");
    for (std::size_t side = 0; side < 2; ++side) {
      const auto& l = (*args.levels)[side];
      // An empty list means no levels of its own for that side. The deck it is measured against
      // was filled by the id loop above, so that loop has to run first.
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
  // The calibration arrives as a result that may hold an error, so it is tested before its value
  // is copied. The model fields further down read that copy.
  if (!ctx.calib->ok()) return err(ctx.calib->error());
  cfg.calib = ctx.calib->value();
  if (args.forms) cfg.forms = {(*args.forms)[0], (*args.forms)[1]};
  switch (args.shuffle) {
    case 0:
      break;
    case 1:
      // Only the flag is set here; the deck order in the config does not change.
      cfg.shuffle_decks = true;
      break;
    // Both sides get the same permutation, so cards that shared a position before still share one
    // after. Forms and levels move with their cards, which is why they are copied into `cfg`
    // before this point. The generator is a local one seeded from the battle's seed, so the same
    // seed gives the same order.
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
  return {};
}

// The scenario arguments, laid on the constructed battle, and the battle they make asked once
// more.
Status lay_scenario(const ResetContext& ctx, const ResetArgs& args, BattleState& s) {
  const card::CardDb& db = *ctx.cards;
  const Calib& c = s.config.calib;
  if (args.start_tick != 0) {
    s.tick = args.start_tick;
    // A late start lands in overtime only when the calibration has at least one second of it. With
    // tick_ms 50 and regular_time_s 180, tick 3600 is 180000 ms and counts as overtime, while tick
    // 3599 is 179950 ms and does not.
    s.overtime = c.overtime_s >= 1 && mul<std::int64_t>(args.start_tick, c.tick_ms) >=
                                          mul<std::int64_t>(c.regular_time_s, 1000);
  }
  if (args.elixir_milli) {
    if (args.elixir_milli->size() != 2) return err("elixir_milli must have two entries");
    // The elixir is clamped between none and the cap, which a negative cap leaves empty.
    if (c.max_mana < 0)
      return err("elixir_milli cannot be set under match.MAX_MANA = " + str(c.max_mana) +
                 ": no elixir lies between none and the cap");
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
        // Index 0 of each side is the king tower, which needs at least 1 hp. The other two may be
        // given 0 or less, which removes them.
        if (k == 0 && hp < 1) return err("a battle cannot start with a destroyed king tower");
        // The id is dereferenced only past this test, so a tower that does not stand ignores its
        // entry.
        if (!s.standing(id)) continue;
        if (hp >= 1) {
          s.ents.hp[id->index] = hp;
        } else if (s.ents.despawn(*id)) {
          s.towers_down[side][k] = true;
          // The spatial index was built with the tower in it and would go on listing the removed
          // entity.
          s.spatial.rebuild(s.ents);
        }
      }
  }
  std::vector<ScenarioSpawn> specs;
  for (const auto& [team, card, x, y, hp] : args.spawns) {
    if (team != 0 && team != 1) return err("bad spawn team " + str(team));
    if (card < 0 || static_cast<std::uint64_t>(card) >= ctx.catalogue.size())
      return err("unknown card id " + str(card));
    // A negative hp means none was given, and the unit then keeps the hitpoints it is created
    // with. `specs` keeps the order of args.spawns, so an index the batch refuses points at the
    // caller's own entry.
    specs.push_back(ScenarioSpawn{team_of_index(static_cast<std::size_t>(team)),
                                  db.row(ctx.catalogue[static_cast<std::size_t>(card)]).name,
                                  Vec2{x, y},
                                  hp >= 0 ? std::optional<std::int32_t>(hp) : std::nullopt});
  }
  // A spawn past the table's capacity makes nothing: the battle is refused whole.
  decltype(s.scenario_spawn_batch(specs)) made;
  try {
    made = s.scenario_spawn_batch(specs);
  } catch (const entity::TableFull&) {
    return err("reset builds a battle no tick can run: ents would hold more than the " +
               str(static_cast<std::int64_t>(entity::CAPACITY)) + " slots a table holds");
  }
  if (auto* refused = std::get_if<std::pair<std::size_t, DeployError>>(&made)) {
    const ScenarioSpawn& sp = specs[refused->first];
    return err("spawn " + sp.card + " at (" + str(sp.pos.x) + ", " + str(sp.pos.y) +
               "): " + debug_string(refused->second));
  }
  // Each argument was checked on its own; the battle they make together is asked once more. The
  // construction derived the setup from these decks and levels.
  if (Status ok = check_battle(s, SetupOrigin::Derived); !ok.ok()) {
    std::string why = ok.error();
    // The shared check can word its errors for a load; the ten characters of that prefix are cut
    // so the message speaks of the reset.
    if (why.starts_with("snapshot: ")) why.erase(0, 10);
    return err("reset builds a battle no tick can run: " + why);
  }
  return {};
}

}  // namespace

// Runs the three steps in order and stops at the first error. `into` should be a fresh state,
// since the config step appends to its decks and leaves some fields alone when their argument is
// absent. After an error it may be partly built and is to be discarded.
Status reset_battle(const ResetContext& ctx, const ResetArgs& args, BattleState& into) {
  require(ctx.cards != nullptr && ctx.calib != nullptr, "a reset needs a catalogue and a calib");
  SK_TRY(reset_config(ctx, args, into.config));
  SK_TRY(BattleState::construct(into, args.seed, args.spawns.size(), ctx.checked));
  return lay_scenario(ctx, args, into);
}

Result<BattleState> reset_battle(const ResetContext& ctx, const ResetArgs& args) {
  BattleState s;
  SK_TRY(reset_battle(ctx, args, s));
  return s;
}

}  // namespace skirmosim::state

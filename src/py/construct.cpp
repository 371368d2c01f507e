/*
 * Turns the host's construction arguments into a configured `Battle`, and later into the
 * calibration it runs with. `Battle::build` applies ledger overrides, translates strategy texts to
 * codes, loads the card table, settles the catalogue, checks levels and derives the lookup maps,
 * in that order; bad input leaves through a Python exception. `battle_calib` then layers the
 * stored codes over the overridden or shipped ledger and validates the result. A strategy that was
 * not given is stored as a keep-ledger code, which is how the second stage knows to leave that
 * setting alone.
 */
#include "py/construct.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "debug.hpp"
#include "embedded.hpp"
#include "py/catalogue.hpp"
#include "py/py.hpp"

namespace skirmosim::py {

namespace {

[[noreturn]] void value_error(std::string text) { raise(PyExc_ValueError, std::move(text)); }

// The order of the catalogue when the caller names no cards; names without a row are passed over.
constexpr std::array<std::string_view, 136> FIXED_ORDER = {
    "Knight", "Archer", "Goblins", "Giant", "Ironclad", "Minions", "Balloon", "Witch",
    "Barbarians", "Golem", "Skeletons", "Valkyrie", "SkeletonArmy", "Bomber", "Fusilier",
    "BabyDragon", "Prince", "Wizard", "MiniIronclad", "SpearGoblins", "GiantSkeleton",
    "BoarRider", "MinionHorde", "IceWizard", "CourtGiant", "SkeletonWarriors", "Princess",
    "DarkPrince", "ThreeFusiliers", "MagmaHound", "IceSpirits", "FireSpirits", "Miner",
    "ZapMachine", "Bowler", "RageBarbarian", "BattleRam", "InfernoDragon", "IceGolemite",
    "MegaMinion", "BlowdartGoblin", "GoblinGang", "VoltWizard", "AngryBarbarians", "Hunter",
    "AxeMan", "Assassin", "CourtRecruits", "DarkWitch", "Bats", "Ghost", "RamRider",
    "MiniArcwagons", "Rascals", "MovingCannon", "GrandKnight", "SkeletonBalloon", "DartBarrell",
    "Wallbreakers", "CourtBoars", "GoblinGiant", "Fisherman", "EliteArcher", "VoltDragon",
    "Firecracker", "SturdyMiner", "EssenceGolem", "BattleHealer", "BoneMonarch",
    "ArcherMatriarch", "GildedKnight", "SuperIceGolemite", "Monk", "SuperArcher",
    "CourtRecruits_Chess", "SkeletonDragons", "SuperBoarRiderVeteran", "WitchMother",
    "VoltSpirit", "VoltGiant", "PrinceBuff", "Phoenix", "TriWizards", "GoblinDemolisher",
    "GoblinMachine", "SuspiciousBush", "SuperKnight", "SkeletonWarriors_SpookyChess",
    "GiantBuffer", "Berserker", "MergeMaiden_Normal", "MergeMaiden_Mounted", "Ronin", "Cannon",
    "GoblinHut", "Mortar", "InfernoTower", "BombTower", "BarbarianHut", "Coil",
    "Elixir Collector", "Ballista", "Tombstone", "FirespiritHut", "BarbarianLauncher",
    "GoblinCage", "GoblinDrill", "GoblinPartyHut", "Fireball", "Arrows", "Rage", "Rocket",
    "GoblinBarrel", "Freeze", "Mirror", "Lightning", "Zap", "Poison", "Graveyard", "Log",
    "Tornado", "Clone", "Earthquake", "BarbLog", "Heal", "Snowball", "CourtDelivery",
    "WarmSpell", "DarkMagic", "GoblinCurse", "MergeMaiden", "Vines", "MinionGiant",
    "YoungPrince", "GoblinColossus", "ChiefBandit"};

// One text-valued argument and its codes. `battle_calib` casts a code straight to the matching
// `state` enum, so the order of `texts` has to follow that enum's values, and `absent` has to
// differ from each code in use.
struct Strategy {
  const char* argument;
  std::array<std::string_view, 3> texts;  // index = the code; empty past the last
  uint8_t absent;
};

constexpr Strategy PATH_SEARCH{"path_search", {"client16402", "trace_fitted_astar", ""},
                               KEEP_LEDGER};
// This argument has three texts, codes 0 to 2, and its own keep-ledger code, which `battle_calib`
// must compare against instead of `KEEP_LEDGER`.
constexpr Strategy GROUND_Y_CLAMP{
    "ground_y_clamp",
    {"client16402_deploy_column_range", "deploy_column_range_own_frame", "none"},
    KEEP_LEDGER_Y_CLAMP};
constexpr Strategy GROUND_DEPLOY_POINT{"ground_deploy_point", {"client16402_one_unit", "none", ""},
                                       KEEP_LEDGER};
constexpr Strategy DEATH_SPAWN_PUSHBACK{"death_spawn_pushback",
                                        {"not_read", "client_ring_slide", ""}, KEEP_LEDGER};
constexpr Strategy TAP_SNAP{"tap_snap", {"none", "client16402_tile_centre", ""}, KEEP_LEDGER};

// Returns the position of the matching text, so `trace_fitted_astar` gives 1 for `path_search`.
// Unused slots are skipped, so an empty argument cannot match one and is refused like an unknown
// text.
uint8_t strategy_code(const Strategy& s, const std::optional<std::string>& given) {
  if (!given) return s.absent;
  for (std::size_t i = 0; i < s.texts.size(); ++i)
    if (!s.texts[i].empty() && s.texts[i] == *given) return static_cast<uint8_t>(i);
  value_error(std::string(s.argument) + " " + quoted(*given) + " has no engine implementation");
}

void apply_overrides(Battle& b, const std::vector<std::pair<std::string, std::string>>& given) {
  // Without overrides `calib_override` stays unset, and `battle_calib` falls back to the shipped
  // ledger.
  if (given.empty()) return;
  auto parsed = json::parse(embedded::calibration_json());
  if (!parsed.ok()) value_error("the compiled-in ledger: " + parsed.error());
  json::Value ledger = std::move(parsed).value();
  for (const auto& [key, text] : given) {
    // Only the first dot splits the key: `a.b.c` means entry `b.c` in section `a`.
    const std::size_t dot = key.find('.');
    if (dot == std::string::npos)
      value_error(quoted(key) + ": an override is named `section.KEY`");
    json::Value* section = ledger.get(std::string_view(key).substr(0, dot));
    json::Value* entry = section && section->is_object() && section->size() > 0
                             ? section->get(std::string_view(key).substr(dot + 1))
                             : nullptr;
    if (!entry || !entry->is_object())
      value_error(quoted(key) + " is not a key in the ledger, and an override cannot add one");
    // Only `value` is replaced; the other members of the entry stay as they are.
    json::Value* value = entry->get("value");
    if (!value) value_error(quoted(key) + " has no `value` to override");
    // The text must itself be JSON, so a string value needs its own quotes: a bare word such as
    // `none` is refused here.
    auto v = json::parse(text);
    if (!v.ok())
      value_error(quoted(key) + ": " + quoted(text) + " is not JSON (" + v.error() +
                  "); pass json.dumps(value)");
    *value = v.value();
    // The ledger took its copy just above, so the parsed value can be moved now. When a key is
    // repeated, the last value wins both here and in the ledger.
    b.overrides.insert_or_assign(key, std::move(v).value());
  }
  // The edited tree is written back to text and loaded as a whole, so a value that is valid JSON
  // but not acceptable to the loader is reported here, after all overrides are in place.
  auto calib = state::Calib::from_json(json::write(ledger));
  if (!calib.ok()) value_error("the overridden ledger does not load: " + calib.error());
  b.calib_override = std::move(calib).value();
}

// The catalogue ids of the caller's names, or of every playable base card.
std::vector<uint16_t> resolve_cards(const card::CardDb& db,
                                    const std::optional<std::vector<std::string>>& names) {
  // Holds row numbers; the position of a row in this list becomes its catalogue id, so the order
  // built here is what the host sees.
  std::vector<uint16_t> rows;
  if (names) {
    rows.reserve(names->size());
    for (const std::string& name : *names) {
      auto r = db.index(name);
      if (!r) {
        // Stands unless `skipped_cards` recorded a more specific reason for this name.
        std::string reason = "not in cards.json";
        for (const auto& [refused, why] : db.skipped_cards)
          if (refused == name) {
            reason = why;
            break;
          }
        value_error("card " + quoted(name) + " is not simulable: " + reason);
      }
      const card::CardDef& def = db.row(*r);
      // The tests below look at the row the name resolved to, not at the caller's text.
      if (def.name == "KingTower" || def.name == "PrincessTower")
        value_error(quoted(name) + " is a crown tower, not a card");
      if (def.form_of)
        value_error(quoted(name) +
                    " is a hero form: name its base card and mark it with form 2 in reset's forms");
      if (def.summon_only) value_error(quoted(name) + " is a unit a spell releases, not a card");
      if (def.evo)
        value_error(quoted(name) +
                    " is an evolved form: list its base card and mark it in reset's forms");
      rows.push_back(*r);
    }
    return rows;
  }
  std::vector<uint16_t> candidates;
  for (std::size_t i = 0; i < db.rows.size(); ++i) {
    const card::CardDef& def = db.rows[i];
    if (def.name == "KingTower" || def.name == "PrincessTower" || def.summon_only || def.evo)
      continue;
    // Keeps a row only if its name resolves back to it, so rows sharing a name yield at most one
    // candidate.
    if (db.index(def.name) != static_cast<uint16_t>(i)) continue;
    candidates.push_back(static_cast<uint16_t>(i));
  }
  std::vector<bool> taken(candidates.size(), false);
  // Names without a candidate leave no gap: with Knight, Archer and Goblins present Goblins gets
  // id 2, and without Archer it gets id 1.
  for (std::string_view name : FIXED_ORDER)
    for (std::size_t c = 0; c < candidates.size(); ++c)
      if (!taken[c] && db.rows[candidates[c]].name == name) {
        taken[c] = true;
        rows.push_back(candidates[c]);
        break;
      }
  // Candidates that `FIXED_ORDER` does not name follow in row order, so they still receive ids,
  // after the named ones.
  for (std::size_t c = 0; c < candidates.size(); ++c)
    if (!taken[c]) rows.push_back(candidates[c]);
  return rows;
}

// A missing tower row is a fault in the card data and raises RuntimeError, while a level the tower
// cannot take is the caller's and raises ValueError.
void check_tower_level(const card::CardDb& db, std::string_view tower, int32_t level) {
  auto r = db.index(tower);
  if (!r) raise(PyExc_RuntimeError, "cards.json has no " + std::string(tower));
  std::vector<std::pair<uint16_t, int32_t>> visited;
  auto ok = db.check_levels_at(*r, level, visited);
  if (!ok.ok()) value_error("tower_level " + std::to_string(level) + ": " + ok.error());
}

}  // namespace

std::string quoted(std::string_view s) {
  debug::DebugText t;
  t.text(s);
  return t.take();
}

int32_t default_level(const card::CardDb& db) {
  // Takes the highest `relative_level` among rarities that have levels, plus one. Relative levels
  // 0, 2 and 5 give 6, and a rarity with `level_count` 0 is ignored; with none left the result is
  // 1.
  std::optional<int32_t> best;
  for (const card::RarityRow& r : db.rarities)
    if (r.level_count > 0 && (!best || r.relative_level > *best)) best = r.relative_level;
  return best ? *best + 1 : 1;
}

Battle Battle::build(BuildArgs args) {
  Battle b;
  b.slot_of_k = args.slot_of_k;
  b.level = args.level;
  b.tower_level = args.tower_level;
  apply_overrides(b, args.calibration_overrides);

  b.path_search = strategy_code(PATH_SEARCH, args.path_search);
  b.ground_y_clamp = strategy_code(GROUND_Y_CLAMP, args.ground_y_clamp);
  b.ground_deploy_point = strategy_code(GROUND_DEPLOY_POINT, args.ground_deploy_point);
  b.death_spawn_pushback = strategy_code(DEATH_SPAWN_PUSHBACK, args.death_spawn_pushback);
  b.tap_snap = strategy_code(TAP_SNAP, args.tap_snap);

  auto loaded = card::CardDb::from_json_str();
  if (!loaded.ok()) raise(PyExc_RuntimeError, "cards.json: " + loaded.error());
  // A reference into `loaded`, valid for use only until the table is moved out at the end.
  const card::CardDb& db = loaded.value();

  b.catalogue_rows = resolve_cards(db, args.card_names);
  // Duplicates are found by row, so two names that resolve to the same row are refused as well.
  // `ids_of_indices` relies on this, since a row can hold only one id.
  std::vector<bool> seen(db.rows.size(), false);
  for (uint16_t r : b.catalogue_rows) {
    if (seen[r]) value_error("card " + quoted(db.row(r).name) + " listed twice");
    seen[r] = true;
  }

  const int32_t level = args.level ? *args.level : default_level(db);
  for (uint16_t r : b.catalogue_rows) {
    // Fresh for each card, so one card's check does not inherit rows visited for another.
    std::vector<std::pair<uint16_t, int32_t>> visited;
    auto ok = db.check_levels_at(r, level, visited);
    if (!ok.ok()) value_error("level " + std::to_string(level) + ": " + ok.error());
  }
  // Without a tower level the towers take the card level, whether that was given or defaulted:
  // level 9 alone also checks both towers at 9.
  const int32_t tower_level = args.tower_level ? *args.tower_level : level;
  check_tower_level(db, "KingTower", tower_level);
  check_tower_level(db, "PrincessTower", tower_level);

  b.card_ids = ids_of_indices(db, b.catalogue_rows);
  auto [types, of_row] = unit_types_of(db.rows);
  b.unit_types = std::move(types);
  b.unit_type_of_row = std::move(of_row);
  // Has to come after everything that reads `db`, because the move empties the table it refers to.
  b.cards = std::make_shared<const card::CardDb>(std::move(loaded).value());
  return b;
}

Result<state::Calib> Battle::battle_calib() const {
  // Works on a copy, so repeated calls start from the same ledger. The strategy codes are applied
  // afterwards and therefore beat a calibration override of the same setting.
  state::Calib c = calib_override ? *calib_override : state::Calib::shipped();
  if (path_search != KEEP_LEDGER) {
    c.path_search = static_cast<state::PathSearch>(path_search);
    // Choosing this search by argument also fixes four knockback and pushback settings, replacing
    // ledger overrides of them. A ledger that selects it by itself does not pass through here.
    if (c.path_search == state::PathSearch::TraceFittedAstar) {
      c.knock_law = state::KnockLaw::FixedDistance;
      c.knock_stacking = state::KnockStacking::VectorSum;
      c.knock_zero_vector = state::KnockZeroVector::CasterForward;
      c.attack_pushback = state::AttackPushback::None;
    }
  }
  if (ground_y_clamp != KEEP_LEDGER_Y_CLAMP)
    c.formation_ground_y_clamp = static_cast<state::GroundYClamp>(ground_y_clamp);
  if (ground_deploy_point != KEEP_LEDGER)
    c.formation_ground_deploy_point = static_cast<state::GroundDeployPoint>(ground_deploy_point);
  if (death_spawn_pushback != KEEP_LEDGER)
    c.death_spawn_pushback = static_cast<state::DeathSpawnPushback>(death_spawn_pushback);
  if (tap_snap != KEEP_LEDGER) c.placement_tap_snap = static_cast<state::TapSnap>(tap_snap);
  // Validation runs last, so it sees the final combination of ledger and arguments. A failure is
  // returned as an error, not raised as a Python exception.
  auto ok = c.validate();
  if (!ok.ok()) return std::move(ok).take_error();
  return c;
}

// Follows the same rule as `build`, so it reports the level that was checked there. Without an
// explicit level it reads `cards`, which must already be set.
int32_t Battle::card_level() const { return level ? *level : default_level(*cards); }

int32_t Battle::tower_level_or_default() const {
  return tower_level ? *tower_level : card_level();
}

}  // namespace skirmosim::py

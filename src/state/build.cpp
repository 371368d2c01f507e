/*
 * Turns the caller's arguments into a Battle: tower slots, ledger overrides, strategy codes, card
 * rows and level checks, then the calibration and the corrected catalogue made from them. The
 * first bad argument ends the build, and the result says whether the caller's input or the
 * compiled-in card table was at fault. Two things are shared by the whole process: a parsed ledger
 * that overrides change briefly under a lock, and a catalogue that is loaded once and then only
 * read. A calibration that fails validation does not end the build; its error is stored in the
 * Battle.
 */
#include "state/build.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/debug.hpp"
#include "core/embedded.hpp"
#include "ledger/calib_tree.hpp"
#include "state/catalogue.hpp"

namespace skirmosim::state {

namespace {

// The order of the catalogue when the caller names no cards; names without a row are passed over.
// clang-format off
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
// clang-format on

struct Strategy {
  // One option: the argument name used in errors, the accepted texts, and the code for an option
  // not given. calib_of casts the code straight to an enum, so the order of the texts must match
  // that enum's values.
  const char* argument;
  std::array<std::string_view, 3> texts;  // index = the code; empty past the last
  std::uint8_t absent;
};

constexpr Strategy PATH_SEARCH{
    "path_search", {"client16402", "trace_fitted_astar", ""}, KEEP_LEDGER};
// All three codes 0, 1 and 2 are taken here, so the value for "not given" must differ from each of
// them.
constexpr Strategy GROUND_Y_CLAMP{
    "ground_y_clamp",
    {"client16402_deploy_column_range", "deploy_column_range_own_frame", "none"},
    KEEP_LEDGER_Y_CLAMP};
constexpr Strategy GROUND_DEPLOY_POINT{
    "ground_deploy_point", {"client16402_one_unit", "none", ""}, KEEP_LEDGER};
constexpr Strategy DEATH_SPAWN_PUSHBACK{
    "death_spawn_pushback", {"not_read", "client_ring_slide", ""}, KEEP_LEDGER};
// "none" has no fixed code: it is 0 here, 1 for ground_deploy_point and 2 for ground_y_clamp.
constexpr Strategy TAP_SNAP{"tap_snap", {"none", "client16402_tile_centre", ""}, KEEP_LEDGER};

// The match is exact. For path_search, "trace_fitted_astar" gives 1 and no value gives
// KEEP_LEDGER. Unused slots are skipped, so an empty text is refused and does not match one of
// them.
Result<std::uint8_t> strategy_code(const Strategy& s, const std::optional<std::string>& given) {
  if (!given) return s.absent;
  for (std::size_t i = 0; i < s.texts.size(); ++i)
    if (!s.texts[i].empty() && s.texts[i] == *given) return static_cast<std::uint8_t>(i);
  return err(std::string(s.argument) + " " + quoted(*given) + " has no engine implementation");
}

// The strategy options' codes, in the order the constructor lists them.
Status set_strategies(Battle& b, const BuildArgs& args) {
  // Holds references, so no option text is copied.
  const std::pair<const Strategy&, const std::optional<std::string>&> options[] = {
      {PATH_SEARCH, args.path_search},
      {GROUND_Y_CLAMP, args.ground_y_clamp},
      {GROUND_DEPLOY_POINT, args.ground_deploy_point},
      {DEATH_SPAWN_PUSHBACK, args.death_spawn_pushback},
      {TAP_SNAP, args.tap_snap}};
  // Runs parallel to options: entry i receives the code of option i, so both lists must be changed
  // together.
  std::uint8_t* const codes[] = {&b.path_search, &b.ground_y_clamp, &b.ground_deploy_point,
                                 &b.death_spawn_pushback, &b.tap_snap};
  for (std::size_t i = 0; i < std::size(options); ++i) {
    auto code = strategy_code(options[i].first, options[i].second);
    // Codes already written stay in b, which does no harm because build_battle drops b on a
    // refusal.
    if (!code.ok()) return std::move(code).take_error();
    *codes[i] = *code;
  }
  return {};
}

// Each side's host slots of its towers k = 0, 1, 2: the list must name every slot once.
Result<std::array<std::array<std::uint8_t, 3>, 2>> checked_slots(
    const std::array<std::array<std::int32_t, 3>, 2>& given) {
  std::array<std::array<std::uint8_t, 3>, 2> out{};
  for (std::size_t side = 0; side < 2; ++side) {
    std::array<bool, 3> seen{};
    for (std::size_t k = 0; k < 3; ++k) {
      const std::int32_t v = given[side][k];
      // The range test comes first, so a negative or large v never indexes seen. Three values in
      // range without a repeat must be 0, 1 and 2 in some order. For [0, 2, 2], k = 2 finds
      // seen[2] already set and the list is refused.
      if (v < 0 || v > 2 || seen[static_cast<std::size_t>(v)]) {
        const auto& l = given[side];
        return err("slot_of_k[" + std::to_string(side) + "] must list the slots 0, 1 and 2 once " +
                   "each, not [" + std::to_string(l[0]) + ", " + std::to_string(l[1]) + ", " +
                   std::to_string(l[2]) + "]");
      }
      seen[static_cast<std::size_t>(v)] = true;
      out[side][k] = static_cast<std::uint8_t>(v);
    }
  }
  return out;
}

// The compiled-in ledger, parsed once per process. A construction with overrides lays their
// values into this one tree for its load and takes them out again, where a copy of the whole tree
// would cost more than the load: the load reads what the copy would have held. The lock makes
// one construction at a time see the overridden tree.
struct ShippedLedger {
  std::mutex lock;
  // A failed parse is kept as well, and every later build with overrides reports it.
  Result<json::Value> tree = json::parse(embedded::calibration_json());
};

// The static is created on the first call, and the language makes that safe between threads. Use
// of the tree afterwards still needs the lock.
ShippedLedger& shipped_ledger() {
  static ShippedLedger cell;
  return cell;
}

// The values laid into the shipped tree, each put back on leaving, the last laid first; a key
// overridden twice gets its own value back.
class LaidValues {
 public:
  LaidValues() = default;
  // A copy would put the same values back a second time and so undo the restoring.
  LaidValues(const LaidValues&) = delete;
  LaidValues& operator=(const LaidValues&) = delete;
  ~LaidValues() {
    // With a value of 5 overridden by 7 and then 9, the list holds 5 and 7. Backwards, the slot
    // goes from 9 to 7 to 5; forwards it would end at 7.
    for (auto it = laid_.rbegin(); it != laid_.rend(); ++it) std::swap(*it->first, it->second);
  }
  void lay(json::Value* slot, json::Value v) {
    // The entry is added before the swap, so if growing the list throws, the tree is still
    // untouched. After the swap the entry holds the old value.
    laid_.emplace_back(slot, std::move(v));
    std::swap(*slot, laid_.back().second);
  }

 private:
  std::vector<std::pair<json::Value*, json::Value>> laid_;
};

// The compiled-in ledger with the caller's overrides, loaded; none without overrides.
Result<std::optional<Calib>> overridden_calib(
    Battle& b, const std::vector<std::pair<std::string, std::string>>& given) {
  // Returns before the lock and the parse, so a build without overrides never waits for another.
  // calib_of then uses the shipped calibration.
  if (given.empty()) return std::optional<Calib>();
  ShippedLedger& shipped = shipped_ledger();
  const std::lock_guard<std::mutex> held(shipped.lock);
  if (!shipped.tree.ok()) return err("the compiled-in ledger: " + shipped.tree.error());
  json::Value& ledger = *shipped.tree;
  // Declared after the lock, so that the tree is whole again before another construction runs.
  LaidValues laid;
  for (const auto& [key, text] : given) {
    // Splits at the first dot only: `a.b.c` means key `b.c` in section `a`.
    const std::size_t dot = key.find('.');
    if (dot == std::string::npos) return err(quoted(key) + ": an override is named `section.KEY`");
    json::Value* section = ledger.get(std::string_view(key).substr(0, dot));
    // A missing section, a section that is not an object and a missing key all end as a null entry
    // and share one message.
    json::Value* entry = section && section->is_object() && section->size() > 0
                             ? section->get(std::string_view(key).substr(dot + 1))
                             : nullptr;
    if (!entry || !entry->is_object())
      return err(quoted(key) + " is not a key in the ledger, and an override cannot add one");
    // Only the entry's `value` is replaced; its other members stay as they are.
    json::Value* value = entry->get("value");
    if (!value) return err(quoted(key) + " has no `value` to override");
    // The text has to be JSON, so 12 works as it is, while a string needs its own double quotes.
    auto v = json::parse(text);
    if (!v.ok())
      return err(quoted(key) + ": " + quoted(text) + " is not JSON (" + v.error() +
                 "); pass json.dumps(value)");
    // The tree gets a copy first, and only then is the original moved into b.overrides; the other
    // way round would lay a moved-from value. For a key given twice the later value wins in both
    // places.
    laid.lay(value, v.value());
    b.overrides.insert_or_assign(key, std::move(v).value());
  }
  // Must run while the values are laid, since they are swapped out again when this function
  // returns, on the error paths too.
  auto calib = calib_from_tree(ledger);
  if (!calib.ok()) return err("the overridden ledger does not load: " + calib.error());
  return std::optional<Calib>(std::move(calib).value());
}

// The catalogue ids of the caller's names, or of every playable base card.
Result<std::vector<std::uint16_t>> resolve_cards(
    const card::CardDb& db, const std::optional<std::vector<std::string>>& names) {
  std::vector<std::uint16_t> rows;
  // A given list keeps the caller's order. An empty list counts as given and yields no rows, while
  // an absent one selects the default set below.
  if (names) {
    for (const std::string& name : *names) {
      auto r = db.index(name);
      if (!r) {
        // The default reason, replaced when the catalogue noted why it left this card out.
        std::string reason = "not in cards.json";
        for (const auto& [refused, why] : db.skipped_cards)
          if (refused == name) {
            reason = why;
            break;
          }
        return err("card " + quoted(name) + " is not simulable: " + reason);
      }
      // The name exists but may not be playable by itself. The first test that applies decides the
      // message.
      const card::CardDef& def = db.row(*r);
      if (def.name == "KingTower" || def.name == "PrincessTower")
        return err(quoted(name) + " is a crown tower, not a card");
      if (def.form_of)
        return err(quoted(name) +
                   " is a hero form: name its base card and mark it with form 2 in reset's forms");
      if (def.summon_only) return err(quoted(name) + " is a unit a spell releases, not a card");
      if (def.evo)
        return err(quoted(name) +
                   " is an evolved form: list its base card and mark it in reset's forms");
      rows.push_back(*r);
    }
    // Every name resolves before a repeat is named.
    std::vector<bool> seen(db.rows.size(), false);
    // Compares rows and not spellings, so two names that lead to the same row would count as a
    // repeat.
    for (std::uint16_t r : rows) {
      if (seen[r]) return err("card " + quoted(db.row(r).name) + " listed twice");
      seen[r] = true;
    }
    return rows;
  }
  std::vector<std::uint16_t> candidates;
  for (std::size_t i = 0; i < db.rows.size(); ++i) {
    const card::CardDef& def = db.rows[i];
    if (def.name == "KingTower" || def.name == "PrincessTower" || def.summon_only || def.evo)
      continue;
    // Keeps a row only if looking up its name leads back to that row, so a further row with the
    // same name is not listed twice.
    if (db.index(def.name) != static_cast<std::uint16_t>(i)) continue;
    candidates.push_back(static_cast<std::uint16_t>(i));
  }
  // Marks the candidates already placed. If the candidates were Archer, Knight and a card absent
  // from FIXED_ORDER, the result would be Knight, Archer and then that card.
  std::vector<bool> taken(candidates.size(), false);
  for (std::string_view name : FIXED_ORDER)
    for (std::size_t c = 0; c < candidates.size(); ++c)
      if (!taken[c] && db.rows[candidates[c]].name == name) {
        taken[c] = true;
        rows.push_back(candidates[c]);
        break;
      }
  // Cards that FIXED_ORDER does not name follow in catalogue order, so a new card is still
  // included and the order of the others does not change.
  for (std::size_t c = 0; c < candidates.size(); ++c)
    if (!taken[c]) rows.push_back(candidates[c]);
  return rows;
}

// The calibration of the object: the (overridden) ledger with the strategy options applied.
Result<Calib> calib_of(const Battle& b, std::optional<Calib> overridden) {
  // The ledger values come first and the options are written over them, so an option wins over an
  // override of the same setting.
  Calib c = overridden ? std::move(*overridden) : Calib::shipped();
  if (b.path_search != KEEP_LEDGER) {
    c.path_search = static_cast<PathSearch>(b.path_search);
    // This choice brings four knock and pushback settings with it, replacing what the ledger says.
    // It happens only when the caller passes the option; a ledger that itself selects this search
    // keeps its own four.
    if (c.path_search == PathSearch::TraceFittedAstar) {
      c.knock_law = KnockLaw::FixedDistance;
      c.knock_stacking = KnockStacking::VectorSum;
      c.knock_zero_vector = KnockZeroVector::CasterForward;
      c.attack_pushback = AttackPushback::None;
    }
  }
  if (b.ground_y_clamp != KEEP_LEDGER_Y_CLAMP)
    c.formation_ground_y_clamp = static_cast<GroundYClamp>(b.ground_y_clamp);
  if (b.ground_deploy_point != KEEP_LEDGER)
    c.formation_ground_deploy_point = static_cast<GroundDeployPoint>(b.ground_deploy_point);
  if (b.death_spawn_pushback != KEEP_LEDGER)
    c.death_spawn_pushback = static_cast<DeathSpawnPushback>(b.death_spawn_pushback);
  if (b.tap_snap != KEEP_LEDGER) c.placement_tap_snap = static_cast<TapSnap>(b.tap_snap);
  // Checked last, so that the combination of ledger and options is what gets validated.
  auto ok = c.validate();
  if (!ok.ok()) return std::move(ok).take_error();
  return c;
}

// The compiled-in catalogue and its unit-type vocabulary, built once per process.
struct CompiledIn {
  // Starts as an error because the loader decides the outcome; both of its paths overwrite it.
  Result<card::SharedCardDb> cards = err("");
  std::vector<std::string> unit_types;
  std::vector<std::int32_t> unit_type_of_row;
};

// The lambda runs once, on the first call. A load failure is kept too, so later calls return the
// same error without trying again.
const CompiledIn& compiled_in() {
  static const CompiledIn cell = [] {
    CompiledIn c;
    auto loaded = card::CardDb::from_json_str();
    if (!loaded.ok()) {
      c.cards = err("cards.json: " + loaded.error());
      return c;
    }
    // Has to read the rows before loaded is moved into the sealed catalogue below.
    auto [types, of_row] = unit_types_of(loaded->rows);
    c.unit_types = std::move(types);
    c.unit_type_of_row = std::move(of_row);
    c.cards = card::seal(std::move(loaded).value());
    return c;
  }();
  return cell;
}

// The compiled-in catalogue with the card values of `c`. Every object whose card values are the
// shipped ledger's shares one corrected copy.
Result<CatalogueHandle> overlaid_cards(const Calib& c) {
  // Dereferences without a check: callers must first make sure that the compiled-in cards loaded,
  // as build_battle does.
  const card::SharedCardDb& cards = *compiled_in().cards;
  const Calib shipped = Calib::shipped();
  // Only these three fields matter here, so an override of some unrelated ledger key still gets
  // the shared copy.
  if (c.card_values == shipped.card_values && c.card_values_table == shipped.card_values_table &&
      c.card_value_overrides == shipped.card_value_overrides) {
    // Built from shipped and not from c, so the cached copy does not depend on which construction
    // came first.
    static const Result<CatalogueHandle> cell = with_card_values(shipped, cards);
    return cell;
  }
  return with_card_values(c, cards);
}

}  // namespace

std::string quoted(std::string_view s) {
  debug::DebugText t;
  t.text(s);
  return t.take();
}

Result<card::SharedCardDb> compiled_in_cards() { return compiled_in().cards; }

Built build_battle(BuildArgs args) {
  // Refused is for arguments the caller can change, CardTable for a compiled-in catalogue that
  // cannot be used.
  const auto refused = [](Error e) { return Built{std::move(e), BuildFailure::Refused}; };
  const auto broken = [](Error e) { return Built{std::move(e), BuildFailure::CardTable}; };
  Battle b;
  auto slots = checked_slots(args.slot_of_k);
  if (!slots.ok()) return refused(std::move(slots).take_error());
  b.slot_of_k = *slots;
  b.level = args.level;
  b.tower_level = args.tower_level;
  // Also records the parsed overrides in b, and holds the ledger lock only for the length of this
  // call.
  auto overridden = overridden_calib(b, args.calibration_overrides);
  if (!overridden.ok()) return refused(std::move(overridden).take_error());
  if (auto ok = set_strategies(b, args); !ok.ok()) return refused(std::move(ok).take_error());

  const CompiledIn& shared = compiled_in();
  // Must precede every use of the catalogue, because the next line dereferences it.
  if (!shared.cards.ok()) return broken(err(shared.cards.error()));
  const card::CardDb& db = **shared.cards;
  auto rows = resolve_cards(db, args.card_names);
  if (!rows.ok()) return refused(std::move(rows).take_error());
  b.catalogue_rows = std::move(rows).value();

  const std::int32_t level = args.level ? *args.level : default_card_level(db);
  std::vector<std::pair<std::uint16_t, std::int32_t>> visited;
  for (std::uint16_t r : b.catalogue_rows) {
    // Emptied for each card so that every check starts from a clean list, while the memory is
    // reused.
    visited.clear();
    auto ok = db.check_levels_at(r, level, visited);
    if (!ok.ok()) return refused(err("level " + std::to_string(level) + ": " + ok.error()));
  }
  // Falls back to the card level, itself given or default: level 11 without a tower level checks
  // the towers at 11. tower_level_or_default follows the same rule.
  const std::int32_t tower_level = args.tower_level ? *args.tower_level : level;
  for (std::string_view tower : {"KingTower", "PrincessTower"}) {
    auto r = db.index(tower);
    // A missing tower is the table's fault, since the caller never names one; a level that does
    // not suit a tower is the caller's.
    if (!r) return broken(err("cards.json has no " + std::string(tower)));
    visited.clear();
    auto ok = db.check_levels_at(*r, tower_level, visited);
    if (!ok.ok())
      return refused(err("tower_level " + std::to_string(tower_level) + ": " + ok.error()));
  }

  b.card_ids = ids_of_indices(db, b.catalogue_rows);
  b.unit_types = shared.unit_types;
  b.unit_type_of_row = shared.unit_type_of_row;
  b.cards = *shared.cards;
  // Has to follow set_strategies, whose codes calib_of reads from b.
  b.calib = calib_of(b, std::move(overridden).value());
  // Skipped when the calibration is an error, which leaves overlaid at its default. Users of the
  // Battle must therefore look at calib first.
  if (b.calib.ok()) b.overlaid = overlaid_cards(*b.calib);
  return Built{std::move(b)};
}

// Reads the catalogue only when no level was given, and in that case cards must already be set.
std::int32_t Battle::card_level() const { return level ? *level : default_card_level(*cards); }

std::int32_t Battle::tower_level_or_default() const {
  return tower_level ? *tower_level : card_level();
}

}  // namespace skirmosim::state

/*
 * Checks that a law, a rule with several named variants, is chosen by exact text and that other
 * texts are refused with a fixed message. The first half hands texts straight to select_variant
 * and its typed form select; the second half goes through pick_variant, which must first find the
 * text in a JSON tree. Loops over all_laws() cover the registry, while two parameterized tables
 * hold single texts and edits of the shipped ledger. That ledger is parsed once and shared, and
 * each edit works on its own copy, so cases do not affect one another. Registry counts are pinned,
 * so adding a law means updating them here.
 */
#include "ledger/laws.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/embedded.hpp"
#include "json/json.hpp"

namespace skirmosim::state {

// A law whose second variant is known to the ledger but not run by the engine.
enum class TestLaw : std::uint8_t { Run, Skipped, Later };
// The specialization has to sit in a namespace that encloses Law, which is why it stands here and
// not in laws_test. The loops over all_laws() require each listed text to be selectable, so a law
// with a skipped variant like this one has to stay out of that list; it is reached through
// law_info and select instead.
template <>
struct Law<TestLaw> {
  static constexpr std::string_view name = "TestLaw";
  // The third part names a member inside the entry's value, so by the pattern tested in
  // MessagesNameTheSelectingMember the path is test.LAW.value.arm.
  static constexpr LedgerKey key{"test", "LAW", "arm"};
  // The false marks "skipped" as not run by the engine. It sits in the middle on purpose of the
  // table below: "later" must still select index 2, which shows that a refused variant keeps its
  // place and does not shift those after it.
  static constexpr LawVariant variants[] = {{"run"}, {"skipped", false}, {"later"}};
  static constexpr TestLaw shipped = TestLaw::Run;
};

}  // namespace skirmosim::state

namespace laws_test {

namespace {

using namespace skirmosim::state;

// Feeds each variant's own text back in and expects its own index. Two variants of one law with
// the same text would fail here, since a single text cannot select both indexes.
TEST(Laws, EveryTextSelectsItsOwnVariant) {
  for (const LawInfo& law : all_laws()) {
    for (std::size_t i = 0; i < law.variants.size(); ++i) {
      auto got = select_variant(law, law.variants[i].text);
      // The streamed message is built only when the assertion fails, so error() is not asked of a
      // successful result.
      ASSERT_TRUE(got.ok()) << law.name << " " << law.variants[i].text << ": " << got.error();
      EXPECT_EQ(*got, i) << law.name << " " << law.variants[i].text;
    }
  }
}

// Uniqueness rests on set::insert, whose second member is false when the element was already
// there. Paths must differ as well as names, because two laws with one path would read the same
// ledger text.
TEST(Laws, RegistryHoldsEachLawOnceWithItsVariantCounts) {
  std::set<std::string_view> names;
  std::set<std::string> paths;
  // Indexed directly by variant count, 0 to 5, and by shipped index, 0 to 3, so the array sizes
  // must grow together with the limits asserted in the loop.
  std::size_t by_count[6] = {};
  std::size_t by_shipped[4] = {};
  for (const LawInfo& law : all_laws()) {
    EXPECT_TRUE(names.insert(law.name).second) << law.name;
    EXPECT_TRUE(paths.insert(law.key.path()).second) << law.key.path();
    // These two must be ASSERT and not EXPECT: they leave the test before a larger number could
    // index past the end of the arrays.
    ASSERT_LE(law.variants.size(), 5u) << law.name;
    ASSERT_LE(law.shipped, 3) << law.name;
    ++by_count[law.variants.size()];
    ++by_shipped[law.shipped];
  }
  // The counts add up to the total, 303 + 46 + 6 + 1 = 356, so no law has fewer than two variants.
  // The shipped indexes do the same: 221 + 120 + 12 + 3 = 356. A new law changes the total and one
  // number in each group.
  EXPECT_EQ(all_laws().size(), 356u);
  EXPECT_EQ(by_count[2], 303u);
  EXPECT_EQ(by_count[3], 46u);
  EXPECT_EQ(by_count[4], 6u);
  EXPECT_EQ(by_count[5], 1u);
  EXPECT_EQ(by_shipped[0], 221u);
  EXPECT_EQ(by_shipped[1], 120u);
  EXPECT_EQ(by_shipped[2], 12u);
  EXPECT_EQ(by_shipped[3], 3u);
}

// One row per case: the law, the text found in the ledger, and the variant it selects
// (nullopt: refused with the standard text).
struct Case {
  LawInfo law;
  std::string text;
  // A row's {} becomes nullopt, while 0 is a present value that means the first variant.
  std::optional<int> variant;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing row. The
// quotes make a leading or trailing blank in the text visible.
void PrintTo(const Case& c, std::ostream* os) { *os << c.law.name << " \"" << c.text << "\""; }

class Selection : public testing::TestWithParam<Case> {};

TEST_P(Selection, MatchesExactlyOrRefuses) {
  const Case& c = GetParam();
  auto got = select_variant(c.law, c.text);
  // Tests whether an index is present, not whether it is nonzero, so a row expecting variant 0
  // still takes this branch.
  if (c.variant) {
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(*got, *c.variant);
  } else {
    ASSERT_FALSE(got.ok());
    // The refused text appears in the message unchanged, blanks included. An empty text therefore
    // leaves two spaces after the equals sign.
    EXPECT_EQ(got.error(), c.law.key.path() + " = " + c.text + " has no engine implementation");
  }
}

// Most refused rows are near misses of a real text: other letter case, a blank at either end,
// hyphens for underscores, camel case, or just a part of it. For example
// "legacy_move_before_attack" selects 1, but its beginning "legacy" is refused, and so is
// "tile_centre", the tail of "client16402_tile_centre". Matching must stay exact; trimming or
// folding case would turn these rows into selections.
INSTANTIATE_TEST_SUITE_P(
    Tables, Selection,
    testing::Values(
        // targeting
        Case{law_info<VariableDamageWalkReach>, "client15535_no_own_radius_walking_every_row", 2},
        Case{law_info<VariableDamageWalkReach>, "CLIENT15535_NO_OWN_RADIUS_WALKING_EVERY_ROW", {}},
        Case{law_info<VariableDamageWalkReach>, " client15535_no_own_radius_walking_every_row", {}},
        Case{law_info<DoomedSetShots>, "every_shot", 0},
        Case{law_info<DoomedSetShots>, "EveryShot", {}},
        // collision, placement, pathfinding
        Case{law_info<RelocationTieOrder>, "client15535_interleaved_ring", 2},
        Case{law_info<RelocationTieOrder>, "client15535_interleaved_ring ", {}},
        Case{law_info<AttractContactMean>, "after_mean", 0},
        Case{law_info<AttractContactMean>, "AfterMean", {}},
        Case{law_info<TapSnap>, "client16402_tile_centre", 1},
        Case{law_info<TapSnap>, "tile_centre", {}},
        // combat
        Case{law_info<CrownRounding>, "round_half_up", 2},
        Case{law_info<CrownRounding>, "Round_half_up", {}},
        Case{law_info<TowerLadder>, "globals_percent_per_level_compound_floor", 0},
        Case{law_info<TowerLadder>, "GlobalsPercentPerLevelCompoundFloor", {}},
        Case{law_info<DeployProjectile>, "client_on_landing_action_at_2", 2},
        Case{law_info<SpecialHook>, "NotRead", {}},
        // match, spells
        Case{law_info<TickOrder>, "legacy_move_before_attack", 1},
        Case{law_info<TickOrder>, "Legacy_move_before_attack", {}},
        Case{law_info<TickOrder>, "legacy_move_before_attack ", {}},
        Case{law_info<TickOrder>, "legacy-move-before-attack", {}},
        Case{law_info<TickOrder>, "LegacyMoveBeforeAttack", {}},
        Case{law_info<TickOrder>, "legacy", {}}, Case{law_info<TickOrder>, "", {}},
        Case{law_info<OvertimeTiebreak>, "client_hp_drain", 3},
        Case{law_info<OvertimeTiebreak>, "LowestTowerHpAbsolute", {}},
        Case{law_info<ProjectileSpawnFormation>, "ring_at_projectile_radius", {}},
        Case{law_info<CloneOffset>, "split_owner_forward", {}},
        Case{law_info<LaunchModel>, "airborne_from_behind_lands_on_tap", 0},
        Case{law_info<StompSchedule>,
             "k_plus_1_times_tick_ms_mod_period_strictly_greater_than_stop", 1},
        // knockback, status, hide
        Case{law_info<LadderPathRequest>, "client15535_on_release", 2},
        Case{law_info<RecoilRoute>, "Kept", {}},
        Case{law_info<KnockLaw>, "linear_falloff_with_distance", {}},
        Case{law_info<KnockStacking>, "latest_replaces", {}},
        Case{law_info<KnockZeroVector>, "none", 2}, Case{law_info<FullStopBuff>, "buff_only", 2},
        Case{law_info<PulseAmount>, "per_pulse", 1},
        // spawner
        Case{law_info<SpawnPoint>, "client16402_measured", 3},
        Case{law_info<FirstWave>, "AfterStartTimeOrImmediately", {}},
        Case{law_info<DeathRingDirection>, "client15535_facing", 2},
        Case{law_info<DeathSpawnRadius>, "OwnCollisionRadius", {}},
        Case{law_info<DeathSpawnLayout>, "ring_at_radius", {}},
        // economy, lifetime, transform, parry, actions, charge
        Case{law_info<ChargeAccumulator>, "time_moving", 4},
        Case{law_info<ChargeAccumulator>, "TIME_MOVING", {}},
        Case{law_info<ProductionRate>, "FixedInterval", {}},
        Case{law_info<ParryHits>, "entity_attacks", {}},
        Case{law_info<ChargedHitTiming>, "contact_same_tick", {}},
        // movement
        Case{law_info<WaitingHeading>, "static_obstacle", 2},
        Case{law_info<AttackingUnitMovement>, "Frozen", {}},
        Case{law_info<DeployingHeading>, "skipped_by_avoidance", {}},
        // formation, rider, enchant, cards
        Case{law_info<GroundYClamp>, "none", 2}, Case{law_info<GroundYClamp>, "None", {}},
        Case{law_info<FormationLayout>, "Client16402", {}},
        Case{law_info<CardValuesArm>, "client16402", 1},
        Case{law_info<EnchantPickOrder>, "highest_hp", {}},
        Case{law_info<EnchantMultiplier>, "percent", {}},
        // a known text whose variant the engine does not run is refused like an unknown one
        Case{law_info<TestLaw>, "run", 0}, Case{law_info<TestLaw>, "skipped", {}},
        Case{law_info<TestLaw>, "later", 2}));

// A path is section, key and the word value, followed by the member when the law's key has one.
// TickOrder has none and ends at value; TowerLadder ends in regime and the others here in arm. The
// last check shows that a refusal carries the full path, so the reader of the message knows which
// member to edit.
TEST(Laws, MessagesNameTheSelectingMember) {
  EXPECT_EQ(law_info<TickOrder>.key.path(), "match.TICK_ORDER.value");
  EXPECT_EQ(law_info<TowerLadder>.key.path(), "combat.TOWER_HITPOINT_LADDER.value.regime");
  EXPECT_EQ(law_info<PostKillWait>.key.path(), "combat.POST_KILL_RETARGET_WAIT.value.arm");
  EXPECT_EQ(law_info<DeathRingArm>.key.path(), "spawner.DEATH_SPAWN_RING.value.arm");
  EXPECT_EQ(law_info<DeathAtEmission>.key.path(),
            "spawner.DEATH_SPAWN_AT_EMISSION_POINT.value.arm");
  EXPECT_EQ(select_variant(law_info<CardValuesArm>, "Client16402").error(),
            "cards.CLIENT16402_VALUES.value.arm = Client16402 has no engine implementation");
}

// The typed select returns the enum itself, and text_of turns it back into the ledger text, so the
// two must agree on the order of enumerators and variants.
TEST(Laws, TypedSelectionAndTextsRoundTrip) {
  auto t = select<TickOrder>("client_sequential_strike");
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(*t, TickOrder::ClientSequentialStrike);
  EXPECT_EQ(text_of(TickOrder::ClientSequentialStrike), "client_sequential_strike");
  EXPECT_EQ(text_of(Law<KnockZeroVector>::shipped), "client16402_x_by_id_parity");
  EXPECT_EQ(text_of(Law<CrownRounding>::shipped), "ceil_kept_share");
  // The typed route refuses a variant the engine does not run, just as select_variant does in the
  // table above.
  EXPECT_FALSE(select<TestLaw>("skipped").ok());
  // The number 3 stands for no TickOrder variant, and text_of must answer it with a thrown Fault,
  // not with some text.
  EXPECT_THROW(text_of(static_cast<TickOrder>(3)), skirmosim::Fault);
}

}  // namespace

// ---- selection from the ledger tree --------------------------------------------------------

namespace {

using namespace skirmosim;

// The function-local static is filled on the first call and lives until the program ends, so
// returned references and pointers stay valid. The result is const; a test that wants to change
// the tree copies it first.
const json::Value& shipped_tree() {
  static const json::Value tree = [] {
    auto t = json::parse(embedded::calibration_json());
    if (!t.ok()) fault(t.error());
    return std::move(t).value();
  }();
  return tree;
}

// The shipped tree with every note removed: only the members the engine reads are left.
json::Value without_annotations(const json::Value& root) {
  // Builds a new tree from what is to be kept instead of deleting from a copy, so a new kind of
  // note is dropped without being named here. The root is left untouched.
  json::Value out = json::Value::object();
  for (const json::Member& s : root.members()) {
    if (s.key == "$comment" || s.key == "meta") continue;
    // insert gives back the stored value, which is then filled in place. The reference is used
    // only until the next section is inserted into out.
    json::Value& sec = out.insert(s.key, json::Value::object());
    for (const json::Member& e : s.value.members()) {
      if (e.key == "$comment") continue;
      json::Value& entry = sec.insert(e.key, json::Value::object());
      // A member the engine starts to read beside value must be added to this list, or the bare
      // tree will lack it. An entry without one of these members simply does not get it.
      for (const char* kept : {"value", "hit_speed_offset_ms"})
        if (const json::Value* v = e.value.get(kept)) entry.insert(kept, *v);
    }
  }
  return out;
}

// Runs the same check on the full tree and on the stripped one, so a selection that leaned on a
// note would fail on the second pass. The loop goes over pointers because a list of values would
// copy both trees.
TEST(LawsFromLedger, EveryLawSelectsItsShippedVariant) {
  const json::Value bare = without_annotations(shipped_tree());
  for (const json::Value* root : {&shipped_tree(), &bare}) {
    for (const LawInfo& law : all_laws()) {
      auto got = pick_variant(*root, law);
      ASSERT_TRUE(got.ok()) << law.name << ": " << got.error();
      EXPECT_EQ(*got, law.shipped) << law.name << " reads " << law.variants[*got].text << ", ships "
                                   << law.variants[law.shipped].text;
    }
  }
  auto t = pick<TickOrder>(shipped_tree());
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(*t, TickOrder::Client16402);
}

// An edit of the shipped ledger: at `section.KEY` replace `value` by `value_json`, or with an
// empty `value_json` remove what `remove` names ("value", "entry" or "section").
struct Edit {
  LawInfo law;
  // JSON source text, so a string value carries its own quotes: "legacy_move_before_attack" in
  // quotes is a string, while 0 or null is not.
  std::string value_json;
  // When this names a part, value_json is not looked at.
  std::string remove;
  std::string expect;  // "ok <index>" or the refusal
};

void PrintTo(const Edit& e, std::ostream* os) {
  *os << e.law.name << " " << (e.remove.empty() ? e.value_json : "without " + e.remove);
}

class PickFromLedger : public testing::TestWithParam<Edit> {};

TEST_P(PickFromLedger, SelectsOrRefuses) {
  const Edit& e = GetParam();
  // A deep edit follows, so each case takes its own copy; changing the shared tree would leak into
  // later cases.
  json::Value root = shipped_tree();
  const std::string section(e.law.key.section), key(e.law.key.key);
  if (e.remove == "section") {
    root.remove(section);
  } else if (e.remove == "entry") {
    root.get(section)->remove(key);
  } else if (e.remove == "value") {
    // The row's section and entry must exist in the shipped ledger, because the pointers from get
    // are followed without a check.
    root.get(section)->get(key)->remove("value");
  } else {
    auto v = json::parse(e.value_json);
    // A row with malformed JSON stops here, so a typing mistake in the table is not mistaken for a
    // refusal by pick_variant.
    ASSERT_TRUE(v.ok()) << v.error();
    root.get(section)->get(key)->insert("value", std::move(v).value());
  }
  auto got = pick_variant(root, e.law);
  // Folds index and error into one text, so one comparison covers both outcomes and the wording of
  // each refusal is pinned.
  EXPECT_EQ(got.ok() ? "ok " + std::to_string(*got) : got.error(), e.expect);
}

const std::string TICK_NOT_STRING = "calibration.json: match.TICK_ORDER.value is not a string";
const std::string TICK_MISSING = "calibration.json: missing match.TICK_ORDER.value";

// Three outcomes are kept apart. A present value of another type is "not a string"; an absent
// section, entry, value or member is "missing"; an unknown string has no engine implementation.
// For a law with a member, a plain string in place of the object counts as missing, since there is
// no arm inside it: "client16402" alone fails for CardValuesArm, but {"arm":"client16402"} gives
// 1. Members beside the one read, such as table, are ignored.
INSTANTIATE_TEST_SUITE_P(
    Edits, PickFromLedger,
    testing::Values(
        Edit{law_info<TickOrder>, R"("legacy_move_before_attack")", "", "ok 1"},
        Edit{law_info<TickOrder>, R"("legacy_move_before_attack ")", "",
             "match.TICK_ORDER.value = legacy_move_before_attack  has no engine implementation"},
        Edit{law_info<TickOrder>, R"("LegacyMoveBeforeAttack")", "",
             "match.TICK_ORDER.value = LegacyMoveBeforeAttack has no engine implementation"},
        Edit{law_info<TickOrder>, R"("")", "",
             "match.TICK_ORDER.value =  has no engine implementation"},
        Edit{law_info<TickOrder>, "0", "", TICK_NOT_STRING},
        Edit{law_info<TickOrder>, "true", "", TICK_NOT_STRING},
        Edit{law_info<TickOrder>, "null", "", TICK_NOT_STRING},
        Edit{law_info<TickOrder>, R"(["client16402"])", "", TICK_NOT_STRING},
        Edit{law_info<TickOrder>, R"({"arm":"client16402"})", "", TICK_NOT_STRING},
        Edit{law_info<TickOrder>, "", "value", TICK_MISSING},
        Edit{law_info<TickOrder>, "", "entry", TICK_MISSING},
        Edit{law_info<TickOrder>, "", "section", TICK_MISSING},
        Edit{law_info<CardValuesArm>, R"("client16402")", "",
             "calibration.json: missing cards.CLIENT16402_VALUES.value.arm"},
        Edit{law_info<CardValuesArm>, R"({"arm":"client16402"})", "", "ok 1"},
        Edit{law_info<CardValuesArm>, R"({"arm":"none","table":5})", "", "ok 0"},
        Edit{law_info<CardValuesArm>, R"({"arm":1})", "",
             "calibration.json: cards.CLIENT16402_VALUES.value.arm is not a string"},
        Edit{law_info<TowerLadder>, R"({"cap_level":9})", "",
             "calibration.json: missing combat.TOWER_HITPOINT_LADDER.value.regime"},
        Edit{law_info<TowerLadder>, R"("common_card_ladder")", "",
             "calibration.json: missing combat.TOWER_HITPOINT_LADDER.value.regime"},
        Edit{law_info<TowerLadder>, R"({"regime":"common_card_ladder"})", "", "ok 1"},
        Edit{law_info<PostKillWait>, R"({"units":[],"ticks":6})", "",
             "calibration.json: missing combat.POST_KILL_RETARGET_WAIT.value.arm"},
        Edit{law_info<PostKillWait>, R"({"arm":"none"})", "", "ok 0"},
        Edit{law_info<DeathRingArm>, R"("client_fixed_ring_listed")", "",
             "calibration.json: missing spawner.DEATH_SPAWN_RING.value.arm"},
        Edit{law_info<DeathAtEmission>, R"({"units":["Tombstone"]})", "",
             "calibration.json: missing spawner.DEATH_SPAWN_AT_EMISSION_POINT.value.arm"},
        // a text a note lists among the candidates is no variant, and is refused
        Edit{law_info<KnockLaw>, R"("linear_falloff_with_distance")", "",
             "knockback.DISPLACEMENT_LAW.value = linear_falloff_with_distance has no engine "
             "implementation"},
        Edit{law_info<ChargeAccumulator>, R"("time_moving")", "", "ok 4"},
        Edit{law_info<SpawnPoint>, R"("client16402_measured")", "", "ok 3"},
        Edit{law_info<GroundYClamp>, R"("None")", "",
             "formation.GROUND_Y_CLAMP.value = None has no engine implementation"}));

}  // namespace

}  // namespace laws_test

/*
 * Checks that law values, which are enum variants, travel between code and JSON under their
 * written names. The erased codecs in all_law_codecs are driven through from_text and from_tree,
 * which bring both readers to one Outcome, so that the sweep over the registry and the table of
 * worked cases compare results the same way. Later tests call the typed templates directly for
 * nesting, member replacement, payloads and arrays. A value has two accepted forms, a plain string
 * or an object with the name as its single key and null as its value. Text errors end in a line
 * and column, tree errors do not.
 */
#include "ledger/law_codec.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ledger/laws.hpp"

namespace law_codec_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// Finds a codec by its exact type name. The result refers into the registry, so the registry's
// storage has to outlive this call. A name that no codec carries ends in fault, which keeps a
// mistyped law in a case from passing as an ordinary refusal.
const LawCodec& codec_of(std::string_view type) {
  for (const LawCodec& c : all_law_codecs())
    if (c.names.type == type) return c;
  fault("no such law");
}

// Demands well-formed JSON, so a tree case can only show what the codec refuses. Syntax errors
// belong to the text cases, where the codec itself reads the characters.
json::Value tree_of(std::string_view text) {
  auto v = json::parse(text);
  require(v.ok(), "test input parses");
  return std::move(v).value();
}

// The codec's outcome for one input: the variant read, or the error text.
struct Outcome {
  // Holds the variant's index in the law's list, and is empty exactly when the read was refused.
  std::optional<int> variant;
  std::string error;
  std::string rest;  // text: what the reader left unread after a value
};

// The reader's error is rendered against the same text it was reading, since the line and column
// are worked out from it. After a successful read, pos() marks where the value ended, and the
// remainder is copied out so that a case can prove nothing beyond the value was consumed.
Outcome from_text(const LawCodec& c, std::string_view text) {
  json::Reader r(text);
  std::uint8_t v = 0;
  if (!c.read_text(r, v)) return {std::nullopt, json::render(r.error(), text), {}};
  return {v, {}, std::string(text.substr(r.pos()))};
}

// Uses up the tree it is given. The error text is taken as it stands because a parsed tree has no
// positions, and the rest stays empty because there is no text to leave over.
Outcome from_tree(const LawCodec& c, json::Value tree) {
  json::TreeReader t;
  std::uint8_t v = 0;
  if (!c.read_tree(t, std::move(tree), v)) return {std::nullopt, t.error(), {}};
  return {v, {}, {}};
}

// Builds the expected message from the law's own name table, so the sweep needs no literal text
// for each law. The literal messages in the worked cases check the wording independently.
std::string unknown(std::string_view name, const LawNameTable& law) {
  return json::unknown_variant(name, law.written);
}

// The written names and the ledger texts are two tables per law; the registries must list the
// same laws in the same order with tables of one length, or a law has been added to one only.
TEST(LawNames, KeptInStepWithTheLedgerTables) {
  const auto laws = all_laws();
  const auto codecs = all_law_codecs();
  // This must be an ASSERT, because the loop below uses one index for both lists and would run
  // past the end of a shorter codec list.
  ASSERT_EQ(codecs.size(), laws.size());
  // Member names share one JSON object, so two laws with the same member would overwrite each
  // other there. insert reports a repeat through the second half of its result.
  std::set<std::string_view> members;
  int required = 0, off_first = 0;
  for (std::size_t i = 0; i < laws.size(); ++i) {
    const LawNameTable& n = codecs[i].names;
    EXPECT_EQ(n.type, laws[i].name) << i;
    EXPECT_EQ(n.written.size(), laws[i].variants.size()) << laws[i].name;
    EXPECT_TRUE(members.insert(n.member).second) << n.member;
    // The comparison yields 0 or 1, so the sum counts the laws whose absent value is REQUIRED.
    required += n.absent == REQUIRED;
    // Counts absent values above zero. REQUIRED itself cannot be positive, or the laws counted on
    // the line before would be counted here too and the total could not stay at 7.
    off_first += n.absent > 0;
    // The ledger loader never takes a written name, and no written name is a ledger text.
    for (std::string_view w : n.written)
      EXPECT_FALSE(select_variant(laws[i], w).ok()) << laws[i].name << " " << w;
  }
  // Both totals are pinned, so adding a law that is REQUIRED, or changing the absent value of an
  // existing one, means changing the number here on purpose.
  EXPECT_EQ(required, 60);
  EXPECT_EQ(off_first, 7);
}

// Every variant of every law, through every writer and both readers in both forms; the ledger
// texts of the same law are refused by both readers.
TEST(LawCodec, EveryVariantOfEveryLawReadsBackAsWritten) {
  const auto laws = all_laws();
  const auto codecs = all_law_codecs();
  // The index k pairs a codec with its ledger law, and i pairs a written name with a ledger text.
  // Both pairings lean on the order and table lengths that the LawNames test checks.
  for (std::size_t k = 0; k < codecs.size(); ++k) {
    const LawCodec& c = codecs[k];
    const LawNameTable& n = c.names;
    for (std::size_t i = 0; i < n.written.size(); ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      const std::string name(n.written[i]);
      SCOPED_TRACE(std::string(n.type) + " " + name);

      json::Out out;
      // The buffer starts as an object that is still open and already has a member, so the
      // expected text shows that write_member supplies the separating comma itself and leaves the
      // closing brace to its caller.
      out.raw("{\"tick_ms\":50");
      c.write_member(out, v);
      EXPECT_EQ(out.buf, "{\"tick_ms\":50,\"" + std::string(n.member) + "\":\"" + name + "\"");
      // Takes everything after the last colon, which is the quoted name just written. This holds
      // as long as no written name contains a colon.
      const std::string quoted = out.buf.substr(out.buf.rfind(':') + 1);

      json::Value tree = c.to_tree(v);
      EXPECT_EQ(tree, json::Value(name));
      json::Value object = json::Value::object();
      // Starting from an empty object makes the size check meaningful: put_member must add one
      // member, under the law's own member name.
      c.put_member(object, v);
      ASSERT_EQ(object.size(), 1u);
      EXPECT_EQ(*object.get(n.member), tree);

      // Feeds back what the writer produced, then the object form, which is built by hand here
      // because the writers above give only the string form. Each text goes through the text
      // reader directly and through the tree reader after parsing.
      for (const std::string& text : {quoted, "{\"" + name + "\":null}"}) {
        Outcome o = from_text(c, text);
        EXPECT_EQ(o.variant, int(i)) << text << ": " << o.error;
        EXPECT_EQ(o.rest, "");
        o = from_tree(c, tree_of(text));
        EXPECT_EQ(o.variant, int(i)) << text << ": " << o.error;
      }
      // The tree is given away here, so this has to come after the comparisons that still need it.
      EXPECT_EQ(from_tree(c, std::move(tree)).variant, int(i));

      const std::string ledger(laws[k].variants[i].text);
      const std::string refused = unknown(ledger, n);
      // The error points at the closing quote, which is the length of the name plus two quotes.
      // For `progress_credit`, 15 characters long, that is column 17.
      EXPECT_EQ(from_text(c, "\"" + ledger + "\"").error,
                refused + " at line 1 column " + std::to_string(ledger.size() + 2));
      EXPECT_EQ(from_tree(c, json::Value(ledger)).error, refused);
      EXPECT_EQ(from_tree(c, tree_of("{\"" + ledger + "\":null}")).error, refused);
    }
  }
}

enum class Form { Text, Tree };

// One worked input and its full outcome. An accepted case can stop after the variant, because
// error and rest default to empty, and a refused one gives {} for the variant and then the
// message.
struct Case {
  std::string_view law;
  Form form;
  std::string input;
  std::optional<int> variant;  // the variant read, or nullopt when refused with `error`
  std::string error = {};
  std::string rest = {};  // text left unread after a value
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Case. Without it a failing case would be shown as raw bytes instead of its law, form and input.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.law << (c.form == Form::Text ? " text " : " tree ") << c.input;
}

// Needs no state of its own. Both suites below are instantiated from it, so they run the same test
// body under different prefixes.
class WorkedCases : public testing::TestWithParam<Case> {};

TEST_P(WorkedCases, ReadOrRefuse) {
  const Case& w = GetParam();
  const LawCodec& c = codec_of(w.law);
  // The input is parsed first only for the tree form. All three parts of the outcome are then
  // compared, so an accepted case also proves that the error is empty, and a refused one that no
  // variant was reported.
  Outcome o = w.form == Form::Text ? from_text(c, w.input) : from_tree(c, tree_of(w.input));
  EXPECT_EQ(o.variant, w.variant);
  EXPECT_EQ(o.error, w.error);
  EXPECT_EQ(o.rest, w.rest);
}

constexpr Form TEXT = Form::Text;
constexpr Form TREE = Form::Tree;
// Shared tails of the unknown-variant messages; text cases append the position. A law with two
// names is worded with `or`, while one with three or more is listed after `one of`.
const std::string ATTACK_CYCLE = "expected `ProgressCredit` or `WindupLoadTime`";
const std::string DROPS = "expected `DropsKnocked` or `ClientHoldsKnocked`";

// Variants are given by index, so reordering a law's names breaks cases: `None` is 0 in
// LoadFirstHit, 1 in HitSpeedBuff and 2 in GroundYClamp. Columns count from 1 and depend on when
// the reader gives up. In {"Foo": 1} the name is refused at its closing quote, column 6, before
// the payload is seen. In {"Masked": [null]} the bracket stands at column 12 but the error says
// 11, since the sequence is refused before it is consumed. With two keys, the text reader judges
// the first name while the tree reader refuses the map as a whole.
INSTANTIATE_TEST_SUITE_P(
    LawCodec, WorkedCases,
    testing::Values(
        // The string form stops after its closing quote; the object form after its brace.
        Case{"AttackCycle", TEXT, R"("ProgressCredit",)", 0, "", ","},
        Case{"AttackCycle", TEXT, " \t{ \"WindupLoadTime\" :\r\n null }  ", 1, "", "  "},
        Case{"AttackCycle", TEXT, R"("Pr\u006fgressCredit")", 0},
        Case{"AttackCycle", TREE, R"("Windup\u004coadTime")", 1},
        Case{"AttackCycle", TREE, R"({"WindupLoadTime":null})", 1},
        // Names are whole and exact: ledger text, case, blanks and prefixes are unknown.
        Case{"AttackCycle",
             TEXT,
             R"("progress_credit")",
             {},
             "unknown variant `progress_credit`, " + ATTACK_CYCLE + " at line 1 column 17"},
        Case{"AttackCycle",
             TEXT,
             R"("progressCredit")",
             {},
             "unknown variant `progressCredit`, " + ATTACK_CYCLE + " at line 1 column 16"},
        Case{"AttackCycle",
             TREE,
             R"(" ProgressCredit")",
             {},
             "unknown variant ` ProgressCredit`, " + ATTACK_CYCLE},
        Case{"RetargetWaitReachLoss",
             TREE,
             R"("Client15535AfterReachLoss")",
             {},
             "unknown variant `Client15535AfterReachLoss`, expected one of `KillOnly`, "
             "`ClientAfterReachLoss`, `Client15535AfterReachLossCombo`, "
             "`Client15535AfterReachLossVariableRows`"},
        Case{"LoadTimerTargetLoss",
             TEXT,
             R"("runs_on")",
             {},
             "unknown variant `runs_on`, expected one of `RunsOn`, "
             "`Client15535StandsAfterWalkLoss`, `Client15535StandsWhileHeld` at line 1 column 9"},
        Case{"ContainerBurstPush",
             TEXT,
             R"("none")",
             {},
             "unknown variant `none`, expected `None` or `Client15535ContactPush` at line 1 "
             "column 6"},
        Case{"HeldUnitContact",
             TREE,
             R"("out_of_the_pass")",
             {},
             "unknown variant `out_of_the_pass`, expected `OutOfThePass` or "
             "`Client16402SpeedZeroUpdate`"},
        // One name in several laws, each reading only its own list.
        Case{"LoadFirstHit", TEXT, R"("None")", 0}, Case{"HitSpeedBuff", TEXT, R"("None")", 1},
        Case{"SpecialHook", TREE, R"("NotRead")", 0},
        Case{"ReflectAttack", TREE, R"("NotRead")", 0},
        Case{"ReflectAttack",
             TREE,
             R"("ClientHookDrag")",
             {},
             "unknown variant `ClientHookDrag`, expected `NotRead` or `ClientReflectStun`"},
        Case{"GroundYClamp", TREE, R"("None")", 2},
        // "None" is a string; JSON null is no law value.
        Case{"PostKillWait", TEXT, "null", {}, "expected value at line 1 column 1"},
        Case{"PostKillWait", TREE, "null", {}, "invalid type: null, expected string or map"},
        // The text reader's refusals and their points.
        Case{"ChaseDropKnocked",
             TEXT,
             R"("Foo")",
             {},
             "unknown variant `Foo`, " + DROPS + " at line 1 column 5"},
        Case{"ChaseDropKnocked",
             TEXT,
             R"({"Foo": null})",
             {},
             "unknown variant `Foo`, " + DROPS + " at line 1 column 6"},
        Case{"ChaseDropKnocked",
             TEXT,
             R"({"Foo": 1})",
             {},
             "unknown variant `Foo`, " + DROPS + " at line 1 column 6"},
        Case{"ChaseDropKnocked", TEXT, "{}", {}, "expected value at line 1 column 2"},
        Case{"ChaseDropKnocked",
             TEXT,
             R"({"DropsKnocked" null})",
             {},
             "expected `:` at line 1 column 17"},
        Case{"ChaseDropKnocked",
             TEXT,
             R"({"DropsKnocked": 0})",
             {},
             "invalid type: integer `0`, expected unit at line 1 column 18"},
        Case{"ChaseDropKnocked",
             TEXT,
             R"({"DropsKnocked": null,})",
             {},
             "expected value at line 1 column 21"},
        Case{"ChaseDropKnocked",
             TEXT,
             R"({"DropsKnocked": null, "ClientHoldsKnocked": null})",
             {},
             "expected value at line 1 column 21"},
        Case{"ChaseDropKnocked",
             TEXT,
             R"({"DropsKnocked": nul})",
             {},
             "expected ident at line 1 column 21"},
        Case{"ChaseDropKnocked", TEXT, "5", {}, "expected value at line 1 column 1"},
        Case{"HeldUnitAvoidance", TEXT, R"({"Masked"})", {}, "expected `:` at line 1 column 10"},
        Case{"HeldUnitAvoidance", TEXT, R"({"Masked":})", {}, "expected value at line 1 column 11"},
        Case{"HeldUnitAvoidance",
             TEXT,
             R"({"Masked":true})",
             {},
             "invalid type: boolean `true`, expected unit at line 1 column 14"},
        Case{"HeldUnitAvoidance",
             TEXT,
             R"({"Masked": [null]})",
             {},
             "invalid type: sequence, expected unit at line 1 column 11"},
        Case{"HeldUnitAvoidance",
             TEXT,
             R"({"Masked":"x"})",
             {},
             "invalid type: string \"x\", expected unit at line 1 column 13"},
        Case{"HeldUnitAvoidance",
             TEXT,
             R"({"Masked":null)",
             {},
             "EOF while parsing an object at line 1 column 14"},
        Case{"HeldUnitAvoidance",
             TEXT,
             R"({"Masked")",
             {},
             "EOF while parsing an object at line 1 column 9"},
        Case{"HeldUnitAvoidance",
             TEXT,
             R"({"Masked":)",
             {},
             "EOF while parsing a value at line 1 column 10"},
        Case{"HeldUnitAvoidance", TEXT, "{", {}, "EOF while parsing an object at line 1 column 1"},
        Case{"HeldUnitAvoidance", TEXT, "{5:null}", {}, "key must be a string at line 1 column 2"},
        Case{"HeldUnitAvoidance",
             TEXT,
             R"("Mask)",
             {},
             "EOF while parsing a string at line 1 column 5"},
        Case{"HeldUnitAvoidance", TEXT, "", {}, "EOF while parsing a value at line 1 column 0"},
        Case{"HeldUnitAvoidance", TEXT, "true", {}, "expected value at line 1 column 1"},
        Case{"HeldUnitAvoidance", TEXT, "[]", {}, "expected value at line 1 column 1"},
        Case{"HeldUnitAvoidance",
             TEXT,
             "\n  \"masked\"",
             {},
             "unknown variant `masked`, expected `Scanned` or `Masked` at line 2 column 10"},
        // The ledger's own object forms: the first key is matched before anything after it.
        Case{"PostKillWait",
             TEXT,
             R"({"arm": "client16402_attack_finish", "ticks": 3})",
             {},
             "unknown variant `arm`, expected one of `None`, `MeasuredList`, `AttackFinish` at "
             "line 1 column 6"},
        Case{"PostKillWait",
             TREE,
             R"({"arm": "client16402_attack_finish", "ticks": 3})",
             {},
             "invalid value: map, expected map with a single key"},
        Case{"TowerLadder",
             TREE,
             R"({"regime": "common_card_ladder"})",
             {},
             "unknown variant `regime`, expected `GlobalsPercentPerLevelCompoundFloor` or "
             "`CommonCardLadder`"},
        // The tree reader's refusals carry no point.
        Case{"AttackCycle", TREE, "{}", {}, "invalid value: map, expected map with a single key"},
        Case{"AttackCycle",
             TREE,
             R"({"ProgressCredit":null,"WindupLoadTime":null})",
             {},
             "invalid value: map, expected map with a single key"},
        Case{"AttackCycle", TREE, "0", {}, "invalid type: integer `0`, expected string or map"},
        Case{"AttackCycle", TREE, "-1", {}, "invalid type: integer `-1`, expected string or map"},
        Case{"AttackCycle",
             TREE,
             "1.5",
             {},
             "invalid type: floating point `1.5`, expected string or map"},
        Case{"AttackCycle", TREE, "[]", {}, "invalid type: sequence, expected string or map"},
        Case{"AttackCycle",
             TREE,
             R"({"WindupLoadTime":false})",
             {},
             "invalid type: boolean `false`, expected unit"},
        Case{"AttackCycle",
             TREE,
             R"({"WindupLoadTime":{}})",
             {},
             "invalid type: map, expected unit"},
        Case{"AttackCycle", TREE, R"({"Foo":1})", {}, "unknown variant `Foo`, " + ATTACK_CYCLE}));

// A ledger's own value name, or a near miss of a written name, in each law's place: the message
// names the law's written names in order, word for word.
INSTANTIATE_TEST_SUITE_P(
    RefusedNames, WorkedCases,
    testing::Values(
        Case{"PostKillWait",
             TREE,
             R"("arm")",
             {},
             "unknown variant `arm`, expected one of `None`, `MeasuredList`, `AttackFinish`"},
        Case{"HeldUnitContact",
             TREE,
             R"("out_of_the_pass")",
             {},
             "unknown variant `out_of_the_pass`, expected `OutOfThePass` or "
             "`Client16402SpeedZeroUpdate`"},
        Case{"FormationLayout",
             TREE,
             R"("None")",
             {},
             "unknown variant `None`, expected `Client16402` or `EngineGrid`"},
        Case{"HeldFacing",
             TREE,
             R"("unchanged")",
             {},
             "unknown variant `unchanged`, expected `Unchanged` or `Client15535TowardWaypoint`"},
        Case{"DyingUnitVisibility",
             TREE,
             R"("whole_tick")",
             {},
             "unknown variant `whole_tick`, expected one of `CreationOrderBeforeVictim`, "
             "`WholeTick`, `ClientDoomedStatic`"},
        Case{"KnockedDoomedAvoidance",
             TREE,
             R"("static")",
             {},
             "unknown variant `static`, expected `Static` or `Client15535KnockedMover`"},
        Case{"WaitingHeading",
             TREE,
             R"("kept")",
             {},
             "unknown variant `kept`, expected one of `Kept`, `Zeroed`, `StaticObstacle`"},
        Case{"KnockZeroVector",
             TREE,
             R"("none")",
             {},
             "unknown variant `none`, expected one of `CasterForward`, `Client16402XByIdParity`, "
             "`NoPush`"},
        Case{"RecoilRoute",
             TREE,
             R"("kept")",
             {},
             "unknown variant `kept`, expected `Kept` or `Client15535Replanned`"},
        Case{"AttackPushback",
             TREE,
             R"("NoPush")",
             {},
             "unknown variant `NoPush`, expected `None` or `LadderAwayFromTarget`"},
        Case{"ContainerBurstPush",
             TREE,
             R"("none")",
             {},
             "unknown variant `none`, expected `None` or `Client15535ContactPush`"},
        Case{"DeathSpawnLayout",
             TREE,
             R"("facing_ring_rounded")",
             {},
             "unknown variant `facing_ring_rounded`, expected one of `FacingRing`, "
             "`EngineGridWithinRadius`, `FacingRingRounded`"},
        Case{"SpectralFirstUpdate",
             TREE,
             R"("client15535_same_tick")",
             {},
             "unknown variant `client15535_same_tick`, expected one of `None`, "
             "`Client15535SameTick`, `Client15535SameTickApart`"},
        Case{"TimerLeftover",
             TREE,
             R"("client16402_carried")",
             {},
             "unknown variant `client16402_carried`, expected `Dropped` or `Carried`"},
        Case{"DeathRingArm",
             TREE,
             R"("client_fixed_ring_listed")",
             {},
             "unknown variant `client_fixed_ring_listed`, expected `None` or "
             "`ClientFixedRingListed`"},
        Case{"SpectralParentBlocker",
             TREE,
             R"("Static")",
             {},
             "unknown variant `Static`, expected one of `None`, `Client15535Static`, "
             "`Client15535StaticWalkerGroup`"},
        Case{"ContainerBurstPush",
             TEXT,
             R"("none")",
             {},
             "unknown variant `none`, expected `None` or `Client15535ContactPush` at line 1 column "
             "6"},
        Case{"FirstWave",
             TREE,
             R"("first_wave_after_one_pause")",
             {},
             "unknown variant `first_wave_after_one_pause`, expected `AfterStartTimeOrImmediately` "
             "or `AfterOnePause`"},
        Case{"SpawnPoint",
             TREE,
             R"("at_centre")",
             {},
             "unknown variant `at_centre`, expected one of `InFrontAtOwnRadius`, `AtCentre`, "
             "`ClientRoundedFacingDegree`, `Client16402Measured`"},
        Case{"TargetRankDistance",
             TREE,
             R"("client16402_centre")",
             {},
             "unknown variant `client16402_centre`, expected `CentreMinusTargetRadius` or "
             "`Client16402Centre`"},
        Case{"EqualDistanceTie",
             TREE,
             R"("own_frame_high_x")",
             {},
             "unknown variant `own_frame_high_x`, expected one of `OwnFrameLowX`, `OwnFrameHighX`, "
             "`Client15535LaterCreated`"},
        Case{"CardValuesArm",
             TEXT,
             R"("none")",
             {},
             "unknown variant `none`, expected `None` or `Client16402` at line 1 column 6"},
        Case{"ChargeStopRule",
             TEXT,
             R"("reset")",
             {},
             "unknown variant `reset`, expected `Reset` or `Hold` at line 1 column 7"},
        Case{"PassKillChase",
             TREE,
             R"("Client15535AtTurn")",
             {},
             "unknown variant `Client15535AtTurn`, expected `StartOfPass` or "
             "`Client15535ChaserReadsPass`"},
        Case{"ChaseRescanPassOver",
             TREE,
             R"("Client15535Receding")",
             {},
             "unknown variant `Client15535Receding`, expected one of `DropTick`, "
             "`Client15535RecedingLaneWalk`, `Client15535RecedingOrBehind`"},
        Case{"HeldPressRoute",
             TREE,
             R"("Client15535ReplannedWithDash")",
             {},
             "unknown variant `Client15535ReplannedWithDash`, expected `Kept` or "
             "`Client15535Replanned`"},
        Case{"ProjectileStep",
             TREE,
             R"("NotRead")",
             {},
             "unknown variant `NotRead`, expected `FractionCarry` or `ClientNativeTruncated`"},
        Case{"DoomedTargetDrop",
             TREE,
             R"("ProjectileAttackersOnly")",
             {},
             "unknown variant `ProjectileAttackersOnly`, expected one of `Keep`, "
             "`ProjectileAttackers`, `ProjectileAttackersRescan`, `ProjectileAttackersWalkDrop`"},
        Case{"PauseAnchor",
             TREE,
             R"("after_first_unit_of_wave")",
             {},
             "unknown variant `after_first_unit_of_wave`, expected `AfterLastUnit` or "
             "`AfterFirstUnit`"},
        Case{"LaunchModel",
             TREE,
             R"("airborne_from_behind_lands_on_tap")",
             {},
             "unknown variant `airborne_from_behind_lands_on_tap`, expected one of "
             "`AirborneFromBehind`, `AirborneFromTapForward`, `InstantRollAtTap`"},
        Case{"TransformCompare",
             TREE,
             R"("at_or_below")",
             {},
             "unknown variant `at_or_below`, expected `AtOrBelow` or `StrictlyBelow`"},
        Case{"EnchantPickReach",
             TREE,
             R"("centre_7000")",
             {},
             "unknown variant `centre_7000`, expected one of `Centre7550`, `Centre7000`, "
             "`Centre7750`"},
        Case{"DismountMountAcquire",
             TREE,
             R"("client15535_8th_frame")",
             {},
             "unknown variant `client15535_8th_frame`, expected `AtOnce` or "
             "`Client15535EighthFrame`"},
        Case{"TapSnap",
             TREE,
             R"("client16402_tile_centre")",
             {},
             "unknown variant `client16402_tile_centre`, expected `None` or `TileCentre`"},
        Case{"StaggerWait",
             TREE,
             R"("client16402_untargetable_immovable")",
             {},
             "unknown variant `client16402_untargetable_immovable`, expected `Deploying` or "
             "`Client16402`"},
        Case{"TickOrder",
             TREE,
             R"("client16402")",
             {},
             "unknown variant `client16402`, expected one of `Client16402`, "
             "`LegacyMoveBeforeAttack`, `ClientSequentialStrike`"},
        Case{"DashAttack",
             TREE,
             R"("client_dash")",
             {},
             "unknown variant `client_dash`, expected `None` or `ClientDash`"},
        Case{"ChaseDropKnocked",
             TREE,
             R"("client_holds_knocked")",
             {},
             "unknown variant `client_holds_knocked`, expected `DropsKnocked` or "
             "`ClientHoldsKnocked`"},
        Case{"OvertimeTiebreak",
             TREE,
             R"("client_hp_drain")",
             {},
             "unknown variant `client_hp_drain`, expected one of `LowestTowerHpAbsolute`, "
             "`LowestTowerHpFraction`, `NoneDraw`, `ClientHpDrain`"},
        Case{"DeployProjectile",
             TREE,
             R"("client_on_landing_action_at_2")",
             {},
             "unknown variant `client_on_landing_action_at_2`, expected one of `NotRead`, "
             "`ClientOnLanding`, `ClientOnLandingActionAt2`"},
        Case{"HookBuildings",
             TREE,
             R"("client_pull_self")",
             {},
             "unknown variant `client_pull_self`, expected `TroopsOnly` or `ClientPullSelf`"},
        Case{"OccludedCells",
             TREE,
             R"("cost_50")",
             {},
             "unknown variant `cost_50`, expected `Block` or `Cost50`"},
        Case{"ChaseDropKnocked",
             TREE,
             R"("drops_knocked")",
             {},
             "unknown variant `drops_knocked`, expected `DropsKnocked` or `ClientHoldsKnocked`"},
        Case{"AoeHitTest",
             TREE,
             R"("edge_inclusive")",
             {},
             "unknown variant `edge_inclusive`, expected `EdgeInclusive` or `CentreInRadius`"},
        Case{"KamikazeTime",
             TREE,
             R"("flat_drain_to_zero")",
             {},
             "unknown variant `flat_drain_to_zero`, expected one of `FlatDrainToZero`, "
             "`FlatDrainThenExpire`, `NotTaken`"},
        Case{"ProjectileStep",
             TREE,
             R"("fraction_carry")",
             {},
             "unknown variant `fraction_carry`, expected `FractionCarry` or "
             "`ClientNativeTruncated`"},
        Case{"RetargetProgress",
             TREE,
             R"("keep_when_dead_or_in_reach")",
             {},
             "unknown variant `keep_when_dead_or_in_reach`, expected one of `ResetAlways`, "
             "`KeepWhenDead`, `KeepWhenDeadOrInReach`"},
        Case{"LifetimeDecay",
             TEXT,
             R"("linear_drain")",
             {},
             "unknown variant `linear_drain`, expected `LinearDrain` or `ExpiryHit` at line 1 "
             "column 14"},
        Case{"EnchantSlots",
             TREE,
             R"("max_targets_held_at_once")",
             {},
             "unknown variant `max_targets_held_at_once`, expected `HeldAtOnce` or `FreshPick`"},
        Case{"RiderDeploy",
             TREE,
             R"("mirror_mount")",
             {},
             "unknown variant `mirror_mount`, expected `MirrorMount` or `OwnDeployTime`"},
        Case{"EvoChainHopFirstStep",
             TREE,
             R"("next_tick")",
             {},
             "unknown variant `next_tick`, expected `NextTick` or `Client15535CreationTick`"},
        Case{"DeathDamageTick",
             TREE,
             R"("next_tick")",
             {},
             "unknown variant `next_tick`, expected `NextTick` or `Client15535DeathTick`"},
        Case{"GroundYClamp",
             TREE,
             R"("none")",
             {},
             "unknown variant `none`, expected one of `Client16402DeployColumnRange`, "
             "`DeployColumnRangeOwnFrame`, `None`"},
        Case{"LifeStateAimRepick",
             TEXT,
             R"("on_aim_lost")",
             {},
             "unknown variant `on_aim_lost`, expected `OnWave` or `OnAimLost` at line 1 column 13"},
        Case{"PlacementIllegalTap",
             TREE,
             R"("refuse")",
             {},
             "unknown variant `refuse`, expected one of `RelocateFirstFittingRing`, "
             "`RelocateNearestOverall`, `Refuse`"},
        Case{"TieBreak",
             TREE,
             R"("rowmajor")",
             {},
             "unknown variant `rowmajor`, expected one of `OrthoFirstPlaceholder`, `RowMajor`, "
             "`DiagFirst`"},
        Case{"LineLane",
             TREE,
             R"("tap")",
             {},
             "unknown variant `tap`, expected `Tap` or `Client15535LineCentre`"},
        Case{"ChargeAccumulator",
             TREE,
             R"("time_moving")",
             {},
             "unknown variant `time_moving`, expected one of `Client16402ProgressPermille`, "
             "`WalkDeltaLength`, `WalkDeltaTowardTarget`, `NetMoveLength`, `TimeMoving`"},
        Case{"PathSearch",
             TREE,
             R"("trace_fitted_astar")",
             {},
             "unknown variant `trace_fitted_astar`, expected `Client16402` or `TraceFittedAstar`"},
        Case{"KnockStacking",
             TREE,
             R"("vector_sum")",
             {},
             "unknown variant `vector_sum`, expected `VectorSum` or `FirstWinsWhileActive`"}));

// The object form holds one nesting level while it is open and gives it back.
TEST(LawCodec, ObjectFormTakesOneNestingLevel) {
  const std::string object = R"({"WindupLoadTime":null})";
  json::Reader one(object);
  // An allowance of 1 is too little even for a single object: opening it is refused at the brace,
  // in column 1. A caller that wants to accept the object form must therefore have at least 2
  // left.
  one.set_allowance(1);
  // Left without a value on purpose of no check: it is compared only after a read that succeeded,
  // never after the refused one.
  AttackCycle v;
  EXPECT_FALSE(read_law_text(one, v));
  EXPECT_EQ(json::render(one.error(), object), "recursion limit exceeded at line 1 column 1");

  json::Reader string(R"("WindupLoadTime")");
  // The same allowance is enough for the string form, which opens no nesting level.
  string.set_allowance(1);
  ASSERT_TRUE(read_law_text(string, v));
  EXPECT_EQ(v, AttackCycle::WindupLoadTime);

  json::Reader two(object);
  two.set_allowance(2);
  ASSERT_TRUE(read_law_text(two, v));
  EXPECT_EQ(v, AttackCycle::WindupLoadTime);
  // The level taken at the opening brace is returned at the closing one. Otherwise a Calib with
  // many laws in object form would run out of depth although none of them is nested in another.
  EXPECT_EQ(two.allowance(), 2);
}

// Not a law, but a Calib member that travels exactly like one.
TEST(LawCodec, PreserveTargetScopeTravelsLikeALaw) {
  json::Value calib = json::Value::object();
  // The member name is not passed in; it follows from the type of the value, as the written text
  // below shows.
  put_law_member(calib, PreserveTargetScope::ProjectileAttackersOnly);
  EXPECT_EQ(json::write(calib), R"({"preserve_target_scope":"ProjectileAttackersOnly"})");
  json::TreeReader t;
  PreserveTargetScope v{};
  // get returns a pointer to the stored member, and the value is moved out through it, so calib
  // should not be relied on for this member afterwards.
  ASSERT_TRUE(read_law_tree(t, std::move(*calib.get("preserve_target_scope")), v));
  EXPECT_EQ(v, PreserveTargetScope::ProjectileAttackersOnly);
  const std::string text = R"({"AllAttackers":null})";
  json::Reader r(text);
  ASSERT_TRUE(read_law_text(r, v));
  EXPECT_EQ(v, PreserveTargetScope::AllAttackers);
  // match_law_name works on a bare name, with no reader involved, so its error has no position and
  // matches what the tree reader would say.
  EXPECT_EQ(match_law_name<PreserveTargetScope>("all_attackers").error(),
            "unknown variant `all_attackers`, expected `AllAttackers` or "
            "`ProjectileAttackersOnly`");
  // `ProjectileAttackers` is a valid name in the DoomedTargetDrop law, yet it is refused here
  // because each type looks only in its own list. The reverse case, with
  // `ProjectileAttackersOnly`, stands among the refused names above.
  EXPECT_EQ(match_law_name<PreserveTargetScope>("ProjectileAttackers").error(),
            "unknown variant `ProjectileAttackers`, expected `AllAttackers` or "
            "`ProjectileAttackersOnly`");
}

TEST(LawCodec, PutLawMemberReplacesTheMember) {
  // One member already exists and the other does not, so the two calls cover replacing and adding.
  // The unrelated tick_ms must survive both.
  json::Value calib = tree_of(R"({"attack_cycle":"ProgressCredit","tick_ms":50})");
  put_law_member(calib, AttackCycle::WindupLoadTime);
  put_law_member(calib, RetargetProgress::KeepWhenDead);
  // The expected keys are in alphabetical order, so the new retarget_progress comes before tick_ms
  // although it was put in last. A second attack_cycle in the output would mean that the old value
  // had been kept.
  EXPECT_EQ(json::write(calib),
            R"({"attack_cycle":"WindupLoadTime","retarget_progress":"KeepWhenDead","tick_ms":50})");
}

TEST(LawCodec, ReadLawVariantMatchesTheNameBeforeThePayload) {
  struct Row {
    std::string name;
    // No payload at all corresponds to the string form, and a payload to the value behind the key
    // in the object form.
    std::optional<json::Value> payload;
    std::string error;  // empty: reads as WindupLoadTime
  };
  // An absent payload and a default json::Value are both accepted, whereas 0 and "x" are refused
  // as not being a unit. The last row has a bad name and a bad payload together, and the error
  // about the name must win.
  const Row rows[] = {
      {"WindupLoadTime", std::nullopt, ""},
      {"WindupLoadTime", json::Value(), ""},
      {"WindupLoadTime", json::Value(0), "invalid type: integer `0`, expected unit"},
      {"WindupLoadTime", json::Value("x"), "invalid type: string \"x\", expected unit"},
      {"Foo", json::Value(0), "unknown variant `Foo`, " + ATTACK_CYCLE},
  };
  for (const Row& row : rows) {
    // A new reader for each row keeps an earlier refusal from showing up in this row's error,
    // which has to be empty when the read succeeds.
    json::TreeReader t;
    // Starts at the other variant, so a read that reported success without storing anything would
    // be noticed.
    AttackCycle v = AttackCycle::ProgressCredit;
    const bool ok = read_law_variant(t, row.name, row.payload, v);
    EXPECT_EQ(ok, row.error.empty()) << row.name;
    EXPECT_EQ(t.error(), row.error) << row.name;
    if (ok) {
      EXPECT_EQ(v, AttackCycle::WindupLoadTime);
    }
  }
  // The same string gives values of two different enums, because the template argument chooses the
  // list that is searched.
  EXPECT_EQ(match_law_name<HitSpeedBuff>("None").value(), HitSpeedBuff::None);
  EXPECT_EQ(match_law_name<LoadFirstHit>("None").value(), LoadFirstHit::None);
  EXPECT_EQ(match_law_name<LoadFirstHit>("none").error(),
            "unknown variant `none`, expected `None` or `LoadTimeFromDeployEnd`");
}

// A Calib written as an array: each law element in either form, then the end, which stays.
TEST(LawCodec, ArrayElementsFromTextAndTree) {
  const std::string text = R"([ "DropsKnocked", {"ClientHoldsKnocked": null} ])";
  json::Reader r(text);
  ASSERT_EQ(r.peek(), '[');
  // The caller opens the array itself: enter takes the nesting level, and bump then steps over the
  // bracket. next_law_text expects to start inside the array.
  ASSERT_TRUE(r.enter());
  r.bump();
  // Tells next_law_text that no comma is due before the next element. The test sets it once and
  // passes the same variable to each call, so keeping it up to date is left to the callee.
  bool first = true;
  // There are four slots for two elements, so the last two calls meet the end of the array. That
  // counts as success with an empty result, and asking again after the end is allowed.
  std::vector<std::optional<ChaseDropKnocked>> got(4);
  for (auto& g : got) ASSERT_TRUE(next_law_text(r, first, g)) << json::render(r.error(), text);
  EXPECT_EQ(got[0], ChaseDropKnocked::DropsKnocked);
  EXPECT_EQ(got[1], ChaseDropKnocked::ClientHoldsKnocked);
  EXPECT_EQ(got[2], std::nullopt);
  EXPECT_EQ(got[3], std::nullopt);
  // The closing bracket is still there after two calls at the end, so consuming it remains the
  // caller's task.
  EXPECT_EQ(r.peek(), ']');

  std::vector<json::Value> items = std::move(tree_of(text)).take_items();
  // The span only views items, which must stay alive and unmoved while elements are read.
  // next_law_tree takes it by reference and shortens it as it goes, so it plays the part that the
  // text position plays above.
  std::span<json::Value> rest(items);
  json::TreeReader t;
  for (auto& g : got) ASSERT_TRUE(next_law_tree(t, rest, g)) << t.error();
  EXPECT_EQ(got[0], ChaseDropKnocked::DropsKnocked);
  EXPECT_EQ(got[1], ChaseDropKnocked::ClientHoldsKnocked);
  EXPECT_EQ(got[2], std::nullopt);
  std::vector<json::Value> one = std::move(tree_of("[1]")).take_items();
  // Points the span at a new one-element vector, while the reader t is carried on from the
  // successful reads.
  rest = one;
  EXPECT_FALSE(next_law_tree(t, rest, got[0]));
  EXPECT_EQ(t.error(), "invalid type: integer `1`, expected string or map");
  // The refused element has been taken off the span all the same, so a caller cannot try it again
  // through rest.
  EXPECT_TRUE(rest.empty());

  struct Bad {
    std::string text;
    // For {"["} this is 0, as the very first call must fail there.
    int elements;  // elements read before the failing call
    std::string error;
  };
  // Columns can be traced by hand: the bracket is 1, the quoted `DropsKnocked` fills 2 to 15, and
  // a comma directly after it is 16. So the stray closing bracket of the first row is at 17, and
  // so is the quote that stands where the second row needs a comma. When the input ends after the
  // comma, the error stays at 16, the last character. In the last row the bad name opens at 18 and
  // closes at 32, where it is refused.
  const Bad bad[] = {
      {R"(["DropsKnocked",])", 1, "trailing comma at line 1 column 17"},
      {R"(["DropsKnocked" "ClientHoldsKnocked"])", 1, "expected `,` or `]` at line 1 column 17"},
      {"[", 0, "EOF while parsing a list at line 1 column 1"},
      {R"(["DropsKnocked",)", 1, "EOF while parsing a value at line 1 column 16"},
      {R"(["DropsKnocked", "drops_knocked"])", 1,
       "unknown variant `drops_knocked`, " + DROPS + " at line 1 column 32"},
  };
  for (const Bad& b : bad) {
    json::Reader br(b.text);
    br.enter();
    br.bump();
    bool bfirst = true;
    std::optional<ChaseDropKnocked> e;
    // These reads must succeed, so that the failure checked next belongs to the element or
    // separator the row is about and not to an earlier one.
    for (int i = 0; i < b.elements; ++i) ASSERT_TRUE(next_law_text(br, bfirst, e)) << b.text;
    EXPECT_FALSE(next_law_text(br, bfirst, e)) << b.text;
    EXPECT_EQ(json::render(br.error(), b.text), b.error);
  }
}

}  // namespace

}  // namespace law_codec_test

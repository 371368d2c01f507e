/*
 * Checks the JSON form of projectiles, of the optional parts attached to them, and of the buffer
 * of damage hits. Round trips cover fully populated and default values. The other tests run tables
 * of documents through both readers: a refused document lists its message with a position and its
 * message without one, and an accepted one can list the full text expected when the value is
 * written again. Many documents are glued together from shared string pieces, so the column
 * numbers in the messages depend on the exact length of those pieces. Changing a piece means
 * recounting the columns.
 */
#include "state/snapshot/codec_projectiles.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec_support.hpp"

namespace codec_projectiles_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;
using namespace skirmosim::codec_test;

// Sets all 30 members, and the 19 that may be absent get values other than their defaults. A
// member the codec forgot would come back as its default and differ. A new member should be given
// a non-default value here too.
Projectile full_projectile() {
  Projectile p;
  p.team = Team::Red;
  p.pos = {-18, 36};
  p.target = {3, 7};
  p.aim = {90000, -9000};
  p.speed = 500;
  // Lowest 32-bit value, built by subtraction because 2147483648 does not fit an int literal.
  p.damage = -2147483647 - 1;
  p.crown_pct = 35;
  p.splash = 1800;
  p.hits_air = true;
  p.hits_ground = true;
  p.frac = {65535, -1};
  p.fresh = true;
  p.buff = BuffApply{65535, 3000};
  p.pulse = -4;
  // 65535 is an ordinary card value here, not a mark for "none"; absence is written as null.
  p.firer_card = 65535;
  p.firer = EntityId{4294967295u, 1};
  p.deflected = true;
  // The arguments are positional and follow the order in which the members are written, from
  // origin to thrower. The hit list is deliberately unsorted, with index 9 before 2, so reordering
  // it would change the value.
  p.straight =
      Straight{{1, 2}, 3, 4, true, true, 5, 6, 7, 8, {{9, 1}, {2, 0}}, true, EntityId{5, 5}};
  // An id with generation 0 is still a present id and must not turn into null.
  p.hook = EntityId{6, 0};
  p.carrier = Carrier{{10, 20}, 12, 300, 4, 5};
  p.fixed = true;
  // The pair is written as a two-item array, [7,-1], with no member names.
  p.release = std::pair<std::uint16_t, std::int32_t>{7, -1};
  p.buff_first = true;
  p.src_level = 11;
  p.enchant = EnchantPayload{{8, 2}, 40, 9};
  p.bonus = 60;
  p.bonus_crown = 20;
  p.trail = SpearTrail{13, 11, 65535, 2};
  // The innermost part is optional within an optional, so this value drives the codec two levels
  // deep with both present.
  p.chain = ChainHop{255, 5400, {{4, 1}, {3, 1}}, 2, EvoHop{65535, 4294967295u}};
  p.bounce = BounceHop{255, 9000, {-5, 5}, {{1, 1}}};
  return p;
}

TEST(ProjectileCodec, RoundTripsPopulatedAndEmpty) {
  expect_round_trip(full_projectile());
  expect_round_trip(Projectile{});
  expect_round_trip(std::vector<Projectile>{});
  expect_round_trip(std::vector<Projectile>{full_projectile(), Projectile{}});
  // The attachments alone, each with its optional parts absent.
  expect_round_trip(Straight{});
  expect_round_trip(ChainHop{});
  expect_round_trip(BounceHop{});
  expect_round_trip(Carrier{});
  expect_round_trip(DamageBuffer{});
  // The two hits have opposite flags, true and false, then false and true, so a codec that swapped
  // ignores_hide and own would be noticed.
  expect_round_trip(DamageBuffer{{Hit{{1, 2}, -5, true, false}, Hit{{0, 0}, 7, false, true}}});
}

// The 11 members that must be present, without the outer braces so that more can be appended. The
// values 1 to 9 appear once each and the two hits flags differ, so mixing up those members changes
// the text.
const std::string REQUIRED =
    R"("team":"Blue","pos":{"x":1,"y":2},"target":{"index":3,"generation":4},)"
    R"("aim":{"x":5,"y":6},"speed":7,"damage":8,"crown_pct":9,"splash":0,)"
    R"("hits_air":false,"hits_ground":true,"frac":{"x":0,"y":0})";
// The same 11 values in array form. Order and values must stay in step with REQUIRED, since both
// documents are expected to produce identical output.
const std::string REQUIRED_ITEMS =
    R"("Blue",{"x":1,"y":2},{"index":3,"generation":4},{"x":5,"y":6},7,8,9,0,false,true,)"
    R"({"x":0,"y":0})";
// The 19 members that may be left out, as the writer spells them. Together with the 11 required
// ones they make the 30 named in the length error.
const std::string DEFAULTS =
    R"("fresh":false,"buff":null,"pulse":0,"firer_card":null,"firer":null,"deflected":false,)"
    R"("straight":null,"hook":null,"carrier":null,"fixed":false,"release":null,)"
    R"("buff_first":false,"src_level":0,"enchant":null,"bonus":0,"bonus_crown":0,)"
    R"("trail":null,"chain":null,"bounce":null)";

// The extra text must be empty or start with a comma. REQUIRED is 192 characters long, so after
// the opening brace that comma stands at column 194; the columns in the rows below are counted
// from there.
std::string with(const std::string& extra) { return "{" + REQUIRED + extra + "}"; }
// Adds the separating comma itself, so the tail must not begin with one.
std::string written(const std::string& tail) { return "{" + REQUIRED + "," + tail + "}"; }

TEST(ProjectileCodec, ReadsAndRefuses) {
  const std::string plain = written(DEFAULTS);
  std::string released = DEFAULTS;
  // The 14 is the length of "release":null including its quotes. If it did not match, part of the
  // old value would be left behind or the next member would be eaten.
  released.replace(released.find(R"("release":null)"), 14, R"("release":[7,-1])");
  // An unknown member such as speed_bonus is skipped and does not come back on writing. In the
  // damage row, 10 is the length of "damage":8 with its quotes; the ten-digit replacement value
  // fills columns 111 to 120, hence column 120. The array [5] fails on its first item, which has
  // to be a team name.
  expect_cases<Projectile>({
      {with(""), "", "", plain},
      {"[" + REQUIRED_ITEMS + "]", "", "", plain},
      {R"({"pos":{"x":1,"y":2}})", "missing field `team` at line 1 column 21",
       "missing field `team`"},
      {with(R"(,"pulse":1,"pulse":2)"), "duplicate field `pulse` at line 1 column 211", ""},
      {with(R"(,"speed_bonus":3)"), "", "", plain},
      {with(R"(,"release":[7,-1])"), "", "", written(released)},
      {with(R"(,"release":null)"), "", "", plain},
      {with(R"(,"release":[7])"),
       "invalid length 1, expected a tuple of size 2 at line 1 column 207",
       "invalid length 1, expected a tuple of size 2"},
      {with(R"(,"release":[7,1,2])"), "trailing characters at line 1 column 210",
       "invalid length 3, expected fewer elements in array"},
      {with(R"(,"firer_card":65535)"), "", ""},
      {with(R"(,"firer_card":65536)"),
       "invalid value: integer `65536`, expected u16 at line 1 column 212",
       "invalid value: integer `65536`, expected u16"},
      {with("").replace(with("").find(R"("damage":8)"), 10, R"("damage":2147483648)"),
       "invalid value: integer `2147483648`, expected i32 at line 1 column 120",
       "invalid value: integer `2147483648`, expected i32"},
      {with(R"(,"fresh":null)"), "invalid type: null, expected a boolean at line 1 column 206",
       "invalid type: null, expected a boolean"},
      {with(R"(,"straight":5)"),
       "invalid type: integer `5`, expected struct Straight at line 1 column 206",
       "invalid type: integer `5`, expected struct Straight"},
      {"[5]", "expected value at line 1 column 2",
       "invalid type: integer `5`, expected string or map"},
  });
  // Cuts the last item, frac, by searching backwards for a comma followed by a brace. That leaves
  // ten items in 80 characters, and the brackets make 82, the column of the closing bracket.
  std::string ten = "[" + REQUIRED_ITEMS.substr(0, REQUIRED_ITEMS.rfind(",{")) + "]";
  expect_cases<Projectile>(
      {{ten, "invalid length 10, expected struct Projectile with 30 elements at line 1 column 82",
        "invalid length 10, expected struct Projectile with 30 elements"}});
  // In a list the 5 stands for a whole projectile, so the message names the struct. The same text
  // read as a single projectile takes the 5 as its first member.
  expect_cases<std::vector<Projectile>>(
      {{"[5]", "invalid type: integer `5`, expected struct Projectile at line 1 column 2",
        "invalid type: integer `5`, expected struct Projectile"},
       {"{}", "invalid type: map, expected a sequence at line 1 column 0",
        "invalid type: map, expected a sequence"},
       {"[]", "", "", "[]"}});
}

TEST(ProjectileCodec, WritesInDeclarationOrderWhateverTheReadOrder) {
  // The 11 required members in exactly reverse order, with the keys inside the nested objects
  // reversed as well. Members are matched by name on reading, and the writer restores its own
  // order at both levels.
  std::string shuffled =
      R"({"frac":{"y":0,"x":0},"hits_ground":true,"hits_air":false,"splash":0,)"
      R"("crown_pct":9,"damage":8,"speed":7,"aim":{"y":6,"x":5},)"
      R"("target":{"generation":4,"index":3},"pos":{"y":2,"x":1},"team":"Blue"})";
  expect_cases<Projectile>({{shuffled, "", "", written(DEFAULTS)}});
}

TEST(AttachmentCodec, ReadsAndRefuses) {
  // The first nine members only. The tenth, hit, is required too and is added by the rows that
  // should succeed; stop_on_hit and thrower may be absent.
  const std::string o = R"("origin":{"x":1,"y":2},"reach":3,"push":4,"push_all":false,)"
                        R"("only_enemies":true,"hold":5,"period":6,"start":7,"t":8)";
  const std::string oi = R"({"x":1,"y":2},3,4,false,true,5,6,7,8)";
  const std::string straight = "{" + o + R"(,"hit":[],"stop_on_hit":false,"thrower":null})";
  // Ten array items are enough and nine are not, although the message speaks of 12. A null hit is
  // refused because the list must be present, even if empty. The 13th item sits at column 52,
  // where the text reader stops.
  expect_cases<Straight>({
      {"{" + o + R"(,"hit":[]})", "", "", straight},
      {"[" + oi + ",[]]", "", "", straight},
      {"[" + oi + "]",
       "invalid length 9, expected struct Straight with 12 elements at line 1 column 38",
       "invalid length 9, expected struct Straight with 12 elements"},
      {"{" + o + "}", "missing field `hit` at line 1 column 116", "missing field `hit`"},
      {"{" + o + R"(,"hit":null})", "invalid type: null, expected a sequence at line 1 column 126",
       "invalid type: null, expected a sequence"},
      {"[" + oi + R"(,[],true,null,1])", "trailing characters at line 1 column 52",
       "invalid length 13, expected fewer elements in array"},
      {"{}", "missing field `origin` at line 1 column 2", "missing field `origin`"},
      {"true", "invalid type: boolean `true`, expected struct Straight at line 1 column 4",
       "invalid type: boolean `true`, expected struct Straight"},
  });
  // The first three members are required, and both bonus members are filled with 0. The object and
  // array documents must lead to the same written text.
  expect_cases<Carrier>({
      {R"({"from":{"x":1,"y":1},"card":2,"damage":3})", "", "",
       R"({"from":{"x":1,"y":1},"card":2,"damage":3,"bonus":0,"bonus_crown":0})"},
      {R"([{"x":1,"y":1},2,3])", "", "",
       R"({"from":{"x":1,"y":1},"card":2,"damage":3,"bonus":0,"bonus_crown":0})"},
      {R"([{"x":1,"y":1},2])",
       "invalid length 2, expected struct Carrier with 5 elements at line 1 column 17",
       "invalid length 2, expected struct Carrier with 5 elements"},
      {R"({"from":{"x":1,"y":1},"card":65536,"damage":3})",
       "invalid value: integer `65536`, expected u16 at line 1 column 34",
       "invalid value: integer `65536`, expected u16"},
  });
  // Here hit is required, while wait and evo fall back to 0 and null. The last row has index 9
  // before index 2 and expects them back in that order, so the list must not be sorted.
  expect_cases<ChainHop>({
      {R"({"left":255,"radius":2,"hit":[]})", "", "",
       R"({"left":255,"radius":2,"hit":[],"wait":0,"evo":null})"},
      {R"({"left":256,"radius":2,"hit":[]})",
       "invalid value: integer `256`, expected u8 at line 1 column 11",
       "invalid value: integer `256`, expected u8"},
      {R"({"left":1,"radius":2})", "missing field `hit` at line 1 column 21",
       "missing field `hit`"},
      {R"([1,2])", "invalid length 2, expected struct ChainHop with 5 elements at line 1 column 5",
       "invalid length 2, expected struct ChainHop with 5 elements"},
      {R"({"left":1,"radius":2,"hit":[{"index":9,"generation":0},{"index":2,"generation":0}]})", "",
       "",
       R"({"left":1,"radius":2,"hit":[{"index":9,"generation":0},{"index":2,"generation":0}],)"
       R"("wait":0,"evo":null})"},
  });
  // Both members are required. The first tops out at 65535 and the second at 4294967295; one step
  // past the first limit, or a negative second value, is an error rather than a wrap-around.
  expect_cases<EvoHop>({
      {R"({"n":65535,"shot":4294967295})", "", ""},
      {R"({"n":65536,"shot":0})",
       "invalid value: integer `65536`, expected u16 at line 1 column 10",
       "invalid value: integer `65536`, expected u16"},
      {R"({"n":0,"shot":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 16",
       "invalid value: integer `-1`, expected u32"},
      {R"([1])", "invalid length 1, expected struct EvoHop with 2 elements at line 1 column 3",
       "invalid length 1, expected struct EvoHop with 2 elements"},
  });
  // Unlike ChainHop and Straight, hit may be missing here and is then written as an empty list.
  // Three array items are therefore enough, and two are not.
  expect_cases<BounceHop>({
      {R"({"left":255,"range":2,"from":{"x":0,"y":0}})", "", "",
       R"({"left":255,"range":2,"from":{"x":0,"y":0},"hit":[]})"},
      {R"([1,2,{"x":0,"y":0}])", "", "", R"({"left":1,"range":2,"from":{"x":0,"y":0},"hit":[]})"},
      {R"([1,2])", "invalid length 2, expected struct BounceHop with 4 elements at line 1 column 5",
       "invalid length 2, expected struct BounceHop with 4 elements"},
  });
  // No member has a default: three of the four are refused in array form and in object form alike.
  expect_cases<SpearTrail>({
      {R"([1,2,3])",
       "invalid length 3, expected struct SpearTrail with 4 elements at line 1 column 7",
       "invalid length 3, expected struct SpearTrail with 4 elements"},
      {R"({"card":1,"level":2,"steps":3})", "missing field `next` at line 1 column 30",
       "missing field `next`"},
  });
  expect_cases<EnchantPayload>({
      {R"([{"index":1,"generation":2},3,4])", "", "",
       R"({"source":{"index":1,"generation":2},"card":3,"level":4})"},
      {R"([{"index":1,"generation":2},3])",
       "invalid length 2, expected struct EnchantPayload with 3 elements at line 1 column 30",
       "invalid length 2, expected struct EnchantPayload with 3 elements"},
  });
  expect_cases<BuffApply>({
      {R"({"buff":1})", "missing field `time_ms` at line 1 column 10", "missing field `time_ms`"},
      {"[1]", "invalid length 1, expected struct BuffApply with 2 elements at line 1 column 3",
       "invalid length 1, expected struct BuffApply with 2 elements"},
      {R"("x")", "invalid type: string \"x\", expected struct BuffApply at line 1 column 3",
       "invalid type: string \"x\", expected struct BuffApply"},
  });
}

TEST(DamageBufferCodec, ReadsAndRefuses) {
  // Left without its closing brace so that rows can append members. It is 48 characters long,
  // which puts a second "amount" key at columns 50 to 57 and explains the duplicate error at
  // column 57.
  const std::string hit = R"({"target":{"index":1,"generation":2},"amount":-5)";
  // What the writer makes of that hit: the two flags were absent, so they appear as false.
  const std::string hit_written = hit + R"(,"ignores_hide":false,"own":false})";
  // The buffer is a struct with a single member, so its array form has one more level than the
  // list of hits. A bare [] is therefore a struct with no members and is refused, whereas
  // {"hits":[]} is a valid empty buffer.
  expect_cases<DamageBuffer>({
      {R"({"hits":[]})", "", "", R"({"hits":[]})"},
      {"[[" + hit + "}]]", "", "", "{\"hits\":[" + hit_written + "]}"},
      {R"({"hits":[[{"index":1,"generation":2},-5]]})", "", "", "{\"hits\":[" + hit_written + "]}"},
      {R"({"hits":[],"extra":1})", "", "", R"({"hits":[]})"},
      {"{}", "missing field `hits` at line 1 column 2", "missing field `hits`"},
      {"[]", "invalid length 0, expected struct DamageBuffer with 1 element at line 1 column 2",
       "invalid length 0, expected struct DamageBuffer with 1 element"},
      {"5", "invalid type: integer `5`, expected struct DamageBuffer at line 1 column 1",
       "invalid type: integer `5`, expected struct DamageBuffer"},
  });
  // Unknown members are skipped whole, even when their value is an array. Five items are one too
  // many: the text reader stops at column 41, the first letter of the fifth value, while the tree
  // reader reports the length 5.
  expect_cases<Hit>({
      {hit + "}", "", "", hit_written},
      {hit + R"(,"unknown":[1,2]})", "", "", hit_written},
      {R"({})", "missing field `target` at line 1 column 2", "missing field `target`"},
      {R"({"target":{"index":1,"generation":2}})", "missing field `amount` at line 1 column 37",
       "missing field `amount`"},
      {"[]", "invalid length 0, expected struct Hit with 4 elements at line 1 column 2",
       "invalid length 0, expected struct Hit with 4 elements"},
      {R"([{"index":1,"generation":2}])",
       "invalid length 1, expected struct Hit with 4 elements at line 1 column 28",
       "invalid length 1, expected struct Hit with 4 elements"},
      {hit + R"(,"amount":1})", "duplicate field `amount` at line 1 column 57", ""},
      {R"({"target":{"index":1,"generation":2},"amount":2147483648})",
       "invalid value: integer `2147483648`, expected i32 at line 1 column 56",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"target":{"index":4294967296,"generation":2},"amount":1})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 29",
       "invalid value: integer `4294967296`, expected u32"},
      {R"([{"index":1,"generation":2},1,true,true,true])",
       "trailing characters at line 1 column 41",
       "invalid length 5, expected fewer elements in array"},
      {"null", "invalid type: null, expected struct Hit at line 1 column 4",
       "invalid type: null, expected struct Hit"},
  });
}

}  // namespace

}  // namespace codec_projectiles_test

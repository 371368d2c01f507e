// The snapshot document as written and as its record reader takes it: member order, the left-out
// client delay stream, the outcome forms, wide integers, defaults, skipped and repeated members,
// the model codes and the array form.

#include "state/snapshot/document.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/codec.hpp"
#include "load_support.hpp"
#include "state/snapshot/fingerprint.hpp"

namespace document_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// Fixture holding one played battle. doc() and tree() save the state afresh on every call, so a
// test that edits b.state sees the change in the next call and compares against text of the same
// moment.
struct Document : ::testing::Test {
  Battle b = load_test::played({0, 1, 2, 3, 4, 5, 6, 7}, 2);
  std::string doc() const { return save_document(*b.state); }
  json::Value tree() const { return std::move(json::parse(doc())).value(); }
};

// Pulls the keys straight from the text with a json::Reader instead of from a parsed tree, so the
// order returned is the order of the bytes. Each value is skipped unread.
std::vector<std::string> keys_in_text_order(const std::string& text) {
  json::Reader r(text);
  std::vector<std::string> out;
  r.peek();
  r.enter();
  r.bump();
  bool first = true, more = true;
  std::string_view key;
  // A false return and a cleared `more` both end the loop. Text that breaks off gives a shorter
  // list, not an error, so callers have to check the count.
  while (r.next_key(first, more, key) && more) {
    out.emplace_back(key);
    if (!r.colon() || !r.skip(json::Skip::Uncounted)) break;
  }
  return out;
}

// The document with its members in the order given.
std::string in_order(const json::Value& tree, const std::vector<std::string>& keys) {
  std::string out = "{";
  for (const std::string& k : keys) {
    // The opening brace alone is one byte, so a longer `out` already holds a member and needs a
    // comma.
    if (out.size() > 1) out += ",";
    // Every key must be in the tree, because the result of get() is dereferenced unchecked. The
    // key goes through json::write to be quoted.
    out += json::write(std::string(k)) + ":" + json::write(*tree.get(k));
  }
  return out + "}";
}

Result<Snapshot> read(const std::string& text) { return json::read<Snapshot>(text); }

TEST_F(Document, MembersInOrderAndTheClientStreamOnlyWhenHeld) {
  auto keys = keys_in_text_order(doc());
  ASSERT_EQ(keys.size(), 54u);
  EXPECT_EQ(keys.front(), "format");
  EXPECT_EQ(keys[46], "taunts");
  EXPECT_EQ(keys[47], "warps");
  EXPECT_EQ(keys.back(), "state_hash");
  // Above 2147483647, so a trip through a signed 32-bit integer would not bring it back. The new
  // member takes index 47 and moves "warps" to 48.
  b.state->client_rng = ClientRng{4000000000u};
  keys = keys_in_text_order(doc());
  ASSERT_EQ(keys.size(), 55u);
  EXPECT_EQ(keys[47], "client_rng");
  EXPECT_EQ(json::write(*tree().get("client_rng")), "4000000000");
  auto back = read(doc());
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value().client_rng, 4000000000u);
  EXPECT_EQ(json::write(back.value()), doc());
  EXPECT_EQ(doc(), doc());  // the same battle twice gives the same bytes
}

// The shipped arena's digest is kept; any other arena's is worked out from that arena.
TEST_F(Document, ArenaFingerprintIsTheArenasOwn) {
  const Arena shipped = Arena::shipped();
  EXPECT_EQ(arena_fingerprint(shipped), arena::fingerprint(shipped));
  EXPECT_EQ(json::write(*tree().get("arena_fingerprint")),
            std::to_string(arena::fingerprint(shipped)));
  Arena other = shipped;
  // One flipped bit in one cell is enough to need another fingerprint. `other` is a copy, so
  // `shipped` still serves for the comparison.
  other.cells[100] ^= 1;
  EXPECT_EQ(arena_fingerprint(other), arena::fingerprint(other));
  EXPECT_NE(arena_fingerprint(other), arena_fingerprint(shipped));
}

TEST_F(Document, OutcomeForms) {
  // Three shapes for one member: null while undecided, a bare string for a variant without a
  // value, and a one-member object for a variant that carries a team.
  EXPECT_EQ(json::write(*tree().get("outcome")), "null");
  b.state->outcome = Outcome::draw();
  EXPECT_EQ(json::write(*tree().get("outcome")), R"("Draw")");
  b.state->outcome = Outcome::winner(Team::Red);
  EXPECT_EQ(json::write(*tree().get("outcome")), R"({"Winner":"Red"})");
}

TEST_F(Document, ReadsInAnyOrderAndSkipsUnknownMembers) {
  const json::Value t = tree();
  auto keys = keys_in_text_order(doc());
  // state_hash now comes first and format last. Writing the result must still give doc(), so the
  // order read leaves no trace in the Snapshot.
  std::vector<std::string> reversed(keys.rbegin(), keys.rend());
  auto r = read(in_order(t, reversed));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(json::write(r.value()), doc());
  std::string extra = doc();
  // Position 1 is just behind the opening brace, and the trailing comma joins the text to the
  // first real member. "Tick" differs from `tick` only in case, so it must be skipped as unknown
  // and not counted as a duplicate.
  extra.insert(1, R"("obsolete":{"a":[1,{"b":null}]},"Tick":3,)");
  r = read(extra);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(json::write(r.value()), doc());
}

TEST_F(Document, WideIntegersTravelWhole) {
  json::Value t = tree();
  // The largest unsigned and the smallest signed 64-bit values, neither of which survives a reader
  // that narrows to the other type. The minimum is written as a subtraction because
  // 9223372036854775808 does not fit a signed literal.
  t.insert("state_hash", std::uint64_t{18446744073709551615ull});
  t.insert("mana_unit", std::int64_t{-9223372036854775807 - 1});
  auto r = json::from_tree<Snapshot>(t.clone());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().state_hash, 18446744073709551615ull);
  auto again = read(json::write(r.value()));
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value().state_hash, 18446744073709551615ull);
  EXPECT_EQ(again.value().mana_unit, -9223372036854775807 - 1);
}

TEST_F(Document, MembersWithDefaultsMayBeLeftOut) {
  json::Value t = tree();
  for (const char* k : {"commands", "evo", "command_delay_ticks", "deflects", "ladder_asks",
                        "outcome", "grid16402", "scheduled", "forms", "deck_levels"})
    t.remove(k);
  auto r = json::from_tree<Snapshot>(std::move(t));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r.value().commands.empty());
  EXPECT_TRUE(r.value().evo == EvoBoard{});
  EXPECT_EQ(r.value().command_delay_ticks, (std::array<std::uint32_t, 2>{0, 0}));
  EXPECT_FALSE(r.value().outcome);
}

TEST_F(Document, RefusalsOfTheReader) {
  struct Bad {
    std::string text;
    std::string error;  // the start of the reader's message
  };
  const json::Value t = tree();
  // Both helpers edit a clone, so each case departs from the whole document in one respect.
  auto with = [&](const char* key, json::Value v) {
    json::Value c = t.clone();
    c.insert(key, std::move(v));
    return json::write(c);
  };
  auto without = [&](std::vector<const char*> keys) {
    json::Value c = t.clone();
    for (const char* k : keys) c.remove(k);
    return json::write(c);
  };
  std::string twice = doc();
  // Spliced into the text because insert() on a tree replaces the member. The document's own
  // `tick` then comes second and is the one refused.
  twice.insert(1, R"("tick":1,)");
  json::Out out;
  json::Codec<Snapshot>::write_array(out, read(doc()).value());
  const std::string array = out.buf;
  // A code of 4 fits in a u8 and fails at the lookup, while 256 fails earlier, on the width. The
  // last row cuts the array at its final comma, leaving 54 of 55 values; client_rng keeps its
  // place there even when it is not held.
  const std::vector<Bad> table = {
      {twice, "duplicate field `tick`"},
      {without({"players"}), "missing field `players`"},
      {without({"format", "state_hash"}), "missing field `format`"},
      {with("path_model", 4), "unknown PathModel code 4"},
      {with("push_model", 3), "unknown PushModel code 3"},
      {with("path_model", 256), "invalid value: integer `256`, expected u8"},
      {with("footprint_model", "Square"), "unknown variant `Square`"},
      {with("cards_fingerprint", -1), "invalid value: integer `-1`, expected u64"},
      {with("crowns", json::Value::array()), "invalid length 0, expected an array of length 2"},
      {"[" + array.substr(1, array.rfind(',') - 1) + "]",
       "invalid length 54, expected struct Snapshot with 55 elements"},
  };
  for (const Bad& c : table) {
    auto r = read(c.text);
    ASSERT_FALSE(r.ok()) << c.error;
    // Only the start is compared, so the reader may add more after it.
    EXPECT_EQ(r.error().substr(0, c.error.size()), c.error);
  }
  // The codes just below the refused 4 and 3, which pins where each range ends.
  for (int code : {3}) EXPECT_TRUE(read(with("path_model", code)).ok());
  EXPECT_TRUE(read(with("push_model", 2)).ok());
  EXPECT_TRUE(read(array).ok());  // the array form of 55 values is a Snapshot
}

}  // namespace

}  // namespace document_test

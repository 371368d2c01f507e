// Loading mutated snapshots: bit flips, truncations, swapped and dropped members and huge arrays.
// Every input gives a loaded battle or an error text, never a fault; a refused load leaves the
// object's battle as it was.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/fault.hpp"
#include "json/codec.hpp"
#include "load_support.hpp"

namespace load_fuzz_test {

namespace {

using namespace skirmosim;

std::string mutate(const std::string& doc, std::mt19937_64& rng) {
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % (n ? n : 1)); };
  std::string out = doc;
  switch (rng() % 6) {
    case 0:  // bit flips
      for (std::size_t k = 1 + pick(3); k-- > 0;) out[pick(out.size())] ^= char(1u << pick(8));
      return out;
    case 1:  // truncation
      out.resize(pick(out.size()));
      return out;
    case 2:  // a digit changed
      for (std::size_t tries = 0; tries < 64; ++tries) {
        const std::size_t i = pick(out.size());
        if (out[i] >= '0' && out[i] <= '9') {
          out[i] = char('0' + pick(10));
          break;
        }
      }
      return out;
    default:
      break;
  }
  auto tree = json::parse(doc);
  require(tree.ok(), "the saved document parses");
  json::Value v = std::move(tree).value();
  json::Value* target = rng() % 2 ? v.get("ents") : &v;
  auto members = target->members_mut();
  const std::size_t a = pick(members.size()), b = pick(members.size());
  switch (rng() % 3) {
    case 0:  // two members' values swapped
      std::swap(members[a].value, members[b].value);
      break;
    case 1:  // a member dropped
      target->remove(std::string(members[a].key));
      break;
    default: {  // a huge array in place of a member
      json::Value first = members[a].value.is_array() && members[a].value.size()
                              ? members[a].value.items()[0].clone()
                              : json::Value(0);
      members[a].value = json::Value::array(std::vector<json::Value>(200000, first));
      break;
    }
  }
  return json::write(v);
}

// The document sealed with the hash loading rebuilt, so that a mutation reaches past the
// self-check into the checks and the ticks; none when the refusal is not the self-check's.
std::optional<std::string> resealed(const std::string& blob, const std::string& error) {
  const std::string mark = ", rebuilt 0x";
  if (error.rfind("snapshot self-check failed", 0) != 0) return std::nullopt;
  const std::size_t at = error.find(mark);
  const std::uint64_t rebuilt = std::stoull(error.substr(at + mark.size()), nullptr, 16);
  auto tree = json::parse(blob);
  if (!tree.ok() || !tree.value().is_object()) return std::nullopt;
  json::Value v = std::move(tree).value();
  v.insert("state_hash", rebuilt);
  return json::write(v);
}

TEST(LoadFuzz, MutatedSnapshotsLoadOrAreRefusedLeavingTheBattle) {
  state::Battle b = load_test::played({0, 1, 2, 3, 4, 5, 6, 7}, 4);
  const std::string doc = state::save(*b.state);
  std::mt19937_64 rng(20261215);
  std::size_t loaded = 0, refused = 0, faulted_later = 0, resealed_loads = 0;
  for (int k = 0; k < 400; ++k) {
    const std::string blob = mutate(doc, rng);
    const std::string before = state::save(*b.state);
    Status s;
    ASSERT_NO_THROW(s = state::load(b, blob)) << k;
    if (!s.ok()) {
      if (auto again = resealed(blob, s.error())) {
        ASSERT_NO_THROW(s = state::load(b, *again)) << k;
        if (s.ok()) ++resealed_loads;
      }
    }
    if (!s.ok()) {
      ++refused;
      EXPECT_EQ(state::save(*b.state), before) << k << ": " << s.error();
      continue;
    }
    ++loaded;
    try {  // a battle that loaded steps, or stops with the internal fault (never a crash)
      state::run_ticks(*b.state, 3, b.card_ids);
    } catch (const Fault&) {
      ++faulted_later;
    }
    ASSERT_TRUE(state::load(b, doc).ok());
  }
  EXPECT_GT(refused, 0u);
  std::printf("loaded %zu (%zu resealed), refused %zu, faulted in a tick after loading %zu\n",
              loaded, resealed_loads, refused, faulted_later);
}

}  // namespace

}  // namespace load_fuzz_test

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card/load/load_catalogue_state.hpp"
#include "load_support.hpp"

namespace load_cleanup_buffs_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::card;
using namespace load_support;

BuffDef buff(std::int32_t speed_pct, bool death_spawn = false) {
  BuffDef d;
  d.speed_pct = speed_pct;
  if (death_spawn) d.death_spawn = status::BuffDeathSpawn{};
  return d;
}

std::uint16_t intern(BuffTable& t, const BuffDef& d, std::string_view name,
                     std::optional<std::string> second = std::nullopt) {
  auto r = t.intern(d, name, second);
  EXPECT_TRUE(r.ok()) << r.error();
  return r.value();
}

CardDef hanging(std::string name, std::uint16_t b) {
  CardDef d = playable(std::move(name));
  d.attack_buff = BuffApply{b, 1000};
  return d;
}

TEST(LoadCleanupBuffs, UnloadedBuffDeathSpawnsRefuseTheirRows) {
  const RawCardsFile table;
  LoadState s(CardDb{}, table);
  const std::uint16_t curse = intern(s.buffs, buff(50, true), "Curse", "Ghost");
  intern(s.buffs, buff(50, true), "Hex", "Ghost");  // the same row under a second name
  const std::uint16_t loaded = intern(s.buffs, buff(60, true), "Mark", "Bat");
  s.buffs.row_mut(loaded).death_spawn->unit = 3;
  push(s.db, hanging("Cursed", curse));
  push(s.db, hanging("Marked", loaded));
  const std::uint16_t earlier = push(s.db, hanging("Earlier", curse));
  s.refuse(earlier, "earlier");

  refuse_unloaded_buff_death_spawns(s);
  EXPECT_EQ(s.refused, (Refusals{{earlier, "earlier"},
                                 {0,
                                  "buff Curse|Hex releases a unit when its carrier dies, and that "
                                  "unit was not loaded for this card; not simulated"}}));
  EXPECT_FALSE(s.buffs.row(curse).death_spawn);
  ASSERT_TRUE(s.buffs.row(loaded).death_spawn);
  EXPECT_EQ(s.buffs.row(loaded).death_spawn->unit, 3);
}

struct ImmunityCase {
  std::vector<std::string> names;
  std::vector<std::uint16_t> ids;  // the row's list when it is not refused
  std::string refused;
};

TEST(LoadCleanupBuffs, ImmunitiesByBuffName) {
  const RawCardsFile table;
  LoadState s(CardDb{}, table);
  for (int i = 0; i < 8; ++i) intern(s.buffs, buff(i + 1), "B" + std::to_string(i));
  intern(s.buffs, buff(20), "Freeze");
  intern(s.buffs, buff(20), "Chill");
  intern(s.buffs, buff(21), "Other1");
  intern(s.buffs, buff(21), "Other2");
  const std::string ambiguous = "; the immunity would be ambiguous";

  const ImmunityCase cases[] = {
      {{"B7", "B3"}, {3, 7}, ""},
      {{"B1", "B1"}, {1}, ""},
      {{"Nothing"}, {}, ""},
      {{"Freeze"}, {}, "IgnoreBuff Freeze shares its row with Chill" + ambiguous},
      {{"Chill", "Freeze"}, {8}, ""},
      {{"Freeze", "B2", "Chill"}, {2, 8}, ""},
      // A later ambiguity replaces an earlier one.
      {{"Freeze", "Other1"}, {}, "IgnoreBuff Other1 shares its row with Other2" + ambiguous},
  };
  for (const ImmunityCase& c : cases) {
    const std::uint16_t r = push(s.db, playable("Row" + std::to_string(s.db.rows.size())));
    s.ignore_lists.push_back({r, c.names});
  }
  // A row refused before keeps its empty list and is not refused again.
  const std::uint16_t earlier = push(s.db, playable("Earlier"));
  s.refuse(earlier, "earlier");
  s.ignore_lists.push_back({earlier, {"Freeze"}});

  resolve_immunities(s);
  Refusals want{{earlier, "earlier"}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto r = static_cast<std::uint16_t>(i);
    EXPECT_EQ(s.db.row(r).ignore_buffs, cases[i].ids) << i;
    if (!cases[i].refused.empty()) want.push_back({r, cases[i].refused});
  }
  EXPECT_EQ(s.refused, want);
  EXPECT_TRUE(s.db.row(earlier).ignore_buffs.empty());
}

}  // namespace

}  // namespace load_cleanup_buffs_test

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "json/codec.hpp"
#include "state/snapshot/codec_boards.hpp"
#include "state/snapshot/codec_buffers.hpp"
#include "state/snapshot/codec_hero_runs.hpp"
#include "state/snapshot/codec_projectiles.hpp"
#include "state/snapshot/codec_queues.hpp"
#include "state/snapshot/codec_runs.hpp"
#include "state/snapshot/codec_spells.hpp"
#include "state/validity/members.hpp"

namespace member_holds_test {

namespace {

using namespace skirmosim;
using namespace skirmosim::state;
using Key = std::pair<std::string, std::string>;

struct Walk {
  std::set<Key> members;  // every member of the records walked
  std::set<Key> unheld;   // those with neither a hold nor a type every value of which runs
  std::set<Key> by_type;  // flags and named choices
};

// A record's members, each read off the record's own field list; its default written out tells a
// flag (true or false) and a named choice (a string) from the rest.
template <class R>
void walk(Walk& w, const std::set<Key>& held) {
  const auto tree = json::parse(json::write(R{}));
  ASSERT_TRUE(tree.ok());
  const std::string record(json::Record<R>::name);
  for (const json::Field& f : json::Record<R>::fields) {
    const Key key{record, std::string(f.key)};
    w.members.insert(key);
    const json::Value* v = tree->is_object() ? tree->get(f.key) : nullptr;
    if (v && (v->is_bool() || v->is_string())) {
      w.by_type.insert(key);
      continue;
    }
    if (!held.contains(key)) w.unheld.insert(key);
  }
}

template <class... R>
Walk walk_all(const std::set<Key>& held) {
  Walk w;
  (walk<R>(w, held), ...);
  return w;
}

Walk board_members() {
  std::set<Key> held;
  for (const validity::MemberHold& h : validity::member_holds())
    held.insert({std::string(h.record), std::string(h.member)});
  return walk_all<
      // the boards and their run lists
      EvoBoard, WarpBoard, TauntBoard, SlapBoard, TauntRun, Taunted, SlapRun, LiftRun, FallRun,
      HeroUnit, ChainRun, ThrowRun, SpinRun, QuestRun, FurnaceRun, DrillRun, RamState, UppercutRun,
      ArmyMember, RageGhostRun, WindState, RingRun, NetRun, CageRun, PoisonHit, PoisonRun, WarpRun,
      StrikeRun, MagicRun, SiegeRun, TombRun, GuardRun, DismountRun, TetherRun, FlagRun, LaneRun,
      RampRun, RerollRun, SoulKing, SoulRun,
      // what is in flight or waiting
      Projectile, Straight, Carrier, EnchantPayload, EvoHop, ChainHop, BounceHop, SpearTrail,
      BuffApply, Spell, Pulse, Captive, motion::Flight, motion::Airborne, motion::Rolling,
      motion::CaptureRoll, motion::Area, motion::Fuse, motion::Strikes, motion::Scheduled,
      motion::Attached, Hit, DamageBuffer, BuffHit, EffectBuffer, PendingSpawn, Scheduled,
      action::Transform, action::Damage, action::Buff, action::Ability, path16402::Occluder,
      path16402::GridSaved>(held);
}

TEST(MemberHolds, EveryMemberIsBoundedOrRunsAtAnyValue) {
  const Walk w = board_members();
  std::string missing;
  for (const auto& [record, member] : w.unheld) missing += record + "." + member + "\n";
  EXPECT_TRUE(w.unheld.empty()) << "members with neither a bound nor a reason:\n" << missing;
}

TEST(MemberHolds, EveryHoldNamesAMemberAndSaysHowItIsHeld) {
  const Walk w = board_members();
  for (const validity::MemberHold& h : validity::member_holds()) {
    const Key key{std::string(h.record), std::string(h.member)};
    EXPECT_TRUE(w.members.contains(key)) << h.record << "." << h.member << " is no member";
    EXPECT_FALSE(w.by_type.contains(key)) << h.record << "." << h.member << " is held by its type";
    const std::string_view how = h.held;
    EXPECT_TRUE(how.starts_with("bound: ") || how.starts_with("any: "))
        << h.record << "." << h.member << ": " << how;
  }
}

}  // namespace

}  // namespace member_holds_test

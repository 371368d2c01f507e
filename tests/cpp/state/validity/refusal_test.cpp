/*
 * Pins the exact wording of validity refusals by building nested member names, passing them to
 * refuse or refuse_as, and comparing the whole error text.
 */
#include "state/validity/refusal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "state/validity/entity_checks.hpp"

namespace refusal_test {

namespace {

using skirmosim::Status;
using namespace skirmosim::state::validity;

// A passed status gets a text that matches no expected refusal, so a missing refusal shows as a
// plain mismatch.
std::string said(const Status& s) { return s.ok() ? "(passed)" : s.error(); }

// A member's name is kept as parts and spelt out in the refusal: every way of joining the parts
// spells the path the snapshot document has.
TEST(Refusal, NamesSpellTheirPathInTheDocument) {
  const Name spell = at("spells", 3), motion = spell.dot("motion");
  // The key holds a dot of its own and goes into the path as it stands, with the index after it.
  const Name captive = motion.at("CaptureRoll.captives", 0);
  const Name poison = at("evo.poisons", 12), hit = poison.at("hits", 7),
             victims = hit.dot("victims");
  // entry supplies the "ents." prefix itself, giving ents.enchant[5], while at needs it written
  // out.
  const Name deck = at("decks", 1), buff = at("ents.buffs", 41),
             carrier = entity_checks::entry("enchant", 5);
  // refuse joins name and reason with a space, refuse_as with a colon and a space. Index
  // 4294967295, the 32-bit unsigned maximum, must not print as -1.
  const std::vector<std::pair<Status, std::string>> cases = {
      {refuse("mana_unit", "is off"), "snapshot: mana_unit is off"},
      {refuse(at("commands", 0), "is off"), "snapshot: commands[0] is off"},
      {refuse(spell.dot("damage"), "is off"), "snapshot: spells[3].damage is off"},
      {refuse(motion.dot("Flight.pos"), "is off"), "snapshot: spells[3].motion.Flight.pos is off"},
      {refuse(captive.dot("id"), "is off"),
       "snapshot: spells[3].motion.CaptureRoll.captives[0].id is off"},
      {refuse(victims[65535], "is off"), "snapshot: evo.poisons[12].hits[7].victims[65535] is off"},
      {refuse_as(deck[7], "no such card"), "snapshot: decks[1][7]: no such card"},
      {refuse(buff.dot("pulse_ms"), "is off"), "snapshot: ents.buffs[41].pulse_ms is off"},
      {refuse(entity_checks::entry("seg_dir", 4294967295u), "is off"),
       "snapshot: ents.seg_dir[4294967295] is off"},
      {refuse(carrier.dot("count"), "is off"), "snapshot: ents.enchant[5].count is off"},
  };
  for (const auto& [status, text] : cases) EXPECT_EQ(said(status), text);
}

}  // namespace

}  // namespace refusal_test

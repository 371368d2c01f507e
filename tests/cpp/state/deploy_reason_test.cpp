/*
 * Checks that the numeric codes given for deploy results index the right names in DEPLOY_REASONS.
 * Codes come by two paths, code() from a DeployReason and reason_code() from a DeployErrorKind,
 * and both must land in the same table.
 */
#include "state/deploy_reason.hpp"

#include <gtest/gtest.h>

#include "state/host_step.hpp"
#include "state/records.hpp"

namespace deploy_reason_test {

namespace {

using namespace skirmosim::state;

// A code the host reads must name the reason it was given for.
TEST(DeployReasons, CodesNameTheirReasons) {
  struct Case {
    std::uint8_t code;
    std::string_view name;
  };
  // The mapping from error kinds is not one to one: UnknownCard, NotInHand and InvalidLevel all
  // read as ENGINE_ERROR.
  const Case cases[] = {
      {code(DeployReason::Ok), "OK"},
      {code(DeployReason::BadTeam), "BAD_TEAM"},
      {code(DeployReason::BadSlot), "BAD_SLOT"},
      {code(DeployReason::GameOver), "GAME_OVER"},
      {code(DeployReason::DuplicateTeam), "DUPLICATE_TEAM"},
      {reason_code(DeployErrorKind::GameOver), "GAME_OVER"},
      {reason_code(DeployErrorKind::TooEarly), "TOO_EARLY"},
      {reason_code(DeployErrorKind::UnknownCard), "ENGINE_ERROR"},
      {reason_code(DeployErrorKind::NotInHand), "ENGINE_ERROR"},
      {reason_code(DeployErrorKind::InvalidLevel), "ENGINE_ERROR"},
      {reason_code(DeployErrorKind::NotEnoughElixir), "NOT_ENOUGH_ELIXIR"},
      {reason_code(DeployErrorKind::OutOfTerritory), "OUT_OF_TERRITORY"},
      {reason_code(DeployErrorKind::CardPending), "CARD_PENDING"},
  };
  for (const Case& c : cases) {
    // An ASSERT, so that a code past the table's end stops the test before it is used as an index.
    ASSERT_LT(c.code, DEPLOY_REASONS.size()) << c.name;
    EXPECT_EQ(DEPLOY_REASONS[c.code], c.name);
  }
}

}  // namespace

}  // namespace deploy_reason_test

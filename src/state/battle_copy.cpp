// Copies, moves and the end of a battle and of its setup, out of line: the member-by-member work
// over every record list is large and runs at construction, saves and tests, never in a tick.

#include "state/battle_state.hpp"

namespace skirmosim::state {

BattleConfig::BattleConfig() = default;
BattleConfig::BattleConfig(const BattleConfig&) = default;
BattleConfig::BattleConfig(BattleConfig&&) noexcept = default;
BattleConfig& BattleConfig::operator=(const BattleConfig&) = default;
BattleConfig& BattleConfig::operator=(BattleConfig&&) noexcept = default;
BattleConfig::~BattleConfig() = default;

BattleCore::BattleCore() = default;
BattleCore::BattleCore(const BattleCore&) = default;
BattleCore::BattleCore(BattleCore&&) noexcept = default;
BattleCore& BattleCore::operator=(const BattleCore&) = default;
BattleCore& BattleCore::operator=(BattleCore&&) noexcept = default;
BattleCore::~BattleCore() = default;

BattleBoards::BattleBoards() = default;
BattleBoards::BattleBoards(const BattleBoards&) = default;
BattleBoards::BattleBoards(BattleBoards&&) noexcept = default;
BattleBoards& BattleBoards::operator=(const BattleBoards&) = default;
BattleBoards& BattleBoards::operator=(BattleBoards&&) noexcept = default;
BattleBoards::~BattleBoards() = default;

BattleState::BattleState() = default;
BattleState::BattleState(const BattleState&) = default;
BattleState::BattleState(BattleState&&) noexcept = default;
BattleState& BattleState::operator=(const BattleState&) = default;
BattleState& BattleState::operator=(BattleState&&) noexcept = default;
BattleState::~BattleState() = default;

}  // namespace skirmosim::state

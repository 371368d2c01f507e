#pragma once
// The small records that cross the battle's flow: commands waiting under a delay and the log of
// those that ran, units queued for the next Spawn phase, the refusal of a play or press, the
// resolved play and the outcome of a decided battle. Member orders are stored contracts.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "card/spell_def.hpp"
#include "core/fault.hpp"
#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "state/deploy_reason.hpp"

namespace skirmosim::state {

using card::NO_ROW;

namespace command {
struct Deploy {
  std::uint16_t card = NO_ROW;  // the hand card's row
  Vec2 pos;                     // the tapped point, unchanged
  friend bool operator==(const Deploy&, const Deploy&) = default;
};
struct Ability {
  std::uint64_t button = 0;
  friend bool operator==(const Ability&, const Ability&) = default;
};
}  // namespace command

// What a waiting command does.
struct CommandKind {
  using Deploy = command::Deploy;
  using Ability = command::Ability;
  std::variant<Deploy, Ability> v;

  static CommandKind deploy(std::uint16_t card, Vec2 pos) { return {Deploy{card, pos}}; }
  static CommandKind ability(std::uint64_t button) { return {Ability{button}}; }
  const Deploy* as_deploy() const { return std::get_if<Deploy>(&v); }
  const Ability* as_ability() const { return std::get_if<Ability>(&v); }
  friend bool operator==(const CommandKind&, const CommandKind&) = default;
};

// A play or press accepted under a command delay, run at the top of its due tick.
struct PendingCommand {
  Team team = Team::Blue;
  std::uint32_t accepted = 0;
  std::uint32_t due = 0;
  std::int32_t cost = 0;  // whole elixir held against the side while it waits
  CommandKind kind;
  friend bool operator==(const PendingCommand&, const PendingCommand&) = default;
};

// Why a play, press or scripted spawn is refused, and the reason code a host reads for it. The
// kind's position is its variant index; its enumerator is its debug name.
#define SKIRMOSIM_DEPLOY_ERRORS(X)    \
  X(GameOver, GameOver)               \
  X(TooEarly, TooEarly)               \
  X(UnknownCard, EngineError)         \
  X(UnsupportedCard, EngineError)     \
  X(NotInHand, EngineError)           \
  X(BadSlot, BadSlot)                 \
  X(EmptySlot, EmptySlot)             \
  X(NotEnoughElixir, NotEnoughElixir) \
  X(OutOfArena, OutOfArena)           \
  X(Water, Water)                     \
  X(NoDeploy, NoDeploy)               \
  X(OutOfTerritory, OutOfTerritory)   \
  X(Occupied, Occupied)               \
  X(InvalidLevel, EngineError)        \
  X(NothingToMirror, NothingToMirror) \
  X(NoHero, NoHero)                   \
  X(AbilityNotReady, AbilityNotReady) \
  X(AbilitySpent, AbilitySpent)       \
  X(CardPending, CardPending)

enum class DeployErrorKind : std::uint8_t {
#define SKIRMOSIM_ENUMERATOR(kind, reason) kind,
  SKIRMOSIM_DEPLOY_ERRORS(SKIRMOSIM_ENUMERATOR)
#undef SKIRMOSIM_ENUMERATOR
};

struct DeployError {
  DeployErrorKind kind = DeployErrorKind::GameOver;
  std::uint32_t tick = 0;   // TooEarly
  std::uint32_t until = 0;  // TooEarly
  std::int64_t have = 0;    // NotEnoughElixir, whole elixir (below none under a negative cap)
  std::int32_t need = 0;    // NotEnoughElixir
  std::string text;         // UnknownCard, UnsupportedCard (the name), InvalidLevel
  std::string reason;       // UnsupportedCard

  static DeployError of(DeployErrorKind k) {
    DeployError e;
    e.kind = k;
    return e;
  }
  static DeployError too_early(std::uint32_t tick, std::uint32_t until) {
    DeployError e = of(DeployErrorKind::TooEarly);
    e.tick = tick;
    e.until = until;
    return e;
  }
  static DeployError not_enough_elixir(std::int64_t have, std::int32_t need) {
    DeployError e = of(DeployErrorKind::NotEnoughElixir);
    e.have = have;
    e.need = need;
    return e;
  }
  static DeployError unknown_card(std::string name) {
    DeployError e = of(DeployErrorKind::UnknownCard);
    e.text = std::move(name);
    return e;
  }
  static DeployError unsupported_card(std::string name, std::string reason) {
    DeployError e = of(DeployErrorKind::UnsupportedCard);
    e.text = std::move(name);
    e.reason = std::move(reason);
    return e;
  }
  static DeployError invalid_level(std::string text) {
    DeployError e = of(DeployErrorKind::InvalidLevel);
    e.text = std::move(text);
    return e;
  }
  friend bool operator==(const DeployError&, const DeployError&) = default;
};

const char* deploy_error_name(DeployErrorKind k);
// The reason a host reads for the refusal.
DeployReason deploy_reason(DeployErrorKind k);
// The derived debug form: GameOver, TooEarly { tick: 12, until: 90 }, InvalidLevel("..."),
// UnsupportedCard("a", "b").
std::string debug_string(const DeployError& e);
// The position of the refusal's name in DEPLOY_REASONS.
std::uint8_t reason_code(DeployErrorKind k);

// A value or the refusal of a play.
template <class T>
class Refusable {
 public:
  Refusable(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Refusable(DeployError e) : v_(std::in_place_index<1>, std::move(e)) {}
  bool ok() const { return v_.index() == 0; }
  const T& value() const {
    require(ok(), "Refusable::value on a refusal");
    return std::get<0>(v_);
  }
  const DeployError& error() const {
    require(!ok(), "Refusable::error on a value");
    return std::get<1>(v_);
  }

 private:
  std::variant<T, DeployError> v_;
};

// Success, or the refusal.
using DeployCheck = std::optional<DeployError>;

// What a command that ran reported: kind 0 a deploy with the point where the card went down, 1 a
// press with the hero unit.
struct CommandReport {
  std::uint32_t kind = 0;
  Vec2 point;
  EntityId hero;
  friend bool operator==(const CommandReport&, const CommandReport&) = default;
};

struct CommandRun {
  std::variant<CommandReport, DeployError> result;
  PendingCommand command;
  friend bool operator==(const CommandRun&, const CommandRun&) = default;
};

// A unit, spell card or underground unit waiting for the next Spawn phase (or for the end of
// Reap on the released list).
struct PendingSpawn {
  Team team = Team::Blue;
  std::uint16_t card = NO_ROW;
  std::int32_t level = 0;
  Vec2 pos;
  std::optional<std::int32_t> deploy_ms;  // replaces the card's own
  std::optional<EntityId> owner;
  std::uint16_t source = NO_ROW;
  std::int32_t stagger_ms = 0;
  Vec2 slide_centre;
  std::int32_t slide_radius = 0;
  std::uint8_t slide_ticks = 0;
  Vec2 slide_end;
  bool acquire_delay = false;
  bool first_update = false;
  std::optional<Vec2> facing;
  std::optional<std::int32_t> summon_x;
  bool morph_birth = false;
  bool cloned = false;
  bool action_made = false;
  friend bool operator==(const PendingSpawn&, const PendingSpawn&) = default;
};

// A hand slot resolved to what is actually played.
struct Play {
  std::int32_t level = 0;
  std::int32_t cost = 0;  // whole elixir
  std::uint16_t hand_card = NO_ROW;
  std::uint16_t card = NO_ROW;
  friend bool operator==(const Play&, const Play&) = default;
};

// The result of a decided battle.
struct Outcome {
  enum class Kind : std::uint8_t { Winner = 0, Draw = 1 };
  Kind kind = Kind::Draw;
  Team team = Team::Blue;  // the winner; Blue for a draw

  static Outcome winner(Team t) { return Outcome{Kind::Winner, t}; }
  static Outcome draw() { return Outcome{Kind::Draw, Team::Blue}; }
  bool is_draw() const { return kind == Kind::Draw; }
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// The frame's winner code: -1 none, 0 Blue, 1 Red, 2 a draw.
std::int32_t winner_code(const std::optional<Outcome>& o);

}  // namespace skirmosim::state

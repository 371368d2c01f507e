#pragma once
// The players, the commands waiting under a delay and the outcome as snapshots carry them.
// `players` is the array of Blue's and Red's records; `commands` a list in queue order;
// `outcome` null while the battle runs, "Draw", or {"Winner":"Blue"|"Red"}.
//
// A player read without its later members has no refill time, no last play and empty counter,
// hero and champion lists; an evolution counter read without `cycles` fills after two plays.

#include <array>
#include <string_view>
#include <variant>

#include "json/codec.hpp"
#include "state/battle_state.hpp"
#include "state/records.hpp"
#include "state/snapshot/snapshot_read.hpp"

namespace skirmosim::state::snapshot {

// The outcome's written form: a newtype variant of the winning side, or a unit variant.
struct Draw {};
using OutcomeForm = std::variant<Team, Draw>;
using CommandForm = std::variant<command::Deploy, command::Ability>;

}  // namespace skirmosim::state::snapshot

namespace skirmosim::json {

template <>
struct Record<state::EvoCounter> {
  using C = state::EvoCounter;
  static constexpr std::string_view name = "EvoCounter";
  static constexpr std::array fields = {field<&C::card>("card"), field<&C::form>("form"),
                                        field<&C::plays>("plays"),
                                        field<&C::cycles>("cycles").or_default()};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::EvoCounter)

template <>
struct Record<state::PlayerState> {
  using P = state::PlayerState;
  static constexpr std::string_view name = "PlayerState";
  static constexpr ArrayForm array_form = ArrayForm::Lenient;
  static constexpr std::array fields = {
      field<&P::mana>("mana"),
      field<&P::hand>("hand"),
      field<&P::queue, state::snapshot::ListCodec<decltype(P::queue)>>("queue"),
      field<&P::refill_ms>("refill_ms").or_default(),
      field<&P::last_played>("last_played"),
      field<&P::evo>("evo").or_default(),
      field<&P::heroes>("heroes").or_default(),
      field<&P::champions>("champions").or_default()};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::PlayerState)

template <>
struct Record<state::command::Deploy> {
  static constexpr std::string_view name = "Deploy";
  static constexpr std::array fields = {field<&state::command::Deploy::card>("card"),
                                        field<&state::command::Deploy::pos>("pos")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::command::Deploy)

template <>
struct Record<state::command::Ability> {
  static constexpr std::string_view name = "Ability";
  static constexpr std::array fields = {
      field<&state::command::Ability::button, UsizeCodec>("button")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::command::Ability)

template <>
struct Variants<state::snapshot::CommandForm> {
  static constexpr std::string_view name = "CommandKind";
  static constexpr std::array<VariantDesc, 2> list = {
      {{"Deploy", VariantKind::Struct}, {"Ability", VariantKind::Struct}}};
};
SKIRMOSIM_JSON_ONCE_VARIANTS(state::snapshot::CommandForm)

template <>
struct Codec<state::CommandKind> {
  using Form = Codec<state::snapshot::CommandForm>;
  static bool read(Reader& r, state::CommandKind& out) { return Form::read(r, out.v); }
  static bool read(TreeReader& t, Value&& v, state::CommandKind& out) {
    return Form::read(t, std::move(v), out.v);
  }
  static void write(Out& o, const state::CommandKind& v) { Form::write(o, v.v); }
};

template <>
struct Record<state::PendingCommand> {
  using C = state::PendingCommand;
  static constexpr std::string_view name = "PendingCommand";
  static constexpr std::array fields = {field<&C::team>("team"), field<&C::accepted>("accepted"),
                                        field<&C::due>("due"), field<&C::cost>("cost"),
                                        field<&C::kind>("kind")};
};
SKIRMOSIM_JSON_ONCE_RECORD(state::PendingCommand)

template <>
struct Variants<state::snapshot::OutcomeForm> {
  static constexpr std::string_view name = "Outcome";
  static constexpr std::array<VariantDesc, 2> list = {
      {{"Winner", VariantKind::Newtype}, {"Draw", VariantKind::Unit}}};
};
SKIRMOSIM_JSON_ONCE_VARIANTS(state::snapshot::OutcomeForm)

template <>
struct Codec<state::Outcome> {
  static bool read(Reader& r, state::Outcome& out);
  static bool read(TreeReader& t, Value&& v, state::Outcome& out);
  static void write(Out& o, const state::Outcome& v);
};

}  // namespace skirmosim::json

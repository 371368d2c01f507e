/*
 * Turns a battle outcome into a two-way variant, a winning team or a draw, and lets the variant
 * codec handle the JSON. Both readers fill a local form first and assign the result only on
 * success, so a failed read leaves the caller's outcome untouched. The player and command codecs
 * are defined at the end.
 */
#include "state/snapshot/codec_players.hpp"

#include <utility>

#include "json/codec_define.hpp"

namespace skirmosim::json {

namespace {

using state::Outcome;
using state::snapshot::OutcomeForm;

Outcome from_form(const OutcomeForm& f) {
  if (const Team* t = std::get_if<Team>(&f)) return Outcome::winner(*t);
  return Outcome::draw();
}

OutcomeForm to_form(const Outcome& o) {
  // The draw is tested first, so the team of a drawn outcome is never written as a winner.
  if (o.is_draw()) return state::snapshot::Draw{};
  return o.team;
}

}  // namespace

bool Codec<Outcome>::read(Reader& r, Outcome& out) {
  OutcomeForm f;
  if (!Codec<OutcomeForm>::read(r, f)) return false;
  out = from_form(f);
  return true;
}

bool Codec<Outcome>::read(TreeReader& t, Value&& v, Outcome& out) {
  OutcomeForm f;
  if (!Codec<OutcomeForm>::read(t, std::move(v), f)) return false;
  out = from_form(f);
  return true;
}

void Codec<Outcome>::write(Out& o, const Outcome& v) { Codec<OutcomeForm>::write(o, to_form(v)); }

}  // namespace skirmosim::json

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(state::EvoCounter)
SKIRMOSIM_JSON_DEFINE_RECORD(state::PlayerState)
SKIRMOSIM_JSON_DEFINE_RECORD(state::command::Deploy)
SKIRMOSIM_JSON_DEFINE_RECORD(state::command::Ability)
SKIRMOSIM_JSON_DEFINE_VARIANTS(state::snapshot::CommandForm)
SKIRMOSIM_JSON_DEFINE_RECORD(state::PendingCommand)
SKIRMOSIM_JSON_DEFINE_VARIANTS(state::snapshot::OutcomeForm)

}  // namespace skirmosim::json

/*
 * Gives the ability records their out-of-line readers. A block that may be absent goes through one
 * of two templates, from a tree that is consumed or from a text reader, and both return an
 * optional or an error. The definitions at the end match the header's record declarations one for
 * one.
 */
#include "card/table/read_ability.hpp"

#include <utility>

#include "json/codec_define.hpp"

namespace skirmosim::card {

namespace {

template <class T>
Result<std::optional<T>> optional_from_tree(json::Value v) {
  return json::from_tree<std::optional<T>>(std::move(v));
}

template <class T>
Result<std::optional<T>> optional_from_text(json::Reader& r) {
  std::optional<T> out;
  // place() has to run before rendered_error() builds the error that is returned. An optional that
  // a successful read leaves empty still goes out as a success.
  if (!json::read_value(r, out)) {
    r.place();
    return r.rendered_error();
  }
  return out;
}

}  // namespace

// T must already declare both functions, since this only defines members outside their class.
#define SKIRMOSIM_OPTIONAL_BLOCK(T)                                 \
  Result<std::optional<T>> T::read_optional(json::Value v) {        \
    return optional_from_tree<T>(std::move(v));                     \
  }                                                                 \
  Result<std::optional<T>> T::read_optional_text(json::Reader& r) { \
    return optional_from_text<T>(r);                                \
  }

SKIRMOSIM_OPTIONAL_BLOCK(RawPowerShot)
SKIRMOSIM_OPTIONAL_BLOCK(RawSpinArea)
SKIRMOSIM_OPTIONAL_BLOCK(RawSiegeShot)
SKIRMOSIM_OPTIONAL_BLOCK(RawThrowLanding)
SKIRMOSIM_OPTIONAL_BLOCK(RawQuest)
SKIRMOSIM_OPTIONAL_BLOCK(RawReach)

#undef SKIRMOSIM_OPTIONAL_BLOCK

Result<RawAbility> read_ability(json::Value tree) {
  return json::from_tree<RawAbility>(std::move(tree));
}

}  // namespace skirmosim::card

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(card::RawAbilityStep)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawPowerShot)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSpinArea)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSiegeShot)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawThrowLanding)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawQuest)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawReach)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawFlagSpawn)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawAbilityEffect)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawAbility)

}  // namespace skirmosim::json

/*
 * Turns JSON trees already held in memory into area-effect records through json::from_tree, and
 * compiles the codecs for the field lists in the header.
 */
#include "card/table/read_area.hpp"

#include <utility>

#include "json/codec_define.hpp"

namespace skirmosim::card {

// The tree is taken by value and moved onward, so no second copy is made here; a failed read comes
// back in the Result.
Result<RawAreaEffect> read_area_effect(json::Value tree) {
  return json::from_tree<RawAreaEffect>(std::move(tree));
}

Result<RawAreaEffectTable> read_area_effect_table(json::Value tree) {
  return json::from_tree<RawAreaEffectTable>(std::move(tree));
}

}  // namespace skirmosim::card

namespace skirmosim::json {

// These are the same eleven types as the header's ONCE lines; a record added there needs its line
// here.
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawTargetFilter)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawStrikeTier)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawAirToGround)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawStrikeArea)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawPosExpr)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawRelative)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawScheduleEntry)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSchedule)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawOnCloned)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawCloneAction)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawAreaEffect)

}  // namespace skirmosim::json

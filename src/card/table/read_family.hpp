#pragma once
// The two families of card-table records. Both skip unknown members and accept the array form;
// they differ in how a skipped value counts toward the nesting limit and in how short an array
// form may be.

#include "json/codec.hpp"

namespace skirmosim::card {

// The card table's top level, its rows and the rows' behaviour blocks: a skipped value takes
// nesting levels like any other.
struct CardRecordFamily {
  static constexpr json::Skip skip = json::Skip::Counted;
};
struct CardBlockFamily : CardRecordFamily {
  static constexpr json::ArrayForm array_form = json::ArrayForm::Lenient;
};

// Spells, projectiles, areas, schedules and buffs: a skipped value is read over however deep
// it nests, and a short array form leaves the members after it unset.
struct EffectRecordFamily {
  static constexpr json::Skip skip = json::Skip::Uncounted;
  static constexpr json::ArrayForm array_form = json::ArrayForm::Lenient;
};

}  // namespace skirmosim::card

#include "card/table/read_area.hpp"

#include <utility>

namespace skirmosim::card {

Result<RawAreaEffect> read_area_effect(json::Value tree) {
  return json::from_tree<RawAreaEffect>(std::move(tree));
}

Result<RawAreaEffectTable> read_area_effect_table(json::Value tree) {
  return json::from_tree<RawAreaEffectTable>(std::move(tree));
}

}  // namespace skirmosim::card

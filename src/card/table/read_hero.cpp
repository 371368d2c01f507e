#include "card/table/read_hero.hpp"

#include <utility>

namespace skirmosim::card {

Result<RawHeroForm> read_hero_form(json::Value row) {
  return json::from_tree<RawHeroForm>(std::move(row));
}

}  // namespace skirmosim::card

/*
 * Turns an owned hero row tree into a RawHeroForm through the shared record codec, and compiles
 * both hero codecs once.
 */
#include "card/table/read_hero.hpp"

#include <utility>

#include "json/codec_define.hpp"

namespace skirmosim::card {

Result<RawHeroForm> read_hero_form(json::Value row) {
  return json::from_tree<RawHeroForm>(std::move(row));
}

}  // namespace skirmosim::card

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(card::RawHeroTables)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawHeroForm)

}  // namespace skirmosim::json

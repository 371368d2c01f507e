/*
 * Turns the card table's text, or a row already held as a tree, into raw structs by handing it to
 * the generic codec, whose code for four records is compiled here.
 */
#include "card/table/read_card.hpp"

#include <utility>

#include "json/codec.hpp"
#include "json/codec_define.hpp"

namespace skirmosim::card {

Result<RawCardsFile> read_cards_file(std::string_view text) {
  return json::read<RawCardsFile>(text);
}

Result<RawCard> read_card(json::Value tree) { return json::from_tree<RawCard>(std::move(tree)); }

Result<RawLevelScaling> read_level_scaling(json::Value tree) {
  return json::from_tree<RawLevelScaling>(std::move(tree));
}

}  // namespace skirmosim::card

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(card::RawCard)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawRarity)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawLevelScaling)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawCardsFile)

}  // namespace skirmosim::json

#include "card/table/read_card.hpp"

#include <utility>

#include "json/codec.hpp"

namespace skirmosim::card {

Result<RawCardsFile> read_cards_file(std::string_view text) {
  return json::read<RawCardsFile>(text);
}

Result<RawCard> read_card(json::Value tree) { return json::from_tree<RawCard>(std::move(tree)); }

Result<RawLevelScaling> read_level_scaling(json::Value tree) {
  return json::from_tree<RawLevelScaling>(std::move(tree));
}

}  // namespace skirmosim::card

/*
 * Reads an evolution row's own members from its tree and compiles the RawEvo codec once.
 */
#include "card/table/read_evo.hpp"

#include <utility>

#include "json/codec_define.hpp"

namespace skirmosim::card {

Result<RawEvo> read_evo(json::Value row) { return json::from_tree<RawEvo>(std::move(row)); }

}  // namespace skirmosim::card

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(card::RawEvo)

}  // namespace skirmosim::json

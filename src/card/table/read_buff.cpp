/*
 * Reads a buff from a JSON tree held in memory and compiles the codecs of the two buff records.
 */
#include "card/table/read_buff.hpp"

#include <utility>

#include "json/codec_define.hpp"

namespace skirmosim::card {

Result<RawBuff> read_buff(json::Value tree) { return json::from_tree<RawBuff>(std::move(tree)); }

}  // namespace skirmosim::card

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(card::RawBuffDeathSpawn)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawBuff)

}  // namespace skirmosim::json

// The codecs of the records read with "read_spell.hpp", compiled here once.
#include "card/table/read_spell.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSummon)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawVariantOption)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawVariant)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawSpell)

}  // namespace skirmosim::json

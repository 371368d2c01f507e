// The codecs of the records read with "read_hero_area.hpp", compiled here once.
#include "card/table/read_hero_area.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(card::RawHeroArea)

}  // namespace skirmosim::json

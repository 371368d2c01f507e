// The codecs of the records read with "read_evo_area.hpp", compiled here once.
#include "card/table/read_evo_area.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(card::RawBarrageBomb)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawBarrage)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawCapture)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawFurnace)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawImpactArea)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawNet)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawCage)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawRing)
SKIRMOSIM_JSON_DEFINE_RECORD(card::RawWind)

}  // namespace skirmosim::json

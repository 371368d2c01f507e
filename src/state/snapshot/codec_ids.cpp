// The codecs of the records read with "codec_ids.hpp", compiled here once.
#include "state/snapshot/codec_ids.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(EntityId)
SKIRMOSIM_JSON_DEFINE_RECORD(Vec2)

}  // namespace skirmosim::json

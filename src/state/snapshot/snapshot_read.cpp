// The codecs of the records read with "snapshot_read.hpp", compiled here once.
#include "state/snapshot/snapshot_read.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(Rng)

}  // namespace skirmosim::json

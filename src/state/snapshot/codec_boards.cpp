// The codecs of the records read with "codec_boards.hpp", compiled here once.
#include "state/snapshot/codec_boards.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(state::TauntRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::Taunted)
SKIRMOSIM_JSON_DEFINE_RECORD(state::TauntBoard)
SKIRMOSIM_JSON_DEFINE_RECORD(state::SlapRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::SlapBoard)
SKIRMOSIM_JSON_DEFINE_RECORD(state::LiftRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::FallRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::EvoBoard)
SKIRMOSIM_JSON_DEFINE_RECORD(state::WarpBoard)

}  // namespace skirmosim::json

// The codecs of the records read with "codec_hero_runs.hpp", compiled here once.
#include "state/snapshot/codec_hero_runs.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(state::HeroUnit)
SKIRMOSIM_JSON_DEFINE_RECORD(state::ChainRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::ThrowRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::SpinRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::QuestRun)

}  // namespace skirmosim::json

// The codecs of the records read with "codec_queues.hpp", compiled here once.
#include "state/snapshot/codec_queues.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(state::PendingSpawn)
SKIRMOSIM_JSON_DEFINE_RECORD(state::action::Transform)
SKIRMOSIM_JSON_DEFINE_RECORD(state::action::Damage)
SKIRMOSIM_JSON_DEFINE_RECORD(state::action::Buff)
SKIRMOSIM_JSON_DEFINE_RECORD(state::action::Ability)
SKIRMOSIM_JSON_DEFINE_VARIANTS(state::ScheduledAction)
SKIRMOSIM_JSON_DEFINE_RECORD(state::Scheduled)
SKIRMOSIM_JSON_DEFINE_RECORD(path16402::Occluder)
SKIRMOSIM_JSON_DEFINE_RECORD(path16402::GridSaved)

}  // namespace skirmosim::json

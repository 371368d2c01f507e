// The codecs of the records read with "codec_spells.hpp", compiled here once.
#include "state/snapshot/codec_spells.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::json {

// Gives one definition to each codec the spell header declares, in the header's order. SpellMotion
// takes the variants macro because it is a choice among records, and it stands after the motion
// records it chooses from and before Spell, which holds one.
SKIRMOSIM_JSON_DEFINE_RECORD(state::Captive)
SKIRMOSIM_JSON_DEFINE_RECORD(state::Pulse)
SKIRMOSIM_JSON_DEFINE_RECORD(state::motion::Flight)
SKIRMOSIM_JSON_DEFINE_RECORD(state::motion::Airborne)
SKIRMOSIM_JSON_DEFINE_RECORD(state::motion::Rolling)
SKIRMOSIM_JSON_DEFINE_RECORD(state::motion::CaptureRoll)
SKIRMOSIM_JSON_DEFINE_RECORD(state::motion::Area)
SKIRMOSIM_JSON_DEFINE_RECORD(state::motion::Fuse)
SKIRMOSIM_JSON_DEFINE_RECORD(state::motion::Strikes)
SKIRMOSIM_JSON_DEFINE_RECORD(state::motion::Scheduled)
SKIRMOSIM_JSON_DEFINE_RECORD(state::motion::Attached)
SKIRMOSIM_JSON_DEFINE_VARIANTS(state::SpellMotion)
SKIRMOSIM_JSON_DEFINE_RECORD(state::Spell)

}  // namespace skirmosim::json

// The codecs of the records read with "codec_runs.hpp", compiled here once.
#include "state/snapshot/codec_runs.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::json {

// Gives one definition to each record codec that the header declares, so files that include the
// header share this compiled code and need not build their own. The list has the 26 records of the
// header, in the same order. A record added there with its once line needs a matching line here.
// ArmyRole has none, because it is an Enum of plain names and not a Record.
SKIRMOSIM_JSON_DEFINE_RECORD(state::FurnaceRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::DrillRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::RamState)
SKIRMOSIM_JSON_DEFINE_RECORD(state::UppercutRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::ArmyMember)
SKIRMOSIM_JSON_DEFINE_RECORD(state::RageGhostRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::WindState)
SKIRMOSIM_JSON_DEFINE_RECORD(state::RingRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::NetRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::CageRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::PoisonHit)
SKIRMOSIM_JSON_DEFINE_RECORD(state::PoisonRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::WarpRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::StrikeRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::MagicRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::SiegeRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::TombRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::GuardRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::DismountRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::TetherRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::FlagRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::LaneRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::RampRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::RerollRun)
SKIRMOSIM_JSON_DEFINE_RECORD(state::SoulKing)
SKIRMOSIM_JSON_DEFINE_RECORD(state::SoulRun)

}  // namespace skirmosim::json

// The codecs of the records read with "codec_projectiles.hpp", compiled here once.
#include "state/snapshot/codec_projectiles.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(BuffApply)
SKIRMOSIM_JSON_DEFINE_RECORD(state::EnchantPayload)
SKIRMOSIM_JSON_DEFINE_RECORD(state::Straight)
SKIRMOSIM_JSON_DEFINE_RECORD(state::Carrier)
SKIRMOSIM_JSON_DEFINE_RECORD(state::EvoHop)
SKIRMOSIM_JSON_DEFINE_RECORD(state::ChainHop)
SKIRMOSIM_JSON_DEFINE_RECORD(state::BounceHop)
SKIRMOSIM_JSON_DEFINE_RECORD(state::SpearTrail)
SKIRMOSIM_JSON_DEFINE_RECORD(state::Projectile)
SKIRMOSIM_JSON_DEFINE_RECORD(state::Hit)
SKIRMOSIM_JSON_DEFINE_RECORD(state::DamageBuffer)

}  // namespace skirmosim::json

/*
 * Compiles the effect buffer's codecs in one place and offers its JSON tree through a plain
 * function that callers can use without the codec templates.
 */
#include "state/snapshot/codec_buffers.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::state {

json::Value effects_to_tree(const EffectBuffer& b) { return json::to_tree(b); }

}  // namespace skirmosim::state

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(state::knock::Displacement)
SKIRMOSIM_JSON_DEFINE_RECORD(state::knock::Push)
SKIRMOSIM_JSON_DEFINE_VARIANTS(state::Knock)
SKIRMOSIM_JSON_DEFINE_RECORD(BuffHit)
SKIRMOSIM_JSON_DEFINE_RECORD(state::EffectBuffer)

}  // namespace skirmosim::json

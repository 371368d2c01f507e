#include "state/snapshot/codec_buffers.hpp"

namespace skirmosim::state {

json::Value effects_to_tree(const EffectBuffer& b) { return json::to_tree(b); }

}  // namespace skirmosim::state

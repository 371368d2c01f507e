// The codecs of the records read with "read_action_graph.hpp", compiled here once.
#include "card/table/read_action_graph.hpp"

#include "json/codec_define.hpp"

namespace skirmosim::json {

SKIRMOSIM_JSON_DEFINE_RECORD(card::RawActionGraph)

}  // namespace skirmosim::json

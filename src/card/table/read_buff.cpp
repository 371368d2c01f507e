#include "card/table/read_buff.hpp"

#include <utility>

namespace skirmosim::card {

Result<RawBuff> read_buff(json::Value tree) { return json::from_tree<RawBuff>(std::move(tree)); }

}  // namespace skirmosim::card

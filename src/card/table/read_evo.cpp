#include "card/table/read_evo.hpp"

#include <utility>

namespace skirmosim::card {

Result<RawEvo> read_evo(json::Value row) { return json::from_tree<RawEvo>(std::move(row)); }

}  // namespace skirmosim::card

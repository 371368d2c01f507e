// The card records and their readers, precompiled once for the catalogue's sources: each of
// its batches spent about a quarter of its compile time reading them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "card/card_db.hpp"
#include "card/spawning.hpp"
#include "card/spell_def.hpp"
#include "card/support.hpp"
#include "card/table/raw_area.hpp"
#include "card/table/read_action_graph.hpp"
#include "card/table/read_buff.hpp"
#include "card/table/read_family.hpp"
#include "card/table/read_projectile.hpp"
#include "core/debug.hpp"
#include "json/codec.hpp"

// The battle's header and what it brings, precompiled once for the engine's sources that drive
// the battle: most of their compile time was spent reading it.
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

#include "state/battle_state.hpp"

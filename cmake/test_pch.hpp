// The headers most test sources include, precompiled once for all of them (SKIRMOSIM_TEST_PCH).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "card/card_db.hpp"
#include "json/codec.hpp"
#include "json/json.hpp"
#include "state/battle_state.hpp"

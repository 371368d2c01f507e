#pragma once
// The data documents compiled into the module, exactly as they stand in data/.

#include <string_view>

namespace skirmosim::embedded {

std::string_view calibration_json();
std::string_view arena_json();
std::string_view rarities_csv();
std::string_view globals_csv();
std::string_view cards_json();

}  // namespace skirmosim::embedded

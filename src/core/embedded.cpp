/*
 * Serves five data documents linked into the program as views between begin and end symbols,
 * without copying a byte.
 */
#include "core/embedded.hpp"

#include <cstddef>

// Declared as arrays so that each name yields the symbol's address; a pointer would load the
// document's first bytes instead.
extern "C" const char sk_calibration_begin[], sk_calibration_end[];
extern "C" const char sk_arena_begin[], sk_arena_end[];
extern "C" const char sk_rarities_begin[], sk_rarities_end[];
extern "C" const char sk_globals_begin[], sk_globals_end[];
extern "C" const char sk_cards_begin[], sk_cards_end[];

namespace skirmosim::embedded {

// The length is e - b, so b must not lie after e, and no terminating null is needed.
static std::string_view span(const char* b, const char* e) {
  return {b, static_cast<std::size_t>(e - b)};
}

std::string_view calibration_json() { return span(sk_calibration_begin, sk_calibration_end); }
std::string_view arena_json() { return span(sk_arena_begin, sk_arena_end); }
std::string_view rarities_csv() { return span(sk_rarities_begin, sk_rarities_end); }
std::string_view globals_csv() { return span(sk_globals_begin, sk_globals_end); }
std::string_view cards_json() { return span(sk_cards_begin, sk_cards_end); }

}  // namespace skirmosim::embedded

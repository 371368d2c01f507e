#pragma once
// The law value codec: every law written and read back by its variants' written names, one
// mechanism driven by the tables of law_names_*.hpp.

#include <span>

#include "state/law_names.hpp"

namespace skirmosim::state {

// The names of all 356 laws, entry i belonging to the law of all_laws()[i].
std::span<const LawNameTable> all_law_names();

}  // namespace skirmosim::state

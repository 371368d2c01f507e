#pragma once
// How each member of the boards, run lists and flight lists is held to what runs: the check that
// bounds it to what the rules write there, or why every value of its type runs. A flag or a named
// choice is held by its type (the codec reads only the values the type names, and the tick takes
// each) and is not listed.

#include <span>
#include <string_view>

namespace skirmosim::state::validity {

struct MemberHold {
  std::string_view record;  // the record's name in the snapshot codecs
  std::string_view member;  // its key there
  std::string_view held;    // "bound: ..." (what the checker asks) or "any: ..." (why all run)
};

std::span<const MemberHold> member_holds();

}  // namespace skirmosim::state::validity

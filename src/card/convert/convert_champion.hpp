#pragma once
// A champion's ability button: the row's ability block into the catalogue's AbilityDef, for the
// eight kinds the engine simulates on a champion.

#include <optional>

#include "card/ability_def.hpp"
#include "card/card_def.hpp"
#include "card/convert/buff_table.hpp"
#include "card/table/raw_ability.hpp"
#include "core/result.hpp"

namespace skirmosim::card {

// None without an ability block. Unit rows inside the effect are left unresolved; card::convert
// records the unit names.
Result<std::optional<AbilityDef>> convert_champion_ability(const std::optional<RawAbility>& ability,
                                                           CardKind kind, BuffTable& buffs);

}  // namespace skirmosim::card

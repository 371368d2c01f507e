// Strike target filters: enemy characters, with hidden, underground, dash-immune and
// untargetable units optionally skipped and buildings optionally kept out.

#include "card/convert/convert_area.hpp"
#include "card/convert/convert_text.hpp"

namespace skirmosim::card {

// SelectorFilter gets no field for team or for characters, so a filter that does not take enemy
// characters alone has to be refused rather than converted into something wider.
Result<SelectorFilter> selector_filter(const RawTargetFilter& f) {
  using detail::on;
  const std::string name = f.name.value_or("");
  if (!on(f.match_team_enemy) || on(f.match_team_own))
    return text::refuse("target filter {} does not take enemies alone", {name});
  if (!on(f.match_type_characters))
    return text::refuse("target filter {} does not take characters", {name});
  // These columns have no counterpart in the result. The loop refuses the first one that is on and
  // names it, so that no restriction is dropped unnoticed.
  const std::pair<const std::optional<bool>*, const char*> unmodelled[] = {
      {&f.filter_invisible, "FilterInvisible"},
      {&f.filter_flying, "FilterFlying"},
      {&f.filter_cloning, "FilterCloning"},
  };
  for (const auto& [flag, column] : unmodelled)
    if (on(*flag)) return text::refuse("target filter {}: {} is not simulated", {name, column});
  bool untargetable = false;
  if (f.tags) {
    for (const std::string& tag : *f.tags) {
      // Two tags are accepted without effect, one sets a skip, and an unknown tag refuses the
      // whole filter.
      if (tag == "UNTARGETABLE") {
        untargetable = true;
      } else if (tag != "NO_CHECKCOLLISIONS" && tag != "NO_CHECKAVOIDANCE") {
        return text::refuse("target filter {}: the tag {} is not simulated", {name, tag});
      }
    }
  }
  SelectorFilter out;
  out.skip_hidden = on(f.filter_hidden);
  out.skip_underground = on(f.filter_underground);
  out.skip_dash_immune = on(f.filter_dash_immune);
  out.skip_untargetable = untargetable;
  // The sense flips here: the columns say what to leave out, the result says what to keep, so
  // FilterBuildings on gives buildings false.
  out.buildings = !on(f.filter_buildings);
  out.princess_towers = !on(f.filter_princess_towers);
  out.king_tower = !on(f.filter_summoner);
  return out;
}

}  // namespace skirmosim::card

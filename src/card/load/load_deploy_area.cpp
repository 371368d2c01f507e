// A card whose units enter the board through an area: the area becomes the row's deploy spawn
// area, a timetable of the card's own unit and of the areas that each put another card down.

#include "card/convert/convert_area.hpp"
#include "card/load/load_catalogue_state.hpp"

namespace skirmosim::card {

Result<DeploySpawnAttach> attach_deploy_spawn_area(LoadState& s, std::uint16_t row,
                                                   std::string_view name) {
  const std::string head = "deploy spawn area " + std::string(name) + ": ";
  CardDef& r = s.db.row_mut(row);
  if (r.spell || r.death_area_effect || r.deploy_projectile || r.death_projectile ||
      r.deploy_area_effect || r.spawn_area_effect || r.projectile_area || r.idle_area ||
      r.deploy_spawn_area)
    return err(head +
               "the card already carries a spell, an area or a projectile, and one spell object "
               "names one");
  const auto& areas = s.ctx.area_effect_objects;
  auto it = areas.find(std::string(name));
  if (it == areas.end())
    return err(head + "no area_effect_objects record in cards.json (the file lists " +
               std::to_string(areas.size()) + ")");
  auto converted = convert_deploy_spawn_area(it->second, r.unit_name, row, s.buffs, s.ctx);
  if (!converted) return err(head + converted.error());
  r.deploy_spawn_area = SpellDef{std::move(converted->shape), SpellPlacement::Anywhere{}};
  DeploySpawnAttach out;
  out.refs = std::move(converted->refs);
  for (auto& [index, area] : converted->areas) out.entries.push_back({row, index, std::move(area)});
  return out;
}

}  // namespace skirmosim::card

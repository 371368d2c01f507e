/*
 * Reads the summon columns of a row into one SummonLayout, refusing combinations that are not
 * simulated. The second summon is settled first, because the members, the underground walk, the
 * deploy spawn area and the width are all checked against it. Unit names leave in second_summon
 * and member_units, while the matching rows in the definitions stay NO_ROW for the loader to fill.
 */
#include "card/convert/convert_layout.hpp"

#include "card/convert/convert_text.hpp"
#include "core/fixed.hpp"

namespace skirmosim::card {

using text::dbg;
using text::num;
using text::refuse;

Result<SummonLayout> summon_layout(const RawCard& row, bool riders, const SpawnPathfind* pathfind) {
  SummonLayout out;
  const std::int32_t count = row.count.value_or(1);

  std::optional<std::int32_t> second_count;
  // With a summon_resolution on the row the block is ignored, and every later check then sees no
  // second summon.
  if (row.second_summon && !row.summon_resolution) {
    const RawSecondSummon& s = *row.second_summon;
    if (s.character && s.count) {
      if (*s.count < 1)
        return refuse("second_summon {}: count {} < 1", {*s.character, num(*s.count)});
      out.second_summon = s.character;
      second_count = s.count;
      out.formation.second_summon = SecondSummonDef{NO_ROW, *s.count};
    } else if (s.character || s.count) {
      // A block with both fields blank counts as no second summon; one field without the other is
      // refused.
      return refuse("second_summon block half blank: {} / {}", {dbg(s.character), dbg(s.count)});
    }
  }

  if (row.summon_members) {
    const auto& members = *row.summon_members;
    const auto n = static_cast<std::int64_t>(members.size());
    // Members must match the card's count, which is 1 when blank, so a member list without a count
    // is refused. The cap of 255 keeps each index within the uint8_t used below.
    if (n < 2 || n > 255 || n != count)
      return refuse("summon_members: {} members for a card of {}", {num(n), num(count)});
    if (out.second_summon || row.summon_width_milli.value_or(0) != 0)
      return err("summon_members beside a SummonWidth line or a second summon is not simulated");
    std::vector<SummonMemberDef> defs;
    for (std::size_t i = 0; i < members.size(); ++i) {
      const RawSummonMember& m = members[i];
      const std::string at = num(static_cast<std::int64_t>(i));
      if (!m.character || m.character->empty())
        return refuse("summon_members[{}]: no character", {at});
      if (!m.offset_x_milli || !m.offset_y_milli)
        return refuse("summon_members[{}] {}: an offset is blank", {at, *m.character});
      // The first member has to be the card's own unit because member_units does not list it. With
      // three members, only indices 1 and 2 are handed back for resolving.
      if (i == 0 && m.character != row.summon_character)
        return refuse("summon_members[0] {} is not the card's own unit {}",
                      {*m.character, dbg(row.summon_character)});
      if (i > 0) out.member_units.emplace_back(static_cast<std::uint8_t>(i), *m.character);
      defs.push_back(SummonMemberDef{NO_ROW, *m.offset_x_milli, *m.offset_y_milli});
    }
    out.members = std::move(defs);
  }

  if (pathfind) {
    // An empty string means no conflict. The branches stop at the first clash, so the message
    // names one reason even when several apply.
    std::string beside;
    if (count != 1) {
      beside = text::fill("a count of {}", {num(count)});
    } else if (out.second_summon) {
      beside = "a second summon";
    } else if (row.kind == CardKind::Building && !pathfind->morph) {
      beside = "a building with no SpawnPathfindMorph";
    } else if (riders) {
      beside = "attached riders";
    }
    if (!beside.empty()) return refuse("{} beside the underground walk is not simulated", {beside});
  }

  // The area's name is stored only once all the clashes are ruled out, and it is passed on
  // unresolved.
  if (row.deploy_spawn_area) {
    std::string beside;
    if (row.kind != CardKind::Troop) {
      beside = text::fill("a card of kind {}", {dbg(row.kind)});
    } else if (count != 1) {
      beside = text::fill("a count of {}", {num(count)});
    } else if (out.members || out.second_summon) {
      beside = "a second summon or members at offsets";
    } else if (pathfind || riders || row.deploy_area_effect) {
      beside = "an underground walk, attached riders or a deploy area effect";
    }
    if (!beside.empty()) return refuse("{} beside a deploy spawn area is not simulated", {beside});
    out.deploy_spawn_area = row.deploy_spawn_area;
  }

  // A negative width lays a single second unit out behind the first.
  const std::int32_t width = row.summon_width_milli.value_or(0);
  // An empty second_count also differs from 1, so a negative width needs a second summon of
  // exactly one unit: -1500 passes with a count of 1 and is refused with a count of 2 or with
  // none.
  if (width < 0 && second_count != 1)
    return refuse("{} {} < 0", {"summon_width_milli", num(width)});
  // spawn_angle_shift_deg is not in this list, so a negative shift goes through unchanged.
  const std::pair<const std::optional<std::int32_t>*, const char*> non_negative[] = {
      {&row.summon_radius_milli, "summon_radius_milli"},
      {&row.summon_deploy_delay_ms, "summon_deploy_delay_ms"},
      {&row.summon_deploy_delay_second_ms, "summon_deploy_delay_second_ms"},
      {&row.spawn_radius_milli, "spawn_radius_milli"},
      {&row.spawn_max_angle_deg, "spawn_max_angle_deg"},
  };
  for (const auto& [v, key] : non_negative)
    if (*v && **v < 0) return refuse("{} {} < 0", {key, num(**v)});
  // This is a reference into out, so the second summon stored in the formation earlier is kept
  // while the remaining fields are filled.
  FormationDef& f = out.formation;
  f.summon_radius = fixed::millitiles(row.summon_radius_milli.value_or(0));
  f.summon_width = fixed::millitiles(width);
  f.summon_deploy_delay_ms = row.summon_deploy_delay_ms.value_or(0);
  f.summon_deploy_delay_second_ms = row.summon_deploy_delay_second_ms.value_or(0);
  f.spawn_radius = fixed::millitiles(row.spawn_radius_milli.value_or(0));
  f.spawn_angle_shift_deg = row.spawn_angle_shift_deg.value_or(0);
  f.spawn_max_angle_deg = row.spawn_max_angle_deg.value_or(0);
  return out;
}

}  // namespace skirmosim::card

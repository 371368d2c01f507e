/*
 * Maps the four members of an action graph in JSON onto RawActionGraph through one constexpr field
 * list, from which its codec is built.
 */
#pragma once
// Reading the action-graph summary.

#include "card/table/raw_action_graph.hpp"
#include "card/table/read_family.hpp"

namespace skirmosim::json {

template <>
struct Record<card::RawActionGraph> : card::EffectRecordFamily {
  using R = card::RawActionGraph;
  static constexpr std::string_view name = "RawActionGraph";
  // The first three members carry a default for when they are not given; mechanic has none in this
  // list.
  static constexpr std::array fields = {
      field<&R::roots>("roots").or_default(),
      field<&R::class_types>("class_types").or_default(),
      field<&R::spawns>("spawns").or_default(),
      field<&R::mechanic>("mechanic"),
  };
};
SKIRMOSIM_JSON_ONCE_RECORD(card::RawActionGraph)

}  // namespace skirmosim::json

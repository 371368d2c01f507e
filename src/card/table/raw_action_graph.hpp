#pragma once
// The summary of the action graph that drives a unit, area or projectile in its source data.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace skirmosim::card {

// A map of name to T kept in ascending byte order of the names; a name given twice keeps the
// later value.
template <class T>
using RawMap = std::map<std::string, T>;

struct RawActionGraph {
  RawMap<std::string> roots;             // event name -> action it starts
  std::vector<std::string> class_types;  // action classes, as written
  std::vector<std::string> spawns;       // "Kind:Name"
  std::optional<bool> mechanic;          // does game work beyond visuals

  bool operator==(const RawActionGraph&) const = default;
};

}  // namespace skirmosim::card

#pragma once
// Small card tables for the conversion tests: raw records read from JSON written in the test,
// the tables a conversion looks names up in, and the buff table it fills.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "../../read_support.hpp"
#include "card/convert/buff_table.hpp"
#include "card/convert/convert_context.hpp"
#include "card/table/read_card.hpp"
#include "core/debug.hpp"

namespace convert_support {

using namespace skirmosim;
using namespace skirmosim::card;

template <class T>
T raw(std::string_view json) {
  return read_support::from_tree<T>(json);
}

inline json::Value tree(std::string_view json) { return read_support::tree_of(json); }

// The card table's other sections and the load's buff table.
struct Tables {
  RawMap<json::Value> units;
  RawMap<json::Value> projectiles;
  RawAreaEffectTable areas;
  CardGlobals globals;
  BuffTable buffs;

  ConvertContext ctx() const { return ConvertContext{units, projectiles, areas, globals}; }
  void area(std::string_view json) {
    RawAreaEffect a = raw<RawAreaEffect>(json);
    areas[a.name.value_or("")] = std::move(a);
  }
  void unit(std::string_view name, std::string_view json) { units[std::string(name)] = tree(json); }
  void projectile(std::string_view name, std::string_view json) {
    projectiles[std::string(name)] = tree(json);
  }
};

// The error text of a result, or "ok".
template <class R>
std::string error_of(const R& r) {
  return r.ok() ? "ok" : r.error();
}

template <class T>
std::string text_of(const T& v) {
  return debug::debug_string(v);
}

}  // namespace convert_support

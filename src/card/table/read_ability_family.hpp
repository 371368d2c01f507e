#pragma once
// What the readers of abilities, hero forms and evolutions share: their records refuse a short
// array (every member must be given, null standing for none) and skip an unknown member's value
// without counting its nesting.

#include <optional>
#include <utility>

#include "card/box.hpp"
#include "json/codec.hpp"

namespace skirmosim::card {

struct AbilityRecordFamily {
  static constexpr json::Skip skip = json::Skip::Uncounted;
  static constexpr json::ArrayForm array_form = json::ArrayForm::Strict;
};

// An optional record held out of line, for a record that names another of its own kind: null
// gives none, anything else is read as the record into its own allocation.
template <class T>
struct OptionalBoxCodec {
  static bool read(json::Reader& r, std::optional<Box<T>>& out) {
    bool is_null;
    if (!json::read_null(r, is_null)) return false;
    if (is_null) {
      out.reset();
      return true;
    }
    out.emplace();
    return json::Codec<T>::read(r, **out);
  }
  static bool read(json::TreeReader& t, json::Value&& v, std::optional<Box<T>>& out) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    out.emplace();
    return json::Codec<T>::read(t, std::move(v), **out);
  }
  static void write(json::Out& o, const std::optional<Box<T>>& v) {
    if (v)
      json::Codec<T>::write(o, **v);
    else
      o.null();
  }
};

}  // namespace skirmosim::card

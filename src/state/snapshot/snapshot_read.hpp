#pragma once
// The snapshot reading rules beyond the plain containers: the generator's form (the identifier
// records are in codec_ids.hpp) and the list codecs of containers that the list codec cannot
// fill in place, a list of flags held packed and a double-ended queue.

#include <array>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "json/codec.hpp"
#include "state/snapshot/codec_ids.hpp"

namespace skirmosim::json {

// The state hash digests this compact text, so it is fixed byte for byte.
template <>
struct Record<Rng> {
  static constexpr std::string_view name = "Rng";
  static constexpr std::array fields = {field<&Rng::state>("state"), field<&Rng::inc>("inc")};
};
SKIRMOSIM_JSON_ONCE_RECORD(Rng)

}  // namespace skirmosim::json

namespace skirmosim::state::snapshot {

// One flag of a packed list, read and written as a JSON boolean.
struct Flag {
  bool v = false;
};

}  // namespace skirmosim::state::snapshot

namespace skirmosim::json {

template <>
struct Codec<state::snapshot::Flag> {
  static bool read(Reader& r, state::snapshot::Flag& out) { return Codec<bool>::read(r, out.v); }
  static bool read(TreeReader& t, Value&& v, state::snapshot::Flag& out) {
    return Codec<bool>::read(t, std::move(v), out.v);
  }
  static void write(Out& o, state::snapshot::Flag f) { o.boolean(f.v); }
};

}  // namespace skirmosim::json

namespace skirmosim::state::snapshot {

// A list held in a container the plain list codec cannot fill in place: std::vector<bool>,
// which hands out no bool&, and std::deque. Read and refused exactly as a list of its elements.
template <class C>
struct ListCodec {
  using T = typename C::value_type;
  using Item = std::conditional_t<std::is_same_v<T, bool>, Flag, T>;
  using Items = json::Codec<std::vector<Item>>;

  static bool read(json::Reader& r, C& out) {
    std::vector<Item> items;
    if (!Items::read(r, items)) return false;
    assign(items, out);
    return true;
  }
  static bool read(json::TreeReader& t, json::Value&& v, C& out) {
    std::vector<Item> items;
    if (!Items::read(t, std::move(v), items)) return false;
    assign(items, out);
    return true;
  }
  static void write(json::Out& o, const C& v) {
    o.ch('[');
    bool first = true;
    for (const T e : v) {
      if (!first) o.ch(',');
      first = false;
      json::Codec<T>::write(o, e);
    }
    o.ch(']');
  }

 private:
  static void assign(const std::vector<Item>& items, C& out) {
    out.clear();
    for (const Item& e : items) {
      if constexpr (std::is_same_v<T, bool>)
        out.push_back(e.v);
      else
        out.push_back(e);
    }
  }
};

using FlagList = ListCodec<std::vector<bool>>;

}  // namespace skirmosim::state::snapshot

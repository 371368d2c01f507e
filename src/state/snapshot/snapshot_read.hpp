#pragma once
// The snapshot reading rules beyond the plain containers: the generator's form (the identifier
// records are in codec_ids.hpp), the flag column's element and the list codec of lists read whole
// before they replace the member: a flag column and a double-ended queue.

#include <array>
#include <cstdint>
#include <deque>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/fixed.hpp"
#include "core/flag.hpp"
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

// A flag column's element, read and written as a JSON boolean.
template <>
struct Codec<Flag> {
  static bool read(Reader& r, Flag& out) { return Codec<bool>::read(r, out.v); }
  static bool read(TreeReader& t, Value&& v, Flag& out) {
    return Codec<bool>::read(t, std::move(v), out.v);
  }
  static void write(Out& o, Flag f) { o.boolean(f.v); }
};

}  // namespace skirmosim::json

namespace skirmosim::state::snapshot {

// A list read whole into a vector and then put in place of the member: a flag column, and
// std::deque, which the plain list codec cannot fill. Read and refused exactly as a list of its
// elements.
template <class C>
struct ListCodec {
  using T = typename C::value_type;
  using Items = json::Codec<std::vector<T>>;

  static bool read(json::Reader& r, C& out) {
    std::vector<T> items;
    if (!Items::read(r, items)) return false;
    assign(std::move(items), out);
    return true;
  }
  static bool read(json::TreeReader& t, json::Value&& v, C& out) {
    std::vector<T> items;
    if (!Items::read(t, std::move(v), items)) return false;
    assign(std::move(items), out);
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
  static void assign(std::vector<T>&& items, C& out) {
    if constexpr (std::is_same_v<C, std::vector<T>>) {
      out = std::move(items);
    } else {
      out.clear();
      for (const T& e : items) out.push_back(e);
    }
  }
};

using FlagList = ListCodec<FlagColumn>;

}  // namespace skirmosim::state::snapshot

#pragma once
// For an element read as two records: the first reader gets a copy of only the members it
// reads, since copying the whole element for it would copy mostly what it skips.

#include <vector>

#include "json/codec.hpp"
#include "json/value.hpp"

namespace skirmosim::card {

// The members of object `v` that record R reads (as a new tree, in the same order); any other
// value whole, so that R's reader meets it exactly as it is.
template <class R>
json::Value members_read_by(const json::Value& v) {
  if (!v.is_object()) return v.clone();
  using RC = json::detail::RecordCodec<R>;
  std::vector<json::Member> kept;
  for (const json::Member& m : v.members())
    if (RC::find(m.key, RC::N) >= 0) kept.push_back(m);
  return json::Value::object_from_sorted(kept.data(), kept.size());
}

}  // namespace skirmosim::card

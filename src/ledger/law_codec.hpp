#pragma once
// The law value codec. A law value travels as the written name of its variant: a JSON string,
// or an object whose one member is that name with the value null. Every law is a unit
// enumeration of the JSON layer (json::Enum) whose names are its written-name table, so one
// mechanism reads and writes all of them; the operations below bind it to each law's Calib
// member.
//
//   law_to_tree(v)              the tree string of v's written name
//   put_law_member(obj, v)      obj[member] = that string, replacing a member already there
//   write_law_member(out, v)    appends ,"member":"Name" to a Calib object being written
//   read_law_text(r, v)         from text; the reader stops just past the value
//   read_law_tree(t, tree, v)   from a tree value, which it consumes
//   read_law_variant(t, n, p, v)  the second step of the tree reader: a name and its payload
//   next_law_text / next_law_tree   the next element of a Calib written as an array
//   match_law_name(name)        the variant of that exact written name
//
// Names match byte for byte after JSON unescaping: no case folding, no trimming, and a ledger
// text never matches. Errors from text carry the reader's position, errors from a tree none.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "core/result.hpp"
#include "json/codec.hpp"
#include "ledger/laws.hpp"

namespace skirmosim::state {

template <class L>
concept LawValue = requires { LawNames<L>::written; };

}  // namespace skirmosim::state

namespace skirmosim::json {

template <state::LawValue L>
struct Enum<L> {
  static constexpr std::span<const std::string_view> names = state::law_names<L>.written;
};

}  // namespace skirmosim::json

namespace skirmosim::state {

// ---- one law, by its type ----

template <LawValue L>
json::Value law_to_tree(L v) {
  return json::Value(written_name(v));
}

template <LawValue L>
void put_law_member(json::Value& object, L v) {
  object.insert(LawNames<L>::member, law_to_tree(v));
}

// The Calib object is open and holds a member already: no law is its first member.
template <LawValue L>
void write_law_member(json::Out& out, L v) {
  out.ch(',');
  out.str(LawNames<L>::member);
  out.ch(':');
  out.str(written_name(v));
}

// A law's variant index from text or a tree: one copy for every law, which differ only in their
// names.
bool read_law_index(json::Reader& r, const LawNameTable& law, std::uint8_t& out);
bool read_law_index(json::TreeReader& t, json::Value&& v, const LawNameTable& law,
                    std::uint8_t& out);

template <LawValue L>
bool read_law_text(json::Reader& r, L& out) {
  std::uint8_t i;
  if (!read_law_index(r, law_names<L>, i)) return false;
  out = static_cast<L>(i);
  return true;
}

template <LawValue L>
bool read_law_tree(json::TreeReader& t, json::Value&& v, L& out) {
  std::uint8_t i;
  if (!read_law_index(t, std::move(v), law_names<L>, i)) return false;
  out = static_cast<L>(i);
  return true;
}

Result<std::uint8_t> match_law_name(const LawNameTable& law, std::string_view name);

template <LawValue L>
Result<L> match_law_name(std::string_view name) {
  auto i = match_law_name(law_names<L>, name);
  if (!i.ok()) return std::move(i).take_error();
  return static_cast<L>(*i);
}

// A name, and the member value of the object form (none for the string form): the name must
// match before the value is looked at, and only null passes.
bool read_law_variant(json::TreeReader& t, const LawNameTable& law, std::string_view name,
                      std::optional<json::Value> payload, std::uint8_t& out);

template <LawValue L>
bool read_law_variant(json::TreeReader& t, std::string_view name,
                      std::optional<json::Value> payload, L& out) {
  std::uint8_t i;
  if (!read_law_variant(t, law_names<L>, name, std::move(payload), i)) return false;
  out = static_cast<L>(i);
  return true;
}

// The next element of an array whose `[` the caller has consumed: `out` is empty once the
// array has ended (its `]` left for the caller). `first` is true until the first element.
template <LawValue L>
bool next_law_text(json::Reader& r, bool& first, std::optional<L>& out) {
  bool more;
  if (!r.next_element(first, more)) return false;
  if (!more) {
    out.reset();
    return true;
  }
  return read_law_text(r, out.emplace());
}

// The next element of a tree array's unread elements: the element is taken out of `rest`, and
// `out` is empty when none is left.
template <LawValue L>
bool next_law_tree(json::TreeReader& t, std::span<json::Value>& rest, std::optional<L>& out) {
  if (rest.empty()) {
    out.reset();
    return true;
  }
  json::Value v = std::move(rest.front());
  rest = rest.subspan(1);
  return read_law_tree(t, std::move(v), out.emplace());
}

// A law member of a record: one codec for every law (each law is held in a byte), told apart by
// the law's written names.
bool read_law_value(json::Reader& r, void* member, const void* law);
bool read_law_value(json::TreeReader& t, json::Value&& v, void* member, const void* law);
void write_law_value(json::Out& o, const void* member, const void* law);

template <auto P>
constexpr json::Field law_field(std::string_view key) {
  using L = typename json::detail::MemberOf<decltype(P)>::type;
  static_assert(std::is_same_v<std::underlying_type_t<L>, std::uint8_t>, "a law is a byte");
  json::Field f = json::bare_field<P>(key);
  f.context = &law_names<L>;
  f.read_text_at = &read_law_value;
  f.read_tree_at = &read_law_value;
  f.write_at = &write_law_value;
  return f;
}

// ---- every law, by its place in all_laws() ----

// A law's codec without its C++ type: the same operations, on the variant's index.
struct LawCodec {
  LawNameTable names;
  json::Value to_tree(std::uint8_t v) const;
  void put_member(json::Value& object, std::uint8_t v) const;
  void write_member(json::Out& out, std::uint8_t v) const;
  bool read_text(json::Reader& r, std::uint8_t& out) const;
  bool read_tree(json::TreeReader& t, json::Value&& v, std::uint8_t& out) const;
};

// Every law, entry i belonging to the law of all_laws()[i].
std::span<const LawCodec> all_law_codecs();

}  // namespace skirmosim::state

/*
 * Converts law values between their written names and a byte index, using a name table in place of
 * the C++ type so that the same code serves different laws. Reading finds the name's position in
 * the table, and writing takes the name at that position. The record-field callbacks and the
 * readers of LawCodec both go through read_law_index. The codec list is generated from laws.def
 * and checked at compile time.
 */
#include "ledger/law_codec.hpp"

#include "ledger/laws.hpp"

namespace skirmosim::state {

Result<std::uint8_t> match_law_name(const LawNameTable& law, std::string_view name) {
  // The index fits a byte because make_law_names allows at most 255 names, making 254 the highest.
  for (std::size_t i = 0; i < law.written.size(); ++i)
    if (law.written[i] == name) return static_cast<std::uint8_t>(i);
  return err(json::unknown_variant(name, law.written));
}

bool read_law_variant(json::TreeReader& t, const LawNameTable& law, std::string_view name,
                      std::optional<json::Value> payload, std::uint8_t& out) {
  auto i = match_law_name(law, name);
  if (!i.ok()) return t.fail(i.error());
  if (payload && !payload->is_null())
    return t.fail(json::invalid_type(json::describe(*payload), "unit"));
  // Reached only once name and payload have both passed, so a refused value leaves the caller's
  // variable untouched.
  out = *i;
  return true;
}

bool read_law_index(json::Reader& r, const LawNameTable& law, std::uint8_t& out) {
  int i;
  if (!json::detail::read_unit_variant(r, law.written, i)) return false;
  out = static_cast<std::uint8_t>(i);
  return true;
}

bool read_law_index(json::TreeReader& t, json::Value&& v, const LawNameTable& law,
                    std::uint8_t& out) {
  int i;
  if (!json::detail::read_unit_variant(t, std::move(v), law.written, i)) return false;
  out = static_cast<std::uint8_t>(i);
  return true;
}

namespace {

std::string_view written_at(const LawNameTable& law, std::uint8_t v) {
  // A byte can exceed the table, such as 3 for a law with three names, so it is checked before
  // indexing.
  require(v < law.written.size(), "law value outside its variants");
  return law.written[v];
}

}  // namespace

// The untyped pointers must match what law_field sets up: its context is the LawNameTable, and its
// static_assert ensures the member is one byte wide.
bool read_law_value(json::Reader& r, void* member, const void* law) {
  return read_law_index(r, *static_cast<const LawNameTable*>(law),
                        *static_cast<std::uint8_t*>(member));
}

bool read_law_value(json::TreeReader& t, json::Value&& v, void* member, const void* law) {
  return read_law_index(t, std::move(v), *static_cast<const LawNameTable*>(law),
                        *static_cast<std::uint8_t*>(member));
}

void write_law_value(json::Out& o, const void* member, const void* law) {
  o.str(written_at(*static_cast<const LawNameTable*>(law),
                   *static_cast<const std::uint8_t*>(member)));
}

json::Value LawCodec::to_tree(std::uint8_t v) const { return json::Value(written_at(names, v)); }

void LawCodec::put_member(json::Value& object, std::uint8_t v) const {
  object.insert(names.member, to_tree(v));
}

void LawCodec::write_member(json::Out& out, std::uint8_t v) const {
  // Appends directly, so a second call would repeat the key, where put_member replaces it.
  out.ch(',');
  out.str(names.member);
  out.ch(':');
  out.str(written_at(names, v));
}

bool LawCodec::read_text(json::Reader& r, std::uint8_t& out) const {
  return read_law_index(r, names, out);
}

bool LawCodec::read_tree(json::TreeReader& t, json::Value&& v, std::uint8_t& out) const {
  return read_law_index(t, std::move(v), names, out);
}

namespace {

constexpr LawCodec ALL_LAW_CODECS[] = {
#define LAW(L, ...) LawCodec{law_names<L>},
#include "ledger/laws.def"
#undef LAW
};

// Each law's member is its own key in the snapshot's "calib" object.
consteval bool members_distinct() {
  for (std::size_t i = 0; i < std::size(ALL_LAW_CODECS); ++i) {
    // PreserveTargetScope must stay out of laws.def, since its own row would match here and stop
    // the build.
    if (ALL_LAW_CODECS[i].names.member == law_names<PreserveTargetScope>.member) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (ALL_LAW_CODECS[i].names.member == ALL_LAW_CODECS[j].names.member) return false;
  }
  return true;
}
static_assert(members_distinct(), "every law travels under its own Calib member");

}  // namespace

std::span<const LawCodec> all_law_codecs() { return ALL_LAW_CODECS; }

}  // namespace skirmosim::state

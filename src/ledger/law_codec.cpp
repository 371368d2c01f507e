#include "ledger/law_codec.hpp"

#include "ledger/laws.hpp"

namespace skirmosim::state {

Result<std::uint8_t> match_law_name(const LawNameTable& law, std::string_view name) {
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
  out = *i;
  return true;
}

#define LAW(L, ...) SKIRMOSIM_LAW_CODEC_INSTANCES(, L)
#include "ledger/laws.def"
#undef LAW
SKIRMOSIM_LAW_CODEC_INSTANCES(, PreserveTargetScope)

namespace {

template <class L>
L law_value(std::uint8_t v) {
  require(v < std::size(LawNames<L>::written), "law value outside its variants");
  return static_cast<L>(v);
}

template <class L>
consteval LawCodec law_codec() {
  return LawCodec{
      law_names<L>,
      [](std::uint8_t v) { return law_to_tree(law_value<L>(v)); },
      [](json::Value& object, std::uint8_t v) { put_law_member(object, law_value<L>(v)); },
      [](json::Out& out, std::uint8_t v) { write_law_member(out, law_value<L>(v)); },
      [](json::Reader& r, std::uint8_t& out) {
        L v{};
        if (!read_law_text(r, v)) return false;
        out = static_cast<std::uint8_t>(v);
        return true;
      },
      [](json::TreeReader& t, json::Value&& tree, std::uint8_t& out) {
        L v{};
        if (!read_law_tree(t, std::move(tree), v)) return false;
        out = static_cast<std::uint8_t>(v);
        return true;
      },
  };
}

constexpr LawCodec ALL_LAW_CODECS[] = {
#define LAW(L, ...) law_codec<L>(),
#include "ledger/laws.def"
#undef LAW
};

// Each law's member is its own key in the snapshot's "calib" object.
consteval bool members_distinct() {
  for (std::size_t i = 0; i < std::size(ALL_LAW_CODECS); ++i) {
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

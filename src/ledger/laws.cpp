/*
 * Turns a ledger text into the index of its variant and exposes the law table as one array;
 * pick_variant reads the text from the parsed tree, then select_variant matches it.
 */
#include "ledger/laws.hpp"

#include <string>

namespace skirmosim::state {

Result<std::uint8_t> select_variant(const LawInfo& law, std::string_view text) {
  // Texts of one law are distinct, so the first equal one is the only one.
  for (std::size_t i = 0; i < law.variants.size(); ++i) {
    const LawVariant& v = law.variants[i];
    if (v.text.size() != text.size() || v.text != text) continue;
    // A known text the engine does not run leaves the loop and gets the same refusal as an unknown
    // one.
    if (!v.implemented) break;
    return static_cast<std::uint8_t>(i);
  }
  std::string msg = law.key.path();
  msg.append(" = ").append(text).append(" has no engine implementation");
  return err(std::move(msg));
}

Result<std::uint8_t> pick_variant(const json::Value& root, const LawInfo& law) {
  auto text = string(root, law.key);
  if (!text.ok()) return std::move(text).take_error();
  return select_variant(law, *text);
}

namespace {

constexpr LawInfo ALL_LAWS[] = {
#define LAW(L, ...) law_info<L>,
#include "ledger/laws.def"
#undef LAW
};

}  // namespace

std::span<const LawInfo> all_laws() { return ALL_LAWS; }

}  // namespace skirmosim::state

/*
 * Exercises convert_variant by building card JSON from two small string helpers and reading back
 * either the converted card or the refusal text. One three-option card is checked in full, then a
 * table changes one aspect at a time and compares the text from error_of, which is "ok" on
 * success. The conversion leaves unit rows unresolved and returns the unit names separately as
 * references.
 */
#include <gtest/gtest.h>

#include "card/convert/convert_card.hpp"
#include "convert_support.hpp"

namespace convert_variant_test {

namespace {

using namespace convert_support;

std::string variant(
    std::string_view options,
    std::string_view flags = R"("use_projected_time_summon":true,"mirror_uses_root_spell":false)") {
  // The flags are followed by a comma, so they must hold at least one member. Passing flags
  // replaces both defaults together.
  return "{" + std::string(flags) + R"(,"options":[)" + std::string(options) + "]}";
}

std::string option(int trigger, int precast = 0, std::string_view card = "Form") {
  return R"({"card":")" + std::string(card) + R"(","trigger_milli":)" + std::to_string(trigger) +
         R"(,"precast_pending_ms":)" + std::to_string(precast) + "}";
}

TEST(ConvertVariant, OptionsFallStrictlyByElixir) {
  CardDef card;
  card.name = "Shift";
  auto r = convert_variant(
      card, raw<RawVariant>(variant(option(9000, 100, "Big") + "," + option(6000, 0, "Mid") + "," +
                                    option(3000, 0, "Small"))));
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->def.name, "Shift");
  const auto& v = *r->def.spell->shape.get_if<SpellShape::Variant>();
  // Options carry NO_ROW here; the names come back in refs, keyed by option index.
  EXPECT_EQ(v.options, (std::vector<VariantOption>{
                           {9000, 100, NO_ROW}, {6000, 0, NO_ROW}, {3000, 0, NO_ROW}}));
  EXPECT_TRUE(r->def.spell->placement.is<SpellPlacement::Anywhere>());
  EXPECT_EQ(r->refs, (UnitRefList{{UnitUse::VariantForm(0), "Big"},
                                  {UnitUse::VariantForm(1), "Mid"},
                                  {UnitUse::VariantForm(2), "Small"}}));

  // These triggers descend properly, so the count is what gets refused.
  const std::string five =
      option(5) + "," + option(4) + "," + option(3) + "," + option(2) + "," + option(1);
  // The first option is compared with 2147483647, so a trigger of that value is already not below
  // it. The last two cases leave out the mirror flag: the projected-time check comes first, and an
  // absent mirror flag counts as not FALSE.
  const std::pair<std::string, std::string> cases[] = {
      {variant(option(1)), "ok"},
      {variant(five), "a variant card with 5 options is not simulated"},
      {variant(""), "a variant card with 0 options is not simulated"},
      {variant(option(6000) + "," + option(6000)),
       "variant option 1: triggers not strictly descending (6000, 6000)"},
      {variant(option(2147483647)),
       "variant option 0: triggers not strictly descending (2147483647, 2147483647)"},
      {variant(option(0)), "variant option 0 without AvailableManaTrigger"},
      {variant(option(10, -1)), "variant option 0 without PrecastPendingTime"},
      {variant(option(10, 0, "")), "variant option 0 without SpellData"},
      {variant(option(10), R"("use_projected_time_summon":false)"),
       "a variant card whose form is not chosen at the play (UseProjectedTimeSummon not TRUE) is "
       "not simulated"},
      {variant(option(10), R"("use_projected_time_summon":true)"),
       "a variant card a Mirror replays as the root card (MirrorUsesRootSpell not FALSE) is not "
       "simulated"},
  };
  for (const auto& [json, e] : cases)
    EXPECT_EQ(error_of(convert_variant(card, raw<RawVariant>(json))), e) << json;
}

}  // namespace

}  // namespace convert_variant_test

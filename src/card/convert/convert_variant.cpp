// Variant cards: a spell that becomes one of up to four other cards at the play, the earlier
// option winning when its player holds more elixir.

#include <limits>

#include "card/convert/convert_card.hpp"
#include "card/convert/convert_text.hpp"

namespace skirmosim::card {

using text::num;
using text::refuse;

// The refusals come first and the spell is attached to the card after all options have passed, so
// an error yields no half-built card. Option i sits at the same position twice: in the shape with
// its numbers, and in refs with the name of its card.
Result<CardRefs> convert_variant(CardDef card, const RawVariant& variant) {
  if (!variant.use_projected_time_summon.value_or(false))
    return err(
        "a variant card whose form is not chosen at the play (UseProjectedTimeSummon not TRUE) is "
        "not simulated");
  // A missing flag counts as TRUE here and as FALSE above; both defaults lead to a refusal, so a
  // row must state both columns.
  if (variant.mirror_uses_root_spell.value_or(true))
    return err(
        "a variant card a Mirror replays as the root card (MirrorUsesRootSpell not FALSE) is not "
        "simulated");
  const std::size_t n = variant.options.size();
  if (n < 1 || n > 4)
    return refuse("a variant card with {} options is not simulated",
                  {num(static_cast<std::int64_t>(n))});
  SpellShape::Variant shape;
  UnitRefList refs;
  // Starting at the largest value lets a first trigger of 7000 pass; a second of 5000 passes too,
  // while a second of 7000 is refused.
  std::int32_t previous = std::numeric_limits<std::int32_t>::max();
  for (std::size_t i = 0; i < n; ++i) {
    const RawVariantOption& o = variant.options[i];
    const std::string at = num(static_cast<std::int64_t>(i));
    if (!o.trigger_milli || *o.trigger_milli <= 0)
      return refuse("variant option {} without AvailableManaTrigger", {at});
    if (*o.trigger_milli >= previous)
      return refuse("variant option {}: triggers not strictly descending ({}, {})",
                    {at, num(previous), num(*o.trigger_milli)});
    if (!o.precast_pending_ms || *o.precast_pending_ms < 0)
      return refuse("variant option {} without PrecastPendingTime", {at});
    if (!o.card || o.card->empty()) return refuse("variant option {} without SpellData", {at});
    previous = *o.trigger_milli;
    // NO_ROW holds the place of the option's row, since the card is known here by name alone.
    shape.options.push_back(VariantOption{*o.trigger_milli, *o.precast_pending_ms, NO_ROW});
    refs.emplace_back(UnitUse::VariantForm(static_cast<std::uint8_t>(i)), *o.card);
  }
  card.spell = SpellDef{std::move(shape), SpellPlacement::Anywhere{}};
  return CardRefs{std::move(card), std::move(refs)};
}

}  // namespace skirmosim::card

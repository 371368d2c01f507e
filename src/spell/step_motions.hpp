#pragma once
// The motions of the spell step, one function each; shared by the step's sources only.

#include <cstdint>
#include <optional>
#include <vector>

#include "card/card_db.hpp"
#include "combat/effect_buffer.hpp"
#include "combat/projectile.hpp"
#include "combat/spell_hit.hpp"
#include "spell/outputs.hpp"
#include "spell/spell.hpp"
#include "spell/strike_context.hpp"

namespace skirmosim::spell {

// One spell step's inputs and sinks. Each motion answers whether its object stays.
struct Stepper {
  const StrikeContext& ctx;
  state::DamageBuffer& dmg;
  state::EffectBuffer& fx;
  ReleaseOutputs& out;
  std::vector<std::uint32_t>& near;
  std::int32_t t = 1;  // the tick length, at least 1 ms

  const card::CardDb& cards() const { return ctx.hit.cards; }
  const state::Calib& calib() const { return ctx.hit.calib; }
  // One application of the hit with the object's amounts.
  void apply(const state::Spell& s, const card::SpellHit& hit, Vec2 at,
             const std::optional<AreaClock>& clock);
  // The objects of a nested shape at `at`, one link deeper; refused ones are not made.
  void give_birth(const state::Spell& s, const card::SpellShape& shape, Vec2 at);

  bool flight(state::Spell& s, const card::SpellShape& shape);
  bool airborne(state::Spell& s, const card::SpellShape::Rolling& shape);
  bool rolling(state::Spell& s, const card::SpellShape::Rolling& shape);
  bool capture(state::Spell& s, const card::CaptureRollDef& def);
  bool area(state::Spell& s, const card::SpellShape& shape);
  bool clone(state::Spell& s, const card::SpellShape::Clone& shape);
  bool pulsing(state::Spell& s, const card::SpellShape::PulsingAreaEffect& shape);
  bool fuse(state::Spell& s, const card::SpellShape::Fuse& shape);
  bool scheduled(state::Spell& s, const card::SpellShape::ScheduledArea& shape);
  bool strikes(state::Spell& s, const card::StrikeDef& def);
  bool attached(state::Spell& s);
};

}  // namespace skirmosim::spell

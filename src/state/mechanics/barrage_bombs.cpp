// Evolved barrage bombs already on their way land before the units move, so that their pushes are
// under way in this tick's move pass. The bombs stay on the list and are stepped again with the
// other spells later in the tick; what the early step made is dropped.

#include <algorithm>
#include <span>
#include <utility>
#include <variant>

#include "spell/outputs.hpp"
#include "spell/step_spells.hpp"
#include "state/battle_state.hpp"

namespace skirmosim::state {

namespace {

bool early_bomb(const BattleState& s, const Spell& sp) {
  const auto* f = std::get_if<motion::Flight>(&sp.motion);
  if (!f || f->delay_ms > 0) return false;
  const auto& evo = s.row(sp.card).evo;
  return evo && evo->barrage;
}

template <class T>
void append(std::vector<T>& to, std::vector<T>& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

void BattleState::land_barrage_early() {
  if (std::none_of(spells.begin(), spells.end(),
                   [&](const Spell& sp) { return early_bomb(*this, sp); }))
    return;
  EffectBuffer fx;
  spell::ReleaseOutputs out;
  // Early bombs land at the head of the Path phase, before it plans this tick's steps: no unit has
  // one yet, whatever the last tick planned.
  const std::span<const Vec2> planned =
      scratch.moves.is_for(tick) ? std::span<const Vec2>(scratch.moves) : std::span<const Vec2>{};
  const spell::StrikeContext ctx{spell::HitContext{ents, spatial, cards(), calib()}, planned, tick};
  std::vector<Spell> one;
  for (std::size_t i = 0; i < spells.size();) {
    if (!early_bomb(*this, spells[i])) {
      ++i;
      continue;
    }
    one.clear();
    one.push_back(std::move(spells[i]));
    spells.erase(spells.begin() + static_cast<std::ptrdiff_t>(i));
    spell::step_spells(ctx, one, dmg, fx, out, scratch.near);
    if (!one.empty()) spells.insert(spells.begin() + static_cast<std::ptrdiff_t>(i++), one.front());
  }
  for (Knock& k : fx.knocks)
    if (auto* p = std::get_if<knock::Push>(&k)) p->now = false;
  append(effects.stuns, fx.stuns);
  append(effects.buffs, fx.buffs);
  append(effects.hooks, fx.hooks);
  append(effects.enchants, fx.enchants);
  append(effects.grounds, fx.grounds);
  // The knocks land now, on their own; the rest of the tick's effects wait for the drain.
  EffectBuffer kept = std::move(effects);
  effects = EffectBuffer{};
  effects.knocks = std::move(fx.knocks);
  apply_effects();
  effects = std::move(kept);
}

}  // namespace skirmosim::state

#include "state/mechanics/live_units.hpp"

#include <limits>

namespace skirmosim::state {

namespace {

// Inline in the reading, which asks it for each run of units of one row.
[[gnu::always_inline]] inline std::uint32_t traits_of(const card::CardDef& d) {
  std::uint32_t t = 0;
  if (d.transform_at_hp) t |= trait::TRANSFORM_AT_HP;
  if (d.idle_buff) t |= trait::IDLE_BUFF;
  if (d.evo && d.evo->barrel) t |= trait::BARREL;
  if (d.mana && d.mana->collect) t |= trait::MANA_COLLECT;
  if (d.spawner) t |= trait::SPAWNER;
  if (d.enchant) t |= trait::ENCHANT;
  if (d.life_state) t |= trait::LIFE_STATE;
  if (d.charge) t |= trait::CHARGE;
  if (d.attach) t |= trait::ATTACH;
  if (d.hide) t |= trait::HIDE;
  return t;
}

}  // namespace

std::uint32_t row_traits(const card::CardDef& d) { return traits_of(d); }

namespace {

// Inline in both callers: the tick reads the units once at its start.
[[gnu::always_inline]] inline void read(BattleCore& s, LiveUnits& k) {
  // Room for every slot is made first, left unset, and the list cut to the live ones after, so
  // that each live slot costs one store.
  const FlagColumn& alive = s.ents.alive;
  const std::size_t n = alive.size();
  k.slots.resize(n);
  std::uint32_t* out = k.slots.data();
  // Read from the rows each time, as a catalogue row may be changed in place between ticks; units
  // of one row often stand in neighbouring slots, or alternate with those of one other row (the
  // crown towers), so the last two rows read are not read again. Each live slot's row is asked as
  // the slot is found.
  std::uint32_t traits = 0;
  std::uint32_t last = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t before = last;
  const std::uint16_t* const card = s.ents.card.data();
  // Out of line: most slots hold a unit of one of the last two rows.
  const auto read_row = [&s](std::uint16_t r) __attribute__((noinline)) {
    return traits_of(s.row(r));
  };
  const auto take = [&](std::uint32_t i) __attribute__((always_inline)) {
    *out++ = i;
    const std::uint16_t r = card[i];
    if (r == last) return;
    if (r != before) traits |= read_row(r);
    before = last;
    last = r;
  };
  // The bits are read a word's 64 at a time through an iterator at the word's start, which lets
  // the compiler load the word once for all of them rather than step an iterator bit by bit.
  auto word = alive.cbegin();
  std::uint32_t i = 0;
  // Unrolled, each bit is a test of the word against a constant.
  for (std::size_t w = 0; w < n / 64; ++w, word += 64, i += 64) {
#pragma GCC unroll 64
    for (std::uint32_t j = 0; j < 64; ++j)
      if (word[j]) take(i + j);
  }
  const auto tail = static_cast<std::uint32_t>(n % 64);
#pragma GCC unroll 64
  for (std::uint32_t j = 0; j < tail; ++j)
    if (word[j]) take(i + j);
  k.slots.resize(static_cast<std::size_t>(out - k.slots.data()));
  k.traits = traits;
  k.creations = s.ents.creation_counter;
  k.freed = s.ents.free.size();
}

}  // namespace

const LiveUnits& read_live_units(BattleCore& s) {
  read(s, s.scratch.live_units);
  return s.scratch.live_units;
}

KeepLiveUnits::KeepLiveUnits(BattleCore& s) : s_(s) {
  read(s, s.scratch.live_units);
  s.scratch.live_units.kept = true;
}

KeepLiveUnits::~KeepLiveUnits() { s_.scratch.live_units.kept = false; }

}  // namespace skirmosim::state

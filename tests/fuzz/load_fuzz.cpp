// libFuzzer target for load: the bytes, as a whole snapshot or as an edit of a saved one, loaded
// into a battle object on the compiled-in tables. A refused load must leave the object's battle
// exactly as it was; an accepted one must step, render and save without the internal fault
// (a fault escapes as an uncaught exception, which the fuzzer reports). Build and run with
// tests/fuzz/run.sh [seconds] load.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "state/engine.hpp"

namespace {

using namespace skirmosim;
using namespace skirmosim::state;

// Blue's Knight in its hero form and Archer evolved, Red's Archer evolved and Monk a champion.
struct Subject {
  Battle battle;
  std::string saved;
};

Battle fresh() {
  BuildArgs a;
  a.slot_of_k = {{{0, 1, 2}, {0, 1, 2}}};
  a.card_names = std::vector<std::string>{"Knight",   "Archer", "Giant",  "Valkyrie", "Cannon",
                                          "Fireball", "Arrows", "Wizard", "Monk",     "Goblins"};
  Built b = build_battle(std::move(a));
  if (!b.battle.ok()) std::abort();
  return std::move(b.battle).value();
}

Subject make_subject() {
  Subject s{fresh(), {}};
  ResetArgs r;
  r.seed = 7;
  r.decks = {{0, 1, 2, 3, 4, 5, 6, 7}, {8, 1, 0, 9, 4, 5, 6, 2}};
  r.forms =
      std::vector<std::vector<std::uint8_t>>{{2, 1, 0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0}};
  r.start_tick = 100;
  r.elixir_milli = std::vector<std::int64_t>{10000, 10000};
  if (!reset(s.battle, r).ok()) std::abort();
  const std::vector<HostCommand> plays = {{0, 0, 81000, 180000}, {1, 0, 240000, 400000}};
  if (!step(s.battle, plays, 30).rows.ok()) std::abort();
  s.saved = save(*s.battle.state);
  return s;
}

Subject& subject() {
  static Subject s = make_subject();
  return s;
}

// Input not starting with '{' edits the saved blob: a little-endian u32 offset, a u16 count of
// bytes cut there, then the bytes put in their place.
std::string document_of(std::string_view in, const std::string& saved) {
  if (!in.empty() && in.front() == '{') return std::string(in);
  if (in.size() < 6) return saved;
  std::uint32_t at = 0;
  std::uint16_t cut = 0;
  std::memcpy(&at, in.data(), 4);
  std::memcpy(&cut, in.data() + 4, 2);
  std::string out = saved;
  const std::size_t pos = at % (out.size() + 1);
  out.replace(pos, std::min<std::size_t>(cut, out.size() - pos), in.substr(6));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Subject& s = subject();
  Battle& b = s.battle;
  const std::string doc =
      document_of(std::string_view(reinterpret_cast<const char*>(data), size), s.saved);
  if (!load(b, doc).ok()) {
    if (save(*b.state) != s.saved) std::abort();  // a refusal changed the battle
    return 0;
  }
  const std::vector<HostCommand> plays = {{0, 0, 81000, 180000}, {1, 0, 81000, 396000}};
  (void)step(b, plays, 10);
  (void)frame(b);
  const std::string again = save(*b.state);
  Battle copy = fresh();
  (void)load(copy, again);
  if (!load(b, s.saved).ok()) std::abort();
  return 0;
}

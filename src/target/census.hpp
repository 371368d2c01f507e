#pragma once
// What the crowded scans know of the enemies about each seeker from one Target phase to the next:
// a scan that finds its best among the few enemies last seen nearest, with every other enemy
// proven too far to rank at or above it, need not read the buckets again. Kept apart from the
// rules, so that the battle's scratch can hold it.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/entity.hpp"

namespace skirmosim::target {

struct Census {
  // Per slot, as the last pass that looked saw it: 0 when dead, else its side plus 1, and its
  // generation and position.
  std::vector<std::uint8_t> side;
  std::vector<std::uint32_t> generation;
  std::vector<Vec2> pos;
  // Bumped whenever a look finds a slot come alive or changed in side: what was noted before
  // then may miss a row that is a candidate now. A pass need not look: the next look measures
  // every move since the last, and finds every slot come alive since.
  std::uint32_t epoch = 0;
  // The sum over the passes that looked of the largest move any live row made since the one
  // before, in |dx| + |dy|: no row has moved farther since any of them.
  std::int64_t moved = 0;
  // The store's creations, free slots and length at the last look: while they stand, no slot has
  // come alive since, and a look need only measure the moves of the live rows.
  std::uint32_t creations = 0;
  std::size_t freed = 0, len = 0;

  // The enemies nearest a seeker when it last surveyed them, nearest first, each at least its
  // `dist` from `at`: every other enemy then lay at least `beyond` from it.
  static constexpr std::size_t NEAREST = 8;
  struct Note {
    std::uint32_t epoch = 0;  // 0: none
    std::int64_t moved = 0;
    Vec2 at{};
    std::int64_t beyond = 0;
    std::uint8_t count = 0;
    std::array<std::uint32_t, NEAREST> rows{};
    std::array<std::int64_t, NEAREST> dist{};
  };
  std::vector<Note> notes;

  // Records the rows as they stand at the top of a pass whose scans use the notes; `live` are the
  // live slots, ascending.
  void look(const Entities& e, std::span<const std::uint32_t> live);
};

}  // namespace skirmosim::target

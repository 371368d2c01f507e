#include "core/entity.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/fault.hpp"

namespace skirmosim::entity {

namespace {

template <class T>
struct is_nested_list : std::false_type {};
template <class T, class A>
struct is_nested_list<std::vector<std::vector<T>, A>> : std::true_type {};

}  // namespace

EntityId Entities::spawn(const NewEntity& e) {
  // Before anything changes: the battle stays as the spawn found it.
  if (free.empty() && alive.size() >= CAPACITY) throw TableFull{};
  const std::size_t t = team_index(e.team);
  const std::uint32_t s = team_counter[t];
  team_counter[t] = fixed::add(s, std::uint32_t{1});
  const std::uint32_t c = creation_counter;
  creation_counter = fixed::add(c, std::uint32_t{1});

  std::uint32_t i;
  if (!free.empty()) {
    i = free.back();
    free.pop_back();
    require(i < alive.size(), "free list names a row beyond the store");
    generation[i] += 1;  // wraps at 2^32 by design
    alive[i] = true;
    // Every column back to its empty value; nested lists keep their storage.
    visit_row_columns([i](std::string_view, auto& col) {
      using Col = std::remove_cvref_t<decltype(col)>;
      if constexpr (std::is_same_v<Col, std::vector<BuffSlot>>) {
        for (BuffSlot& b : status::slots_of(col, i)) b.clear();
      } else if constexpr (is_nested_list<Col>::value) {
        col[i].clear();
      } else {
        col[i] = typename Col::value_type{};
      }
    });
  } else {
    i = fixed::narrow<std::uint32_t>(alive.size());
    generation.push_back(0);
    alive.push_back(true);
    visit_row_columns([](std::string_view, auto& col) {
      using Col = std::remove_cvref_t<decltype(col)>;
      const std::size_t n = std::is_same_v<Col, std::vector<BuffSlot>> ? status::BUFF_SLOTS : 1;
      for (std::size_t k = 0; k < n; ++k) col.emplace_back();
    });
  }
  reset_row(i, e, s, c);
  return EntityId{i, generation[i]};
}

void Entities::reserve(std::size_t rows) {
  generation.reserve(rows);
  alive.reserve(rows);
  visit_row_columns([rows](std::string_view, auto& col) {
    using Col = std::remove_cvref_t<decltype(col)>;
    const std::size_t n = std::is_same_v<Col, std::vector<BuffSlot>> ? status::BUFF_SLOTS : 1;
    col.reserve(fixed::mul(rows, n));
  });
}

void Entities::reset_row(std::uint32_t i, const NewEntity& e, std::uint32_t team_seq_v,
                         std::uint32_t creation_seq_v) {
  team[i] = e.team;
  kind[i] = e.kind;
  card[i] = e.card;
  level[i] = e.level;
  team_seq[i] = team_seq_v;
  spawn_tick[i] = e.spawn_tick;
  creation_seq[i] = creation_seq_v;
  pos[i] = e.pos;
  hp[i] = e.hp;
  max_hp[i] = e.hp;
  shield[i] = e.shield;
  damage[i] = e.damage;
  death_damage[i] = e.death_damage;
  radius[i] = e.radius;
  mass[i] = e.mass;
  speed[i] = e.speed;
  flying[i] = e.flying;
  deploy_ms[i] = e.deploy_ms;
  chase_last_pos[i] = e.pos;
  source[i] = e.card;
  last_plan_tick[i] = e.spawn_tick;
  facing[i] = e.team == Team::Blue ? Vec2{0, 256} : Vec2{0, -256};
}

bool Entities::despawn(EntityId id) {
  if (!is_alive(id)) return false;
  const std::uint32_t i = id.index;
  alive[i] = false;
  require(i < target.size() && i < route.size(), "despawn of a row beyond the columns");
  target[i].reset();
  route[i].clear();
  free.push_back(i);
  return true;
}

std::int64_t Entities::uid(std::uint32_t i) const {
  require(i < team_seq.size() && i < team.size(), "entity row beyond the store");
  return 2 * std::int64_t{team_seq[i]} + static_cast<std::int64_t>(team_index(team[i]));
}

bool Entities::held_by_buffs(std::span<const BuffDef> buff_table, std::uint32_t i,
                             bool hit_speed_too) const {
  const auto slots = buffs_of(i);
  if (status::speed_product(buff_table, slots, &BuffDef::speed_pct) >= 100) return false;
  if (!hit_speed_too) return true;
  return status::speed_product(buff_table, slots, &BuffDef::hit_speed_pct) < 100;
}

bool PoisonReach::operator()(std::uint32_t i) const {
  if (e->team[i] == side || e->hp[i] <= 0) return false;
  const std::int64_t d2 = e->pos[i].dist2(centre);
  const std::int64_t s = std::int64_t{e->radius[i]} + radius;
  if (d2 > fixed::mul(s, s)) return false;
  return e->in_air(i) ? hits_air : hits_ground;
}

// ---- spatial hash ----

SpatialHash::SpatialHash(std::int32_t width, std::int32_t height, std::int32_t cell_size) {
  using fixed::add;
  using fixed::sub;
  // In 64 bits: a cell near the top of the 32-bit range still counts its buckets exactly.
  cell = std::max(cell_size, std::int32_t{1});
  const std::int64_t c = cell, one = 1;
  cols =
      fixed::narrow<std::int32_t>(add(fixed::div(sub(add<std::int64_t>(width, c), one), c), one));
  rows =
      fixed::narrow<std::int32_t>(add(fixed::div(sub(add<std::int64_t>(height, c), one), c), one));
  const auto n = fixed::narrow<std::int32_t>(add(fixed::mul<std::int64_t>(cols, rows), one));
  require(n >= 1, "spatial hash of a negative size");
  starts.assign(static_cast<std::size_t>(n), 0);
}

std::int32_t SpatialHash::clamp_col(std::int64_t v) const {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, std::max(cols - 1, 0)));
}
std::int32_t SpatialHash::clamp_row(std::int64_t v) const {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, std::max(rows - 1, 0)));
}

// Inline in rebuild, its only caller, which every phase asks.
[[gnu::always_inline]] inline bool SpatialHash::rows_unchanged(const Entities& e) const {
  static_assert(std::has_unique_object_representations_v<Vec2>, "Vec2 compared as bytes");
  const std::size_t n = e.alive.size();
  if (!seen_ || filed_pos_.size() != n || bucket_of_row_.size() != n) return false;
  if (n == 0) return true;
  // With the shapes kept and no row made since, no freed row was taken again: the free list has
  // only grown, so its length tells whether it is as it was.
  const bool kept = shapes_seen_ && seen_creations_ == e.creation_counter;
  if (kept ? seen_free_.size() != e.free.size() : seen_free_ != e.free) return false;
  if (!kept && (std::memcmp(seen_radius_.data(), e.radius.data(), n * sizeof(std::int32_t)) != 0 ||
                std::memcmp(seen_team_.data(), e.team.data(), n * sizeof(Team)) != 0 ||
                std::memcmp(seen_kind_.data(), e.kind.data(), n * sizeof(EntityKind)) != 0))
    return false;
  if (counted_ && counted_seen_) return true;
  // A row is filed exactly when it was alive at the last rebuild. One bit iterator against the
  // buckets costs about half what comparing two bit vectors does.
  auto alive = e.alive.begin();
  for (std::size_t i = 0; i < n; ++i, ++alive)
    if ((bucket_of_row_[i] != NOT_FILED) != *alive) return false;
  return true;
}

bool SpatialHash::filed_as(const Entities& e, std::span<const std::uint32_t> live) const {
  const std::size_t n = e.alive.size();
  if (!seen_ || filed_pos_.size() != n || bucket_of_row_.size() != n ||
      filed_.size() != live.size() || seen_free_ != e.free)
    return false;
  // Both lists ascend, so the same rows are the same list.
  return std::equal(live.begin(), live.end(), filed_.begin());
}

void SpatialHash::rebuild(const Entities& e) {
  require(e.pos.size() >= e.alive.size() && e.radius.size() >= e.alive.size() &&
              e.team.size() >= e.alive.size() && e.kind.size() >= e.alive.size(),
          "entity columns shorter than alive");
  require(starts.size() >= 1, "spatial hash without buckets");
  const auto n = static_cast<std::ptrdiff_t>(e.alive.size());
  // Several phases rebuild in a row with nothing moved, born or dead between them; most of the
  // other rebuilds follow moves alone, which leave every count and list but the buckets as is.
  // A tick that keeps nothing (the check's plain copy) refills every bucket, the plain way.
  const bool plain = counted_ && !keep_shapes_;
  const bool same_rows = !plain && rows_unchanged(e);
  counted_seen_ = counted_;
  // Every way out below leaves the radii, sides and kinds as this rebuild read them.
  shapes_seen_ = counted_ && keep_shapes_;
  seen_creations_ = e.creation_counter;
  if (same_rows &&
      std::memcmp(filed_pos_.data(), e.pos.data(), static_cast<std::size_t>(n) * sizeof(Vec2)) == 0)
    return;
  seen_ = false;
  if (same_rows) {
    refile_moves(e);
  } else {
    refile(e);
    // The points of the rows not filed are kept too, so that the test above sees every row.
    filed_pos_.assign(e.pos.begin(), e.pos.begin() + n);
    seen_radius_.assign(e.radius.begin(), e.radius.begin() + n);
    seen_team_.assign(e.team.begin(), e.team.begin() + n);
    seen_kind_.assign(e.kind.begin(), e.kind.begin() + n);
    seen_free_ = e.free;
  }
  seen_ = true;
}

void SpatialHash::refile_moves(const Entities& e) {
  const std::size_t buckets = starts.size() - 1;
  const std::size_t n = e.alive.size();
  moved_.clear();
  // The columns are read through pointers taken once: the list of moves is the only one that grows.
  const std::uint32_t* const filed_bucket = bucket_of_row_.data();
  Vec2* const filed = filed_pos_.data();
  const Vec2* const pos = e.pos.data();
  // The grid is read once too, as the list's growth could otherwise have it read again each row.
  // With a cell of at least 1 a bucket is the clamped quotients joined: the bucket count fits 32
  // bits, so the plain sum and product are exact.
  const std::int32_t c = cell, last_col = std::max(cols - 1, 0), last_row = std::max(rows - 1, 0);
  const auto per_row = static_cast<std::uint32_t>(std::max(cols, 0));
  const auto bucket_at = [&](Vec2 p) __attribute__((always_inline)) {
    if (c < 1) [[unlikely]]
      return bucket_of(p.x, p.y);
    const std::int32_t col = p.x < 0 ? 0 : std::min(p.x / c, last_col);
    const std::int32_t row = p.y < 0 ? 0 : std::min(p.y / c, last_row);
    return static_cast<std::uint32_t>(row) * per_row + static_cast<std::uint32_t>(col);
  };
  // Every filed row is alive and on its side still, so only a row off its filed point is asked. A
  // row not filed takes its new point alone.
  // The points are compared as one word each, as the two halves of a point make its bytes.
  const auto same_point = [&](std::size_t i) __attribute__((always_inline)) {
    std::uint64_t was, now;
    std::memcpy(&was, filed + i, sizeof was);
    std::memcpy(&now, pos + i, sizeof now);
    return was == now;
  };
  const auto ask = [&](std::size_t i) __attribute__((always_inline)) {
    if (same_point(i)) return;
    const Vec2 p = pos[i];
    filed[i] = p;
    const std::uint32_t was = filed_bucket[i];
    if (was == NOT_FILED) return;
    const std::uint32_t b = bucket_at(p);
    require(b < buckets, "bucket beyond the grid");
    if (b != was && moved_.size() <= PATCH_LIMIT)
      moved_.push_back({static_cast<std::uint32_t>(i), was, b});
  };
  // Where at most half the rows are filed, as late in a long battle, the filed rows are read from
  // the buckets; the moves land in the same places in any order.
  if (2 * items.size() <= n) {
    for (const std::uint32_t i : items) ask(i);
  } else {
    for (std::size_t i = 0; i < n; ++i) ask(i);
  }
  if (moved_.empty()) return;
  const auto rows_n = static_cast<std::size_t>(std::max(rows, 0));
  if (moved_.size() > PATCH_LIMIT || side_cols.size() != 2 * rows_n || cols < 1) {
    file_moves(e);
    file_sides(e);
    return;
  }
  file_moves(e);
  // Only the bucket rows a row left or entered can change their side extents; each is worked out
  // again from its own items.
  const auto cols_n = static_cast<std::uint32_t>(cols);
  touched_.assign(rows_n, 0);
  // Per side, the bucket rows that came to hold one of its rows, and whether one at an end of its
  // extent came to hold none: only that narrows the extent, which is then worked out again.
  std::array<Cols, 2> filled{Cols{rows, -1}, Cols{rows, -1}};
  std::array<bool, 2> end_emptied{false, false};
  for (std::size_t k = 0; k < 2 * moved_.size(); ++k) {
    const Move& m = moved_[k / 2];
    const std::uint32_t row = (k % 2 == 0 ? m.from : m.to) / cols_n;
    if (touched_[row]) continue;
    touched_[row] = 1;
    std::array<Cols, 2> now{Cols{cols, -1}, Cols{cols, -1}};
    const std::uint32_t first = row * cols_n;
    for (std::uint32_t j = starts[first]; j < starts[first + cols_n]; ++j) {
      const std::uint32_t item = items[j];
      const auto col = static_cast<std::int32_t>(bucket_of_row_[item] - first);
      Cols& c = now[side_of_row_[item]];
      c.lo = std::min(c.lo, col);
      c.hi = std::max(c.hi, col);
    }
    for (std::size_t side = 0; side < 2; ++side) {
      Cols& was = side_cols[side * rows_n + row];
      const bool held = was.lo <= was.hi, holds = now[side].lo <= now[side].hi;
      const auto at = static_cast<std::int32_t>(row);
      if (!held && holds) {
        filled[side].lo = std::min(filled[side].lo, at);
        filled[side].hi = std::max(filled[side].hi, at);
      }
      const Cols& r = side_rows[side];
      end_emptied[side] = end_emptied[side] || (held && !holds && (at == r.lo || at == r.hi));
      was = now[side];
    }
  }
  for (std::size_t side = 0; side < 2; ++side) {
    if (!end_emptied[side]) {
      side_rows[side].lo = std::min(side_rows[side].lo, filled[side].lo);
      side_rows[side].hi = std::max(side_rows[side].hi, filled[side].hi);
      continue;
    }
    Cols r{rows, -1};
    for (std::size_t row = 0; row < rows_n; ++row) {
      const Cols& c = side_cols[side * rows_n + row];
      if (c.lo > c.hi) continue;
      r.lo = std::min(r.lo, static_cast<std::int32_t>(row));
      r.hi = static_cast<std::int32_t>(row);
    }
    side_rows[side] = r;
  }
}

void SpatialHash::refile(const Entities& e) {
  const std::size_t buckets = starts.size() - 1;
  const std::size_t n = e.alive.size();
  require(n <= std::numeric_limits<std::uint32_t>::max(), "more rows than a u32 counts");
  // The rows whose bucket differs from the last rebuild's; most ticks move few units across a
  // bucket edge, so these are patched in place and the grid is refilled only when many change.
  // A row still on the point it was filed at keeps its bucket without working it out again.
  moved_.clear();
  max_radius = 0;
  for (auto& side : structures) side.clear();
  troops = {0, 0};
  troop_row_.assign(n, 0);
  std::int32_t troop_lo = std::numeric_limits<std::int32_t>::max();
  std::int32_t troop_hi = std::numeric_limits<std::int32_t>::min();
  const std::size_t known = std::min(n, bucket_of_row_.size());
  filed_pos_.resize(n);
  side_of_row_.resize(n, 0);
  bool sides_changed = bucket_of_row_.size() != n;
  filed_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t was = i < known ? bucket_of_row_[i] : NOT_FILED;
    std::uint32_t b = NOT_FILED;
    if (e.alive[i]) {
      filed_.push_back(static_cast<std::uint32_t>(i));
      max_radius = std::max(max_radius, e.radius[i]);
      const auto side = static_cast<std::uint8_t>(team_index(e.team[i]));
      require(side < 2, "a row of no side");
      if (e.kind[i] == EntityKind::Troop) {
        troop_row_[i] = 1;
        ++troops[side];
        troop_lo = std::min(troop_lo, e.radius[i]);
        troop_hi = std::max(troop_hi, e.radius[i]);
      } else {
        structures[side].push_back(static_cast<std::uint32_t>(i));
      }
      if (was != NOT_FILED && filed_pos_[i] == e.pos[i] && side_of_row_[i] == side) continue;
      b = bucket_of(e.pos[i].x, e.pos[i].y);
      require(b < buckets, "bucket beyond the grid");
      filed_pos_[i] = e.pos[i];
      sides_changed = sides_changed || side_of_row_[i] != side;
      side_of_row_[i] = side;
    }
    if (b == was) continue;
    sides_changed = true;
    if (moved_.size() <= PATCH_LIMIT) moved_.push_back({static_cast<std::uint32_t>(i), was, b});
  }
  troops_most = std::max(troops[0], troops[1]);
  troop_min_radius = troop_lo <= troop_hi ? troop_lo : 0;
  troop_max_radius = troop_lo <= troop_hi ? troop_hi : 0;
  for (std::size_t i = n; i < bucket_of_row_.size() && moved_.size() <= PATCH_LIMIT; ++i)
    if (bucket_of_row_[i] != NOT_FILED)
      moved_.push_back({static_cast<std::uint32_t>(i), bucket_of_row_[i], NOT_FILED});
  if (moved_.empty() && bucket_of_row_.size() == n) {
    // Nothing changed bucket or side.
  } else {
    file_moves(e);
  }
  const auto rows_n = static_cast<std::size_t>(std::max(rows, 0));
  if (!sides_changed && side_cols.size() == 2 * rows_n) return;
  file_sides(e);
}

// Files the rows of moved_ in place, or every live row afresh when there are too many of them.
void SpatialHash::file_moves(const Entities& e) {
  const std::size_t buckets = starts.size() - 1;
  const std::size_t n = e.alive.size();
  if (moved_.size() <= PATCH_LIMIT) {
    bucket_of_row_.resize(n, NOT_FILED);
    for (const Move& m : moved_) {
      relocate(m.row, m.from, m.to);
      bucket_of_row_[m.row] = m.to;
    }
    return;
  }
  std::fill(starts.begin(), starts.end(), 0);
  bucket_of_row_.assign(n, NOT_FILED);
  for (std::size_t i = 0; i < n; ++i) {
    if (!e.alive[i]) continue;
    const std::uint32_t k = bucket_of(e.pos[i].x, e.pos[i].y);
    bucket_of_row_[i] = k;
    ++starts[k + 1];
  }
  // Counts and sums stay at or below the row count, which fits 32 bits.
  for (std::size_t j = 1; j <= buckets; ++j) starts[j] += starts[j - 1];
  items.resize(starts[buckets]);
  cursor_.assign(starts.begin(), starts.end() - 1);
  for (std::size_t i = 0; i < n; ++i) {
    if (!e.alive[i]) continue;
    items[cursor_[bucket_of_row_[i]]++] = static_cast<std::uint32_t>(i);
  }
}

// Works every side extent out afresh from the filed rows.
void SpatialHash::file_sides(const Entities& e) {
  const std::size_t n = e.alive.size();
  const auto rows_n = static_cast<std::size_t>(std::max(rows, 0));
  side_cols.assign(2 * rows_n, Cols{cols, -1});
  side_rows = {Cols{rows, -1}, Cols{rows, -1}};
  const auto cols_n = static_cast<std::uint32_t>(std::max(cols, 1));
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t k = bucket_of_row_[i];
    if (k == NOT_FILED) continue;
    const auto row = static_cast<std::int32_t>(k / cols_n);
    const auto col = static_cast<std::int32_t>(k % cols_n);
    const std::size_t side = side_of_row_[i];
    Cols& c = side_cols[side * rows_n + static_cast<std::size_t>(row)];
    c.lo = std::min(c.lo, col);
    c.hi = std::max(c.hi, col);
    Cols& r = side_rows[side];
    r.lo = std::min(r.lo, row);
    r.hi = std::max(r.hi, row);
  }
}

// Takes `row` out of bucket `from` and files it in bucket `to` at its place in ascending order;
// either may be NOT_FILED. Only the items and offsets between the two buckets shift.
void SpatialHash::relocate(std::uint32_t row, std::uint32_t from, std::uint32_t to) {
  const std::size_t buckets = starts.size() - 1;
  // Where `row` sits in bucket b, or where it would go.
  const auto place = [&](std::uint32_t b) {
    const auto lo = items.begin() + starts[b], hi = items.begin() + starts[b + 1];
    return static_cast<std::size_t>(std::lower_bound(lo, hi, row) - items.begin());
  };
  if (from == NOT_FILED) {
    const std::size_t q = place(to);
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(q), row);
    for (std::size_t j = std::size_t{to} + 1; j <= buckets; ++j) ++starts[j];
    return;
  }
  const std::size_t p = place(from);
  require(p < items.size() && items[p] == row, "a filed row missing from its bucket");
  if (to == NOT_FILED) {
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(p));
    for (std::size_t j = std::size_t{from} + 1; j <= buckets; ++j) --starts[j];
    return;
  }
  const std::size_t q = place(to);
  const auto at = [&](std::size_t k) { return items.begin() + static_cast<std::ptrdiff_t>(k); };
  if (from < to) {
    // The row leaves before the buckets between, which move down one place.
    std::rotate(at(p), at(p + 1), at(q));
    for (std::size_t j = std::size_t{from} + 1; j <= to; ++j) --starts[j];
  } else {
    std::rotate(at(q), at(p), at(p + 1));
    for (std::size_t j = std::size_t{to} + 1; j <= from; ++j) ++starts[j];
  }
}

SpatialHash::Range SpatialHash::range_of_any_cell(std::int32_t x, std::int32_t y,
                                                  std::int32_t r) const {
  static constexpr std::int64_t LO = std::numeric_limits<std::int32_t>::min();
  static constexpr std::int64_t HI = std::numeric_limits<std::int32_t>::max();
  auto sat = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp(v, LO, HI)); };
  return {col_of(sat(std::int64_t{x} - r)), col_of(sat(std::int64_t{x} + r)),
          row_of(sat(std::int64_t{y} - r)), row_of(sat(std::int64_t{y} + r))};
}

void SpatialHash::neighbours_within(std::span<const Vec2> points, std::int32_t x, std::int32_t y,
                                    std::int32_t r, std::vector<std::uint32_t>& out) const {
  out.clear();
  if (starts.size() < 2) return;
  r = std::max(r, std::int32_t{0});
  const std::int64_t r2 = std::int64_t{r} * r;
  const Range q = range_of(x, y, r);
  const Vec2 c{x, y};
  for (std::int32_t row = q.row_lo; row <= q.row_hi; ++row) {
    const std::size_t base = static_cast<std::size_t>(row) * static_cast<std::size_t>(cols);
    const std::uint32_t from = starts[base + q.col_lo];
    const std::uint32_t to = starts[base + q.col_hi + 1];
    for (std::uint32_t k = from; k < to; ++k) {
      const std::uint32_t idx = items[k];
      require(idx < points.size(), "spatial hash entry beyond the positions");
      if (points[idx].dist2(c) <= r2) out.push_back(idx);
    }
  }
  if (out.size() <= 1) return;
  if (out.size() <= 20) {
    for (std::size_t a = 1; a < out.size(); ++a) {
      const std::uint32_t v = out[a];
      std::size_t b = a;
      for (; b > 0 && out[b - 1] > v; --b) out[b] = out[b - 1];
      out[b] = v;
    }
  } else {
    std::sort(out.begin(), out.end());
  }
}

}  // namespace skirmosim::entity

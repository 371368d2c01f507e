/*
 * Stores converted buffs and hands out their row numbers. The apply functions convert a raw record
 * under different permissions, and each then goes through apply_def, which checks the duration and
 * interns the definition; push_own skips the search for an equal row. Rows, names and second keys
 * live in three vectors with one shared index, and append is the one place that grows them.
 */
#include "card/convert/buff_table.hpp"

#include <algorithm>

#include "card/convert/convert_text.hpp"

namespace skirmosim::card {

namespace {

constexpr std::string_view TABLE_FULL = "more distinct buffs than the table can index";

// The unit's name has to be taken from the raw record, as the converted definition holds just a
// placeholder for it.
std::optional<std::string> death_key(const RawBuff& raw) {
  if (raw.death_spawn && raw.death_spawn->character) return raw.death_spawn->character;
  return std::nullopt;
}

}  // namespace

Result<std::uint16_t> BuffTable::append(const BuffDef& def, std::string_view name,
                                        std::optional<std::string> second_key) {
  // The last row handed out is 65534, or 0xFFFE; the next append is refused, so the cast below
  // cannot wrap or produce 0xFFFF.
  if (rows_.size() >= MAX_ROWS) return err(std::string(TABLE_FULL));
  const auto r = static_cast<std::uint16_t>(rows_.size());
  rows_.push_back(def);
  // An unnamed row still gets its empty list, which keeps the three vectors the same length.
  names_.emplace_back();
  if (!name.empty()) names_.back().emplace_back(name);
  second_keys_.push_back(std::move(second_key));
  return r;
}

// Searches from the front, so the lowest matching row wins and a repeated load order gives the
// same numbers. The same definition under two names ends as one row with both names.
Result<std::uint16_t> BuffTable::intern(const BuffDef& def, std::string_view name,
                                        const std::optional<std::string>& second_key) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // Both parts have to match: two buffs that differ just in the unit they release hold the same
    // placeholder and are told apart by the key.
    if (rows_[i] != def || second_keys_[i] != second_key) continue;
    auto& known = names_[i];
    if (!name.empty() && std::find(known.begin(), known.end(), name) == known.end())
      known.emplace_back(name);
    return static_cast<std::uint16_t>(i);
  }
  return append(def, name, second_key);
}

Result<BuffApply> BuffTable::apply_def(const BuffDef& def, const RawBuff& raw,
                                       std::optional<std::int32_t> time_ms,
                                       std::string_view subject) {
  // An absent, zero or negative time is refused before interning, so the refusal leaves no row
  // behind.
  if (!time_ms || *time_ms <= 0)
    return text::refuse("{}: buff {} without BuffTime", {subject, text::name_or_empty(raw.name)});
  auto row = intern(def, text::name_or_empty(raw.name), death_key(raw));
  SK_TRY(row);
  return BuffApply{*row, *time_ms};
}

Result<BuffApply> BuffTable::apply(const RawBuff& raw, std::optional<std::int32_t> time_ms,
                                   std::string_view subject) {
  auto def = raw.convert_opts(subject, false, false);
  SK_TRY(def);
  return apply_def(*def, raw, time_ms, subject);
}

Result<BuffApply> BuffTable::apply_own(const RawBuff& raw, std::optional<std::int32_t> time_ms,
                                       std::string_view subject) {
  auto def = raw.convert_opts(subject, false, true);
  SK_TRY(def);
  return apply_def(*def, raw, time_ms, subject);
}

// Markers have no effect column, so the conversion has to admit them; the test below then takes
// over and demands Invisible with nothing beside it.
Result<BuffApply> BuffTable::apply_invisible(const RawBuff& raw,
                                             std::optional<std::int32_t> time_ms,
                                             std::string_view subject) {
  auto conv = raw.convert_opts(subject, true, false);
  SK_TRY(conv);
  const BuffDef& d = *conv;
  // The effects are named one by one. An effect field added to BuffDef needs a line here, or a
  // buff carrying it would pass as a mere marker.
  const bool marker = d.invisible && d.speed_pct == 0 && d.hit_speed_pct == 0 &&
                      d.spawn_speed_pct == 0 && d.damage_per_second == 0 &&
                      d.heal_per_second == 0 && d.hit_frequency_ms == 0 && d.attract_pct == 0 &&
                      d.crown_hit == 0 && d.damage_reduction == 0 && d.damage_pct == 0 &&
                      !d.death_spawn && !d.no_pushed_by_ally && !d.no_pushed_by_enemy &&
                      !d.no_damage && !d.unkillable;
  if (!marker)
    return text::refuse("{}: buff {} is not an Invisible marker alone; not simulated",
                        {subject, text::name_or_empty(raw.name)});
  return apply_def(d, raw, time_ms, subject);
}

Result<std::uint16_t> BuffTable::push_own(const BuffDef& def, std::string_view name) {
  return append(def, name, std::nullopt);
}

bool BuffTable::stops(std::uint16_t r) const {
  // Widened to 64 bits so that neither 100 + s nor the product can overflow.
  const std::int64_t s = row(r).speed_pct;
  // The entity store's speed factor for a single slot: speed-up share times slowdown share.
  const std::int64_t up = s > 0 ? std::max<std::int64_t>(s, 100) : 100;
  // With a speed_pct of -100 this is 0 and the product 0, so the row stops its carrier. With -99
  // it is 1 and the product 100, which is not below 100, so the carrier still creeps. Values under
  // -100 are held at 0.
  const std::int64_t down = s < 0 ? std::max<std::int64_t>(0, 100 + s) : 100;
  return up * down < 100;
}

// The reference lasts until the next append, which may move the vector's storage; keep the row
// number rather than the reference while buffs are still being entered.
const BuffDef& BuffTable::row(std::uint16_t r) const {
  require(r < rows_.size(), "buff row beyond the buff table");
  return rows_[r];
}

BuffDef& BuffTable::row_mut(std::uint16_t r) {
  require(r < rows_.size(), "buff row beyond the buff table");
  return rows_[r];
}

const std::vector<std::string>& BuffTable::names(std::uint16_t r) const {
  require(r < names_.size(), "buff row beyond the buff table");
  return names_[r];
}

const std::optional<std::string>& BuffTable::second_key(std::uint16_t r) const {
  require(r < second_keys_.size(), "buff row beyond the buff table");
  return second_keys_[r];
}

std::string BuffTable::joined_names(std::uint16_t r) const {
  const std::vector<std::string>& all = names(r);
  std::string out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Separators go between names, so a row with one name gives it unchanged and a row with none
    // gives an empty text.
    if (i) out += '|';
    out += all[i];
  }
  return out;
}

}  // namespace skirmosim::card

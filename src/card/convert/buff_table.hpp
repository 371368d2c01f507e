#pragma once
// The buff rows of one catalogue load. Every buff a card, area, projectile, evolution or hero
// form carries is converted and entered here once per distinct definition; converters refer to
// it by its 16-bit row. Rows never move or disappear, so a row number stays valid for the life
// of the catalogue.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card/table/raw_buff.hpp"
#include "core/result.hpp"
#include "core/status.hpp"

namespace skirmosim::card {

class BuffTable {
 public:
  // Row numbers 0..=0xFFFE; 0xFFFF stays free for "unresolved".
  static constexpr std::size_t MAX_ROWS = 65535;

  // The first row equal to `def` whose second key is `second_key` (the unit name a death spawn
  // releases, which the definition holds unresolved), else a new row. A non-empty name is
  // recorded on the row once.
  Result<std::uint16_t> intern(const BuffDef& def, std::string_view name,
                               const std::optional<std::string>& second_key);

  // Converts the record (no marker, no own-buff columns) and interns it for `time_ms`.
  Result<BuffApply> apply(const RawBuff& raw, std::optional<std::int32_t> time_ms,
                          std::string_view subject);
  // Interns an already converted definition of `raw` for `time_ms`, which must be positive.
  Result<BuffApply> apply_def(const BuffDef& def, const RawBuff& raw,
                              std::optional<std::int32_t> time_ms, std::string_view subject);
  // As apply, admitting a hero form's own-buff columns.
  Result<BuffApply> apply_own(const RawBuff& raw, std::optional<std::int32_t> time_ms,
                              std::string_view subject);
  // As apply, for a buff that must be an invisibility marker and nothing else.
  Result<BuffApply> apply_invisible(const RawBuff& raw, std::optional<std::int32_t> time_ms,
                                    std::string_view subject);
  // A new row owned by one card row, never shared with an equal earlier row.
  Result<std::uint16_t> push_own(const BuffDef& def, std::string_view name);

  // Whether the row alone holds its carrier still (its speed factor is below 1 %).
  bool stops(std::uint16_t row) const;

  std::size_t size() const { return rows_.size(); }
  const std::vector<BuffDef>& rows() const { return rows_; }
  const BuffDef& row(std::uint16_t r) const;
  // The loader writes resolved death-spawn units into rows; nothing else changes a row.
  BuffDef& row_mut(std::uint16_t r);
  // The card-table names each row was entered under, in order of first meeting.
  const std::vector<std::string>& names(std::uint16_t r) const;
  // Those names as one text, joined with "|": how messages and the catalogue name a buff row.
  std::string joined_names(std::uint16_t r) const;
  // The unit name a row's death spawn releases, when it has one.
  const std::optional<std::string>& second_key(std::uint16_t r) const;

 private:
  Result<std::uint16_t> append(const BuffDef& def, std::string_view name,
                               std::optional<std::string> second_key);

  std::vector<BuffDef> rows_;
  std::vector<std::vector<std::string>> names_;
  std::vector<std::optional<std::string>> second_keys_;
};

}  // namespace skirmosim::card

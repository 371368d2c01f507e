// The arena document: its records as read, the arena built from them, and the JSON forms of the
// footprint and territory models.

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/arena.hpp"
#include "core/embedded.hpp"
#include "core/fault.hpp"
#include "json/codec.hpp"
#include "json/json.hpp"

namespace skirmosim::arena {

using fixed::add;
using fixed::mul;

// ---- reading the arena document ----

namespace {

using Pair = std::pair<std::int32_t, std::int32_t>;

// Both ends of the pair are inclusive and count half tiles; from_json adds one to the second to
// find the far edge.
struct RawBridge {
  Pair half_cols{};
};
struct RawKing {
  Pair half_rows{}, half_cols{};
};
// These values reach the arena unchanged. The 8-bit type makes the read refuse a number above 255.
struct RawBits {
  std::uint8_t lane_left = 0, lane_right = 0, no_deploy = 0, water = 0;
};
// Mirrors the document. No member is optional, so one left out fails the read instead of keeping
// its default here.
struct RawArena {
  std::int32_t half_tiles_per_tile = 0;
  Pair tiles{}, half_grid{}, water_half_rows{};
  std::vector<RawBridge> bridges;
  std::vector<RawKing> king_blocks;
  RawBits bits;
  std::vector<std::vector<std::uint8_t>> grid;
};

}  // namespace

}  // namespace skirmosim::arena

namespace skirmosim::json {

// The specialisations must be declared before from_json uses json::read, which is why the arena
// namespace is closed above and reopened below.
template <>
struct Record<arena::RawBridge> {
  static constexpr std::string_view name = "RawBridge";
  static constexpr std::array fields = {field<&arena::RawBridge::half_cols>("half_cols")};
};
template <>
struct Record<arena::RawKing> {
  static constexpr std::string_view name = "RawKing";
  static constexpr std::array fields = {field<&arena::RawKing::half_rows>("half_rows"),
                                        field<&arena::RawKing::half_cols>("half_cols")};
};
template <>
struct Record<arena::RawBits> {
  static constexpr std::string_view name = "RawBits";
  static constexpr std::array fields = {field<&arena::RawBits::lane_left>("LANE_LEFT"),
                                        field<&arena::RawBits::lane_right>("LANE_RIGHT"),
                                        field<&arena::RawBits::no_deploy>("NO_DEPLOY"),
                                        field<&arena::RawBits::water>("WATER")};
};
template <>
struct Record<arena::RawArena> {
  using A = arena::RawArena;
  static constexpr std::string_view name = "RawArena";
  static constexpr std::array fields = {
      field<&A::half_tiles_per_tile>("half_tiles_per_tile"),
      field<&A::tiles>("tiles"),
      field<&A::half_grid>("half_grid"),
      field<&A::water_half_rows>("water_half_rows"),
      field<&A::bridges>("bridges"),
      field<&A::king_blocks>("king_blocks"),
      field<&A::bits>("bits"),
      field<&A::grid>("grid"),
  };
};

}  // namespace skirmosim::json

namespace skirmosim::arena {

// Reads the text into a RawArena, checks it, then turns half-tile indices into subtile lengths. A
// document that fails a check returns an error, while a product or sum beyond 32 bits faults
// inside mul or add.
Result<Arena> Arena::from_json(std::string_view text) {
  Result<RawArena> read = json::read<RawArena>(text);
  if (!read) return err("arena.json: " + read.error());
  const RawArena& raw = read.value();
  const std::int32_t htt = raw.half_tiles_per_tile;
  // The test against 1 comes first so the remainder cannot divide by zero. With 2 half tiles per
  // tile, a cell is 18000 / 2 = 9000 subtiles.
  if (htt < 1 || fixed::SUBTILE % htt != 0)
    return err("half_tiles_per_tile " + std::to_string(htt) + " does not divide SUBTILE");
  Arena a;
  a.cell = fixed::SUBTILE / htt;
  // For example, 18 tiles at 2 half tiles each need 36 in half_grid.
  if (raw.half_grid.first != mul(htt, raw.tiles.first) ||
      raw.half_grid.second != mul(htt, raw.tiles.second))
    return err("tiles and half_grid disagree");
  a.cols = raw.half_grid.first;
  a.rows = raw.half_grid.second;
  auto grid_error = [&] {
    return err("grid is not " + std::to_string(a.cols) + "x" + std::to_string(a.rows));
  };
  // A negative size is refused before the cast, which would turn it into a huge unsigned number.
  if (a.rows < 0 || raw.grid.size() != static_cast<std::size_t>(a.rows)) return grid_error();
  for (const auto& row : raw.grid)
    if (a.cols < 0 || row.size() != static_cast<std::size_t>(a.cols)) return grid_error();
  a.cells.reserve(static_cast<std::size_t>(a.cols) * static_cast<std::size_t>(a.rows));
  // Cells are stored row after row, so column c of row r is at r * cols + c.
  for (const auto& row : raw.grid) a.cells.insert(a.cells.end(), row.begin(), row.end());

  for (const RawBridge& rb : raw.bridges) {
    Bridge b;
    b.x_min = mul(rb.half_cols.first, a.cell);
    // With a cell of 9000, half_cols {4, 7} gives x_min 36000, x_max 72000 and center_x 54000.
    b.x_max = mul(add(rb.half_cols.second, 1), a.cell);
    b.center_x = add(b.x_min, b.x_max) / 2;
    a.bridges.push_back(b);
  }
  // Sorting makes the result independent of the document's order: the bridge with the smallest
  // x_min comes first.
  std::stable_sort(a.bridges.begin(), a.bridges.end(),
                   [](const Bridge& l, const Bridge& r) { return l.x_min < r.x_min; });
  for (const RawKing& k : raw.king_blocks) {
    Rect r;
    r.min = {mul(k.half_cols.first, a.cell), mul(k.half_rows.first, a.cell)};
    r.max = {mul(add(k.half_cols.second, 1), a.cell), mul(add(k.half_rows.second, 1), a.cell)};
    a.king_blocks.push_back(r);
  }
  std::stable_sort(a.king_blocks.begin(), a.king_blocks.end(),
                   [](const Rect& l, const Rect& r) { return l.min.y < r.min.y; });
  // With the next check, this ensures that a returned arena holds exactly two bridges and two king
  // blocks.
  if (a.bridges.size() != 2)
    return err("expected 2 bridges, got " + std::to_string(a.bridges.size()));
  if (a.king_blocks.size() != 2)
    return err("expected 2 king blocks, got " + std::to_string(a.king_blocks.size()));

  a.width = mul(a.cols, a.cell);
  a.height = mul(a.rows, a.cell);
  a.water_y_min = mul(raw.water_half_rows.first, a.cell);
  // The last water row is included: half rows {30, 33} at 9000 give 270000 to 306000.
  a.water_y_max = mul(add(raw.water_half_rows.second, 1), a.cell);
  a.bit_lane_left = raw.bits.lane_left;
  a.bit_lane_right = raw.bits.lane_right;
  a.bit_no_deploy = raw.bits.no_deploy;
  a.bit_water = raw.bits.water;
  return a;
}

Arena Arena::shipped() {
  // Built once; racing first callers wait for the builder.
  static const Arena built = [] {
    Result<Arena> a = from_json(embedded::arena_json());
    // The document is embedded in the program, so a failed parse is an internal fault and callers
    // get an Arena, not a Result.
    if (!a) fault("shipped arena.json must parse: " + a.error());
    return std::move(a).value();
  }();
  return built;
}

// ---- JSON forms of the models ----

namespace {

// Steps through an array of models. False means the reader holds an error; true with out empty
// means the array has ended; true with a value means one element was read. The caller keeps first
// between calls.
template <class E>
bool next_model_text(json::Reader& r, bool& first, std::optional<E>& out) {
  out.reset();
  bool more = false;
  if (!r.next_element(first, more)) return false;
  if (!more) return true;
  // Read into a local so that out stays empty if the element fails.
  E v{};
  if (!json::Codec<E>::read(r, v)) return false;
  out = v;
  return true;
}

template <class E>
Result<E> read_model_tree(json::Value&& v) {
  json::TreeReader t;
  E out{};
  if (!json::Codec<E>::read(t, std::move(v), out)) return err(t.error());
  return out;
}

// Here an empty optional marks the end. The front value is moved out and rest shrinks before the
// value is read, so a failing element is consumed as well.
template <class E>
Result<std::optional<E>> next_model_tree(std::span<json::Value>& rest) {
  if (rest.empty()) return std::optional<E>{};
  json::Value v = std::move(rest.front());
  rest = rest.subspan(1);
  Result<E> r = read_model_tree<E>(std::move(v));
  // The error is moved across because the two Result types differ.
  if (!r) return std::move(r).take_error();
  return std::optional<E>{r.value()};
}

}  // namespace

// On failure the error stays in the reader, whereas the tree form returns it in its Result.
bool read_footprint_model_text(json::Reader& r, FootprintModel& out) {
  return json::Codec<FootprintModel>::read(r, out);
}
Result<FootprintModel> read_footprint_model_tree(json::Value&& v) {
  return read_model_tree<FootprintModel>(std::move(v));
}
bool next_footprint_model_text(json::Reader& r, bool& first, std::optional<FootprintModel>& out) {
  return next_model_text(r, first, out);
}
Result<std::optional<FootprintModel>> next_footprint_model_tree(std::span<json::Value>& rest) {
  return next_model_tree<FootprintModel>(rest);
}
// Writes only the key, colon and value; the caller supplies the braces and any comma around the
// member.
void write_footprint_model_member(json::Out& o, FootprintModel v) {
  o.str("footprint_model");
  o.ch(':');
  json::Codec<FootprintModel>::write(o, v);
}
// Uses the same codec as read_footprint_model_tree, so the tree built here has the form that
// function reads.
json::Value footprint_model_to_tree(FootprintModel v) {
  return json::Codec<FootprintModel>::to_tree(v);
}

bool read_territory_model_text(json::Reader& r, TerritoryModel& out) {
  return json::Codec<TerritoryModel>::read(r, out);
}
Result<TerritoryModel> read_territory_model_tree(json::Value&& v) {
  return read_model_tree<TerritoryModel>(std::move(v));
}
bool next_territory_model_text(json::Reader& r, bool& first, std::optional<TerritoryModel>& out) {
  return next_model_text(r, first, out);
}
Result<std::optional<TerritoryModel>> next_territory_model_tree(std::span<json::Value>& rest) {
  return next_model_tree<TerritoryModel>(rest);
}
// Adds the member to the caller's tree object, where the footprint counterpart appends text.
void put_territory_model_member(json::Value& object, TerritoryModel v) {
  object.insert("territory_model", territory_model_to_tree(v));
}
json::Value territory_model_to_tree(TerritoryModel v) {
  return json::Codec<TerritoryModel>::to_tree(v);
}
}  // namespace skirmosim::arena

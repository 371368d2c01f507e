#pragma once
// The arena: a grid of half cells with lane, no-deploy and water bits, two bridges and two king
// blocks, in subtiles; the footprint shapes that stand on it; and the questions the engine asks
// of it (cell bits, deploy zones, snapping, tower positions, nearest dry ground).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/fixed.hpp"
#include "core/lib.hpp"
#include "core/result.hpp"

namespace skirmosim::debug {
class DebugText;
}
namespace skirmosim::json {
class Value;
class Reader;
class Out;
template <class E>
struct Enum;
}  // namespace skirmosim::json

namespace skirmosim::arena {

// ---- shapes ------------------------------------------------------------------------------

// A footprint or hit area: a disc or a closed axis-aligned box. A unit under test is its
// centre (x, y) and radius r. Touching counts for covers_disc and segment_hits, not for
// penetrates and push_out.
struct Shape {
  struct Circle {
    std::int32_t radius = 0;
    Vec2 centre;
    friend bool operator==(const Circle&, const Circle&) = default;
  };
  struct Box {
    Vec2 min;
    Vec2 max;
    friend bool operator==(const Box&, const Box&) = default;
  };
  std::variant<Circle, Box> v;

  static Shape circle(std::int32_t radius, Vec2 centre) { return Shape{Circle{radius, centre}}; }
  static Shape box(Vec2 min, Vec2 max) { return Shape{Box{min, max}}; }
  const Circle* as_circle() const { return std::get_if<Circle>(&v); }
  const Box* as_box() const { return std::get_if<Box>(&v); }

  // Strict overlap, or the centre lies in the box.
  bool penetrates(std::int32_t x, std::int32_t y, std::int32_t r) const;
  // Touches or overlaps.
  bool covers_disc(std::int32_t x, std::int32_t y, std::int32_t r) const;
  // Radius of a circle about the shape's centre that encloses it.
  std::int32_t bound_radius() const;
  // A disc of radius r moving straight from (x0, y0) to (x1, y1) touches the shape on the way.
  bool segment_hits(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                    std::int32_t r) const;
  // The shape carried through (px, py) -> (a - px, b - py).
  Shape rotated(std::int32_t a, std::int32_t b) const;
  // Where the disc's centre goes so that it no longer overlaps; none when it does not overlap.
  // prefer_positive breaks exact ties toward +y (or +x for a box's side exit).
  std::optional<Vec2> push_out(std::int32_t x, std::int32_t y, std::int32_t r,
                               bool prefer_positive) const;

  friend bool operator==(const Shape&, const Shape&) = default;
};

void debug_text(debug::DebugText& t, const Shape::Circle& v);
void debug_text(debug::DebugText& t, const Shape::Box& v);
void debug_text(debug::DebugText& t, const Shape& v);

// ---- arena records -----------------------------------------------------------------------

struct Bridge {
  std::int32_t x_min = 0;
  std::int32_t x_max = 0;  // exclusive: one cell past the last bridge column
  std::int32_t center_x = 0;
  friend bool operator==(const Bridge&, const Bridge&) = default;
};

struct Rect {
  Vec2 min;
  Vec2 max;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// How a building's footprint shape is built. Stored in the calibration record; the variant order
// is a stored contract.
enum class FootprintModel : std::uint8_t {
  CollisionRadiusCircle = 0,
  TileSizeOverrideBox = 1,
  StaticBitmap = 2
};
// How deploy territory is decided.
enum class TerritoryModel : std::uint8_t { EnemyTowerNoDeployRects = 0 };

// The placement class a zone test judges for:
//   Building          own half only: rows short of the river in the side's own frame;
//   TroopTerritory    any row but the river's, outside the enemy no-deploy rectangles;
//   Anywhere          no cell and no territory test;
//   AnywhereButWater  water refuses; no-deploy cells and territory do not.
// A spell placed under troop rules with on_buildings false judges as Building, with
// on_buildings true as TroopTerritory.
enum class PlacementKind : std::uint8_t {
  Building = 0,
  TroopTerritory = 1,
  Anywhere = 2,
  AnywhereButWater = 3
};

// Zone codes of the deploy checks.
inline constexpr std::uint8_t ZONE_OFF_ARENA = 0;
inline constexpr std::uint8_t ZONE_WATER = 1;
inline constexpr std::uint8_t ZONE_NO_DEPLOY = 2;
inline constexpr std::uint8_t ZONE_FORBIDDEN = 3;
inline constexpr std::uint8_t ZONE_LEGAL = 255;

inline constexpr std::int32_t PRINCESS_TOWER_BACK_OFFSET = 117000;  // from the back edge

struct Arena {
  std::int32_t cols = 0;
  std::int32_t rows = 0;
  std::int32_t cell = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> cells;  // row-major: (col, row) at row * cols + col
  std::uint8_t bit_lane_left = 0;
  std::uint8_t bit_lane_right = 0;
  std::uint8_t bit_no_deploy = 0;
  std::uint8_t bit_water = 0;
  std::vector<Bridge> bridges;  // by ascending x_min
  std::int32_t water_y_min = 0;
  std::int32_t water_y_max = 0;   // just past the river band
  std::vector<Rect> king_blocks;  // by ascending min.y: Blue's, then Red's

  // Checks and converts an arena document; the first failure is the result.
  static Result<Arena> from_json(std::string_view text);
  // A copy of the arena built once per process from the compiled-in document.
  static Arena shipped();

  // A side's own frame: Red's is the arena turned half a turn. The map is its own inverse.
  Vec2 from_frame(bool red, Vec2 p) const;
  // OR of the bits of every half cell the point touches (two on a line, four on a corner);
  // 0 off the arena. The far edges are on the arena.
  std::uint8_t touching_bits(Vec2 p) const;
  // On the arena and touching no water.
  bool is_passable_ground(Vec2 p) const;
  // On the arena or within its size past an edge: where any point of a battle lies. A unit
  // placed beyond it is placed at its nearest point of it, which no battle reaches but a loaded
  // one may, so that every battle a tick makes from an accepted one is accepted too.
  bool is_near(std::int64_t x, std::int64_t y) const {
    return x >= -std::int64_t{width} && y >= -std::int64_t{height} &&
           x <= 2 * std::int64_t{width} && y <= 2 * std::int64_t{height};
  }
  Vec2 nearest_near(Vec2 p) const;
  // ZONE_FORBIDDEN or ZONE_LEGAL by the rows the point touches, in the side's own frame, and for
  // TroopTerritory the enemy rectangles (edges included).
  std::uint8_t territory_zone(Vec2 p, bool red, PlacementKind placement,
                              std::span<const Rect> enemy_rects) const;
  // Zone code of a footprint box: off the arena, water, no-deploy, forbidden or legal. The box
  // is half-open over cells; no enemy rectangles are applied.
  std::uint8_t box_zone(const Rect& area, bool red, PlacementKind placement) const;
  // The centre a building of `footprint_tiles` tiles a side snaps to, on whole tiles of the
  // side's own frame.
  Vec2 snap_placement(bool red, Vec2 tap, std::int32_t footprint_tiles) const;
  // The footprint of a building (king_of names the side of a king tower).
  Shape building_shape(FootprintModel model, Vec2 centre, std::int32_t radius,
                       std::optional<Team> king_of) const;
  Vec2 king_tower_pos(Team team) const;
  // Red's princess tower of a lane (bridge index): lane 1 is Red's left, lane 0 its right.
  Vec2 princess_tower_pos(std::uint8_t lane) const;
  // Inline: the path steps ask it of every cell of a route they take.
  Vec2 half_to_subtile_center(std::int32_t col, std::int32_t row) const {
    return {fixed::add(fixed::mul(col, cell), cell / 2),
            fixed::add(fixed::mul(row, cell), cell / 2)};
  }
  // p itself when dry, else the nearest dry point of a fixed pattern of offsets.
  std::optional<Vec2> nearest_land_grid(Vec2 p) const;
  // p itself when dry, else the nearest dry point one subtile past a cell line straight up,
  // down, left or right; ties go toward the side's back edge, then its left, right, forward.
  std::optional<Vec2> nearest_passable_ground(Vec2 p, bool red) const;

  // The bits of cell (col, row); a cell off the grid is a fault.
  std::uint8_t cell_bits(std::int32_t col, std::int32_t row) const;

  friend bool operator==(const Arena&, const Arena&) = default;
};

void debug_text(debug::DebugText& t, const Bridge& v);
void debug_text(debug::DebugText& t, const Rect& v);
void debug_text(debug::DebugText& t, const Arena& v);

// The bridge (0 the first by x, 1 the second) at which a side's princess tower k = 1 or 2
// stands: a side's left tower is its own left seen from its king, so Red's left stands at the
// second bridge.
std::size_t princess_bridge(Team side, std::size_t k);
// The six crown-tower centres, per team (Blue, Red) in the battle's tower order king, left,
// right; princess towers stand PRINCESS_TOWER_BACK_OFFSET from Blue's back edge, or from the far
// edge for Red.
std::array<std::array<Vec2, 3>, 2> tower_positions(const Arena& a);

// Ground passability at every half-cell centre: rows of cols entries, 1 passable, 0 not.
std::vector<std::vector<std::uint8_t>> passable_half_cells(const Arena& a);

// ---- JSON forms of the two arena models ----
// Written as the variant's name; read from the name or from an object whose single member is the
// name with the value null. Text readers leave the error in the reader and return false; tree
// readers consume the value and give errors without a position.

bool read_footprint_model_text(json::Reader& r, FootprintModel& out);
Result<FootprintModel> read_footprint_model_tree(json::Value&& v);
// The next element of an array form: none at the array's end (the `]` is left unread).
bool next_footprint_model_text(json::Reader& r, bool& first, std::optional<FootprintModel>& out);
// Takes the first of the elements not yet read out of `rest`; none when it is empty.
Result<std::optional<FootprintModel>> next_footprint_model_tree(std::span<json::Value>& rest);
// Appends `"footprint_model":"<name>"` to compact JSON being written.
void write_footprint_model_member(json::Out& o, FootprintModel v);
json::Value footprint_model_to_tree(FootprintModel v);

bool read_territory_model_text(json::Reader& r, TerritoryModel& out);
Result<TerritoryModel> read_territory_model_tree(json::Value&& v);
bool next_territory_model_text(json::Reader& r, bool& first, std::optional<TerritoryModel>& out);
Result<std::optional<TerritoryModel>> next_territory_model_tree(std::span<json::Value>& rest);
// Inserts the member `territory_model` into a tree object being built (replacing one there).
void put_territory_model_member(json::Value& object, TerritoryModel v);
json::Value territory_model_to_tree(TerritoryModel v);

void debug_text(debug::DebugText& t, FootprintModel v);
void debug_text(debug::DebugText& t, TerritoryModel v);

// FNV-1a 64 of the arena's debug text.
std::uint64_t fingerprint(const Arena& a);

}  // namespace skirmosim::arena

namespace skirmosim::json {
template <>
struct Enum<arena::FootprintModel> {
  static constexpr std::array<std::string_view, 3> names = {"CollisionRadiusCircle",
                                                            "TileSizeOverrideBox", "StaticBitmap"};
};
template <>
struct Enum<arena::TerritoryModel> {
  static constexpr std::array<std::string_view, 1> names = {"EnemyTowerNoDeployRects"};
};
}  // namespace skirmosim::json

namespace skirmosim {
using arena::Arena;
using arena::Bridge;
using arena::FootprintModel;
using arena::PlacementKind;
using arena::Rect;
using arena::Shape;
using arena::TerritoryModel;
}  // namespace skirmosim

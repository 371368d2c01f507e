#include "ledger/calib.hpp"

#include <atomic>
#include <type_traits>

#include "core/debug.hpp"
#include "core/embedded.hpp"
#include "core/fault.hpp"

namespace skirmosim::state {

Calib::Calib() = default;
Calib::Calib(const Calib&) = default;
Calib::Calib(Calib&&) noexcept = default;
Calib& Calib::operator=(const Calib&) = default;
Calib& Calib::operator=(Calib&&) noexcept = default;
Calib::~Calib() = default;

// Each law's row names the member that holds it.
#define LAW(L, member, ...) \
  static_assert(std::is_same_v<decltype(Calib::member), L>, "the row's member holds its law");
#include "ledger/laws.def"
#undef LAW

namespace {

std::atomic<std::uint64_t> loads{0};

Calib load_shipped() {
  loads.fetch_add(1, std::memory_order_relaxed);
  return load_or_fault(embedded::calibration_json());
}

}  // namespace

Calib load_or_fault(std::string_view text) {
  auto c = Calib::from_json(text);
  if (!c.ok()) {
    debug::DebugText t;
    t.raw("shipped calibration.json must parse: ").text(c.error());
    fault(t.str());
  }
  return std::move(c).value();
}

Calib Calib::shipped() {
  // One thread loads while racing first callers wait. A load that faults leaves the cell empty,
  // so the next caller tries again (and, the text being fixed, fails the same way).
  static const Calib cell = load_shipped();
  return cell;
}

std::uint64_t shipped_calib_loads() { return loads.load(std::memory_order_relaxed); }

std::string_view text_of(TerritoryModel m) {
  require(m == TerritoryModel::EnemyTowerNoDeployRects, "territory model outside its variants");
  return "enemy_tower_no_deploy_rects";
}

}  // namespace skirmosim::state

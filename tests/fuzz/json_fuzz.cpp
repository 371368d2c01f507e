// libFuzzer target for the JSON reader, tree, writer and typed codecs. Build and run with
// tests/fuzz/run.sh.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json_checks.hpp"
#include "snapshot_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  fuzz::check_one(in);
  fuzz::check_snapshot_records(in);
  return 0;
}

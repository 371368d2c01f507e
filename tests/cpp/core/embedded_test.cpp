#include "core/embedded.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace embedded_test {

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The tests run from the source root, so data/ is where the build found it.
TEST(Embedded, DocumentsEqualTheirFiles) {
  using namespace skirmosim::embedded;
  EXPECT_EQ(calibration_json(), read_file("data/calibration.json"));
  EXPECT_EQ(arena_json(), read_file("data/derived/arena.json"));
  EXPECT_EQ(rarities_csv(), read_file("data/rarities.csv"));
  EXPECT_EQ(globals_csv(), read_file("data/globals.csv"));
  EXPECT_EQ(cards_json(), read_file("data/derived/cards.json"));
}

}  // namespace

}  // namespace embedded_test

// Box: a boxed record behaves as the record itself, including after it has been moved from.
#include "card/box.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace box_test {

namespace {

using skirmosim::card::Box;

struct Rec {
  int n = 7;
  std::string s = "fresh";
  bool operator==(const Rec&) const = default;
};

TEST(Box, MovedFromReadsAsDefaultAndTakesWrites) {
  Box<Rec> a(Rec{1, "one"});
  Box<Rec> b(std::move(a));
  EXPECT_EQ(b->n, 1);
  const Box<Rec>& ca = a;
  EXPECT_EQ(*ca, Rec{});
  EXPECT_EQ(a, Box<Rec>());
  Box<Rec> copy(a);  // a copy of a moved-from box is a default record of its own
  EXPECT_EQ(*copy, Rec{});
  a->n = 3;  // writing a moved-from box does not touch other moved-from boxes
  EXPECT_EQ(a->n, 3);
  Box<Rec> c(std::move(b));
  const Box<Rec>& cb = b;
  EXPECT_EQ(cb->n, 7);
  EXPECT_EQ(c->s, "one");
}

TEST(Box, AssignmentIntoAndFromMovedFrom) {
  Box<Rec> a(Rec{1, "one"}), b(Rec{2, "two"});
  Box<Rec> sink(std::move(a));
  a = b;  // copy into a moved-from box
  EXPECT_EQ(*a, (Rec{2, "two"}));
  EXPECT_EQ(*b, (Rec{2, "two"}));
  Box<Rec> moved_from(std::move(sink));
  b = sink;  // copy from a moved-from box
  EXPECT_EQ(*b, Rec{});
  a = std::move(sink);  // move assignment swaps
  EXPECT_EQ(*a, Rec{});
  EXPECT_EQ(*sink, (Rec{2, "two"}));
}

TEST(Box, ContainersMoveBoxedRecords) {
  static_assert(std::is_nothrow_move_constructible_v<Box<Rec>>);
  std::vector<Box<Rec>> v;
  for (int i = 0; i < 100; ++i) v.emplace_back(Rec{i, std::to_string(i)});
  for (int i = 0; i < 100; ++i) EXPECT_EQ(*v[std::size_t(i)], (Rec{i, std::to_string(i)}));
}

}  // namespace

}  // namespace box_test

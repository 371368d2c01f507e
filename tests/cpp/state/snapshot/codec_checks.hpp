#pragma once
// Checks shared by the snapshot codec tests: a value written and read back from text and from a
// tree, and tables of bad documents with the error each reader gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/codec.hpp"

namespace codec_test {

using namespace skirmosim;

// The value read back from its compact text, from that text's tree, and from `array_text` (the
// same value in array form) read both ways, equals the value; the text is written again unchanged.
template <class T>
void expect_round_trip(const T& v, const std::string& array_text = "") {
  const std::string text = json::write(v);
  auto from_text = json::read<T>(text);
  ASSERT_TRUE(from_text.ok()) << from_text.error() << "\n" << text;
  EXPECT_TRUE(from_text.value() == v) << text;
  EXPECT_EQ(json::write(from_text.value()), text);
  auto tree = json::parse(text);
  ASSERT_TRUE(tree.ok()) << tree.error();
  auto from_tree = json::from_tree<T>(std::move(tree).value());
  ASSERT_TRUE(from_tree.ok()) << from_tree.error();
  EXPECT_TRUE(from_tree.value() == v) << text;
  if (array_text.empty()) return;
  auto arr = json::read<T>(array_text);
  ASSERT_TRUE(arr.ok()) << arr.error() << "\n" << array_text;
  EXPECT_TRUE(arr.value() == v) << array_text;
  auto arr_tree = json::from_tree<T>(json::parse(array_text).value());
  ASSERT_TRUE(arr_tree.ok()) << arr_tree.error();
  EXPECT_TRUE(arr_tree.value() == v) << array_text;
}

// A document, the text reader's error (with its position) and the tree reader's; an empty
// expectation means that reader accepts the document. Text that does not parse as JSON is only
// read by the text reader.
struct Bad {
  std::string doc;
  std::string text_error;
  std::string tree_error;
};

template <class T>
void expect_errors(const std::vector<Bad>& cases) {
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.doc);
    auto t = json::read<T>(c.doc);
    if (c.text_error.empty()) {
      EXPECT_TRUE(t.ok()) << t.error();
    } else {
      ASSERT_FALSE(t.ok());
      EXPECT_EQ(t.error(), c.text_error);
    }
    auto tree = json::parse(c.doc);
    if (!tree.ok()) continue;  // malformed text never reaches the tree reader
    auto r = json::from_tree<T>(std::move(tree).value());
    if (c.tree_error.empty()) {
      EXPECT_TRUE(r.ok()) << r.error();
    } else {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error(), c.tree_error);
    }
  }
}

}  // namespace codec_test

#pragma once
// Round trips and refusal tables shared by the snapshot codec tests: a table of `Case` says
// what each reader makes of a document, a table of `Bad` only the two readers' errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/result.hpp"
#include "json/codec.hpp"

namespace skirmosim::codec_test {

inline json::Value tree_of(std::string_view text) {
  auto v = json::parse(text);
  require(v.ok(), "test input parses");
  return std::move(v).value();
}

// Written and read back equal from text and from a tree; a record also in its array form, and
// `array_text` (the same value in array form, when given) read both ways.
template <class T>
void expect_round_trip(const T& v, const std::string& array_text = "") {
  const std::string text = json::write(v);
  auto from_text = json::read<T>(text);
  ASSERT_TRUE(from_text.ok()) << text << "\n" << from_text.error();
  EXPECT_TRUE(from_text.value() == v) << text;
  EXPECT_EQ(json::write(from_text.value()), text);
  auto from_tree = json::from_tree<T>(json::to_tree(v));
  ASSERT_TRUE(from_tree.ok()) << text << "\n" << from_tree.error();
  EXPECT_TRUE(from_tree.value() == v) << text;
  if constexpr (json::detail::IsRecord<T>) {
    const std::string arr = json::write_array(v);
    auto from_arr = json::read<T>(arr);
    ASSERT_TRUE(from_arr.ok()) << arr << "\n" << from_arr.error();
    EXPECT_TRUE(from_arr.value() == v) << arr;
    auto from_arr_tree = json::from_tree<T>(tree_of(arr));
    ASSERT_TRUE(from_arr_tree.ok()) << arr << "\n" << from_arr_tree.error();
    EXPECT_TRUE(from_arr_tree.value() == v) << arr;
  }
  if (array_text.empty()) return;
  auto arr = json::read<T>(array_text);
  ASSERT_TRUE(arr.ok()) << arr.error() << "\n" << array_text;
  EXPECT_TRUE(arr.value() == v) << array_text;
  auto arr_tree = json::from_tree<T>(tree_of(array_text));
  ASSERT_TRUE(arr_tree.ok()) << arr_tree.error();
  EXPECT_TRUE(arr_tree.value() == v) << array_text;
}

// A document and what each reader makes of it: the byte reader's error (with its position), the
// tree reader's (empty when the document cannot reach a tree reader, as a repeated key cannot),
// or, when both are empty, the compact text it must read as.
struct Case {
  std::string doc;
  std::string bytes;
  std::string tree;
  std::string reads_as{};
};

template <class T>
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    auto got = json::read<T>(c.doc);
    if (c.bytes.empty()) {
      ASSERT_TRUE(got.ok()) << got.error();
      if (!c.reads_as.empty()) {
        EXPECT_EQ(json::write(got.value()), c.reads_as);
      }
    } else {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error(), c.bytes);
    }
    auto parsed = json::parse(c.doc);
    if (!parsed.ok()) continue;
    auto tree = json::from_tree<T>(std::move(parsed).value());
    if (c.tree.empty()) {
      if (!c.bytes.empty()) continue;
      ASSERT_TRUE(tree.ok()) << tree.error();
      if (!c.reads_as.empty()) {
        EXPECT_EQ(json::write(tree.value()), c.reads_as);
      }
    } else {
      ASSERT_FALSE(tree.ok());
      EXPECT_EQ(tree.error(), c.tree);
    }
  }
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

}  // namespace skirmosim::codec_test

#pragma once
// Shared helpers of the tests that read records from JSON: read a document from its text and from
// its tree, expect refusals from both, and rewrite a document into the array form of its records.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "json/json.hpp"

// The tests build expected records with designated initializers naming only what is given.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace read_support {

namespace json = skirmosim::json;
using skirmosim::Result;

// The tree of a text the test gives; a text that does not parse ends the test.
inline json::Value tree_of(std::string_view text) {
  auto v = json::parse(text);
  if (!v.ok()) throw std::runtime_error("parse: " + v.error() + "\n" + std::string(text));
  return std::move(v).value();
}

template <class T>
Result<T> read_text(std::string_view doc) {
  return json::read<T>(doc);
}

// The same text parsed into a tree first, then read as a T.
template <class T>
Result<T> read_tree(std::string_view doc) {
  auto v = json::parse(doc);
  if (!v.ok()) return skirmosim::err("<parse> " + v.error());
  return json::from_tree<T>(std::move(v).value());
}

// The error of reading `doc` as a T, or "<ok>".
template <class T>
std::string text_error(std::string_view doc) {
  auto r = read_text<T>(doc);
  return r.ok() ? "<ok>" : r.error();
}
template <class T>
std::string tree_error(std::string_view doc) {
  auto r = read_tree<T>(doc);
  return r.ok() ? "<ok>" : r.error();
}

// An array of `n` nulls, and `levels` arrays nested in one another: documents of a given length
// and depth.
inline std::string nulls(int n) {
  std::string s = "[";
  for (int i = 0; i < n; ++i) s += i ? ",null" : "null";
  return s + "]";
}
inline std::string nested(int levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

// The record read, or the end of the test.
template <class T>
T from_text(std::string_view doc) {
  auto r = read_text<T>(doc);
  if (!r.ok()) throw std::runtime_error("from text: " + r.error());
  return std::move(r).value();
}
template <class T>
T from_tree(std::string_view doc) {
  auto r = read_tree<T>(doc);
  if (!r.ok()) throw std::runtime_error("from tree: " + r.error());
  return std::move(r).value();
}

// Reads `doc` both ways; the test fails unless both succeed with equal records.
template <class T>
T both(std::string_view doc) {
  auto text = read_text<T>(doc);
  auto tree = read_tree<T>(doc);
  if (!text.ok() || !tree.ok())
    throw std::runtime_error(std::string(doc) + "\ntext: " + (text.ok() ? "ok" : text.error()) +
                             "\ntree: " + (tree.ok() ? "ok" : tree.error()));
  if (!(text.value() == tree.value()))
    throw std::runtime_error("text and tree differ for " + std::string(doc));
  return std::move(tree).value();
}

// A case of a table: the input, and the error expected from the text and from the tree ("<ok>"
// when the record reads).
struct ErrCase {
  std::string in;
  std::string text;
  std::string tree;
};

// Both ways refuse `doc`: the tree with `error`, the text with `error` and its place.
template <class T>
void expect_refused(std::string_view doc, std::string_view error) {
  auto tree = read_tree<T>(doc);
  auto text = read_text<T>(doc);
  ASSERT_FALSE(tree.ok()) << doc;
  ASSERT_FALSE(text.ok()) << doc;
  EXPECT_EQ(tree.error(), error) << doc;
  EXPECT_TRUE(text.error().starts_with(std::string(error) + " at line "))
      << doc << "\ntext: " << text.error();
}

struct Refusal {
  std::string doc;
  std::string error;
};

template <class T>
void expect_all_refused(const std::vector<Refusal>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    expect_refused<T>(c.doc, c.error);
  }
}

// A record with every member at its default but those that `set` gives.
template <class T, class F>
T with(F set) {
  T r{};
  set(r);
  return r;
}

// The members of a record in the order of its array form, and which of them hold records of
// their own (or lists of them), so that a document can be rewritten in the array form.
struct Shape;
struct Slot {
  std::string_view key;
  const Shape* record = nullptr;
  bool list = false;
};
struct Shape {
  std::vector<Slot> slots;
};

inline json::Value to_array(const json::Value& v, const Shape& shape) {
  if (!v.is_object()) return v;
  json::Value a = json::Value::array();
  for (const Slot& s : shape.slots) {
    const json::Value* m = v.get(s.key);
    if (!m) {
      a.push_back(json::Value());
    } else if (s.record && s.list && m->is_array()) {
      json::Value items = json::Value::array();
      for (const json::Value& e : m->items()) items.push_back(to_array(e, *s.record));
      a.push_back(std::move(items));
    } else if (s.record) {
      a.push_back(to_array(*m, *s.record));
    } else {
      a.push_back(*m);
    }
  }
  return a;
}

// Every member of the shape was given a value.
inline void expect_populated(const json::Value& written, const Shape& shape,
                             std::string_view what) {
  for (const Slot& s : shape.slots) {
    const json::Value* m = written.get(s.key);
    EXPECT_TRUE(m && !m->is_null()) << what << "." << s.key << " is none";
  }
}

}  // namespace read_support

#pragma once
// Shared helpers of the card-table reader tests: read a document from text and from its tree,
// expect refusals from both, and rewrite a document into the array form of its records.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "result.hpp"

namespace read_fixture {

namespace json = skirmosim::json;
using skirmosim::Result;

template <class T>
Result<T> from_text(std::string_view doc) {
  return json::read<T>(doc);
}

template <class T>
Result<T> from_tree(std::string_view doc) {
  auto v = json::parse(doc);
  if (!v.ok()) return skirmosim::err("not a tree: " + v.error());
  return json::from_tree<T>(std::move(v).value());
}

template <class T>
T read_both(std::string_view doc) {
  auto text = from_text<T>(doc);
  auto tree = from_tree<T>(doc);
  if (!text.ok() || !tree.ok()) {
    ADD_FAILURE() << doc << "\ntext: " << (text.ok() ? "ok" : text.error())
                  << "\ntree: " << (tree.ok() ? "ok" : tree.error());
    return T{};
  }
  EXPECT_TRUE(text.value() == tree.value()) << doc;
  return std::move(tree).value();
}

template <class T>
void expect_refused(std::string_view doc, std::string_view error) {
  auto tree = from_tree<T>(doc);
  auto text = from_text<T>(doc);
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

}  // namespace read_fixture

#pragma once
// Reading one JSON text as a record, from the text and from its tree, for the readers' tests.

#include <string>
#include <string_view>

#include "json/codec.hpp"
#include "json/reader.hpp"

// The tests build expected records with designated initializers naming only what is given.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace read_support {

// The error of reading `text` as a T straight from the text, or "ok".
template <class T>
std::string text_error(std::string_view text) {
  auto r = skirmosim::json::read<T>(text);
  return r.ok() ? "ok" : r.error();
}

// The same text parsed into a tree first, then read as a T.
template <class T>
std::string tree_error(std::string_view text) {
  auto tree = skirmosim::json::parse(text);
  if (!tree.ok()) return "parse: " + tree.error();
  auto r = skirmosim::json::from_tree<T>(std::move(tree).value());
  return r.ok() ? "ok" : r.error();
}

template <class T>
T from_text(std::string_view text) {
  auto r = skirmosim::json::read<T>(text);
  if (!r.ok()) throw std::runtime_error("from text: " + r.error());
  return std::move(r).value();
}

template <class T>
T from_tree(std::string_view text) {
  auto tree = skirmosim::json::parse(text);
  if (!tree.ok()) throw std::runtime_error("parse: " + tree.error());
  auto r = skirmosim::json::from_tree<T>(std::move(tree).value());
  if (!r.ok()) throw std::runtime_error("from tree: " + r.error());
  return std::move(r).value();
}

// Reads `text` both ways and fails the test unless both succeed with equal records.
template <class T>
T both(std::string_view text) {
  T a = from_text<T>(text);
  T b = from_tree<T>(text);
  if (!(a == b)) throw std::runtime_error("text and tree differ for " + std::string(text));
  return a;
}

// A case of a table: the input, and the error expected from the text and from the tree ("ok"
// when the record reads).
struct ErrCase {
  std::string in;
  std::string text;
  std::string tree;
};

}  // namespace read_support

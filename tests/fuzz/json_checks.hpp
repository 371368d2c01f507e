#pragma once
// Properties every input must keep, whatever its bytes: one value or one positioned error,
// never a crash; text written back reads as the same value; the syntax checker, the tree
// parser and the typed readers agree. Shared by the libFuzzer target and the random-input test.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "json/json.hpp"

namespace fuzz {

namespace json = skirmosim::json;

enum class Side : std::uint8_t { Blue, Red };

struct Pair {
  std::uint64_t state = 0;
  std::int64_t inc = 0;
};

struct Node {  // lenient, unknown members skipped without counting, holds itself
  std::optional<std::int32_t> n;
  std::optional<bool> b;
  std::vector<std::string> names;
  std::map<std::string, std::int16_t> table;
  json::Tristate<std::uint8_t> speed;
  std::optional<json::Value> raw;
  std::unique_ptr<Node> next;
  std::optional<Side> side;
};

struct Row {  // strict, counted skips
  std::string name;
  std::array<std::optional<Pair>, 2> pairs;
  std::tuple<Side, std::uint16_t, std::vector<std::int32_t>> tup;
  std::optional<std::array<std::int32_t, 3>> tri;
  std::vector<Node> nodes;
};

struct Hit {
  std::uint32_t target = 0;
  std::int32_t amount = 0;
};
struct Stop {};
using Action = std::variant<Hit, Stop, Side, Pair>;

}  // namespace fuzz

namespace skirmosim::json {

template <>
struct Enum<fuzz::Side> {
  static constexpr std::array<std::string_view, 2> names = {"Blue", "Red"};
};
template <>
struct Record<fuzz::Pair> {
  static constexpr std::string_view name = "Pair";
  static constexpr std::array fields = {field<&fuzz::Pair::state>("state"),
                                        field<&fuzz::Pair::inc>("inc")};
};
template <>
struct Record<fuzz::Node> {
  using N = fuzz::Node;
  static constexpr std::string_view name = "Node";
  static constexpr ArrayForm array_form = ArrayForm::Lenient;
  static constexpr std::array fields = {
      field<&N::n>("n"),
      field<&N::b>("b").with_alias("flag"),
      field<&N::names>("names").or_default().omit_if_empty(),
      field<&N::table>("table").or_default(),
      field<&N::speed>("speed"),
      field<&N::raw>("raw"),
      field<&N::next>("next"),
      field<&N::side>("side"),
  };
};
template <>
struct Record<fuzz::Row> {
  using R = fuzz::Row;
  static constexpr std::string_view name = "Row";
  static constexpr Skip skip = Skip::Counted;
  static constexpr std::array fields = {
      field<&R::name>("name"),
      field<&R::pairs>("pairs"),
      field<&R::tup>("tup"),
      field<&R::tri>("tri"),
      field<&R::nodes>("nodes").or_default(),
  };
};
template <>
struct Record<fuzz::Hit> {
  static constexpr std::string_view name = "Hit";
  static constexpr std::array fields = {field<&fuzz::Hit::target>("target"),
                                        field<&fuzz::Hit::amount>("amount")};
};
template <>
struct Variants<fuzz::Action> {
  static constexpr std::string_view name = "Action";
  static constexpr std::array<VariantDesc, 4> list = {{{"Hit", VariantKind::Struct},
                                                       {"Stop", VariantKind::Unit},
                                                       {"Side", VariantKind::Newtype},
                                                       {"Pair", VariantKind::Tuple}}};
};

}  // namespace skirmosim::json

namespace fuzz {

inline void expect(bool ok, std::string_view what, std::string_view input) {
  if (!ok) {
    std::string m(what);
    m += " for input of ";
    m += std::to_string(input.size());
    m += " bytes";
    throw std::logic_error(m);
  }
}

// "... at line L column C" with L >= 1 and C at most the length of the input.
inline bool positioned(const std::string& e, std::string_view input) {
  auto at = e.rfind(" at line ");
  if (at == std::string::npos) return false;
  auto col = e.find(" column ", at);
  if (col == std::string::npos) return false;
  unsigned long line = std::stoul(e.substr(at + 9, col - at - 9));
  unsigned long column = std::stoul(e.substr(col + 8));
  return line >= 1 && column <= input.size();
}

// Typed reading: what reads writes back to text that reads the same; with `tree_too`, the tree
// parsed from the same text reads too, to the same value.
template <class T>
void check_typed(std::string_view in, const skirmosim::Result<json::Value>& tree, bool tree_too) {
  auto r = json::read<T>(in);
  if (!r.ok()) {
    expect(positioned(r.error(), in), "typed error without a position", in);
  } else {
    std::string w = json::write(r.value());
    auto back = json::read<T>(w);
    expect(back.ok(), "typed text written does not read back", in);
    expect(json::write(back.value()) == w, "typed text changes on a second round", in);
    if (tree_too && tree.ok()) {
      auto t = json::from_tree<T>(tree.value());
      expect(t.ok(), "text reads but its tree does not", in);
      expect(json::write(t.value()) == w, "text and tree read different values", in);
    }
  }
  if (tree.ok()) (void)json::from_tree<T>(tree.value());
}

inline void check_one(std::string_view in) {
  auto tree = json::parse(in);
  if (!tree.ok()) {
    expect(positioned(tree.error(), in), "parse error without a position", in);
  } else {
    std::string w = json::write(tree.value());
    auto back = json::parse(w);
    expect(back.ok(), "written tree does not parse", in);
    expect(back.value() == tree.value(), "written tree parses to another value", in);
    expect(json::write(back.value()) == w, "tree text changes on a second round", in);
    json::Value copy = tree.value().clone();
    expect(copy == tree.value(), "a clone differs", in);
  }

  // The checker takes levels as the tree parser does, so it agrees with it exactly.
  {
    json::Reader r(in);
    bool ok = r.skip(json::Skip::Counted) && r.finish();
    expect(ok == tree.ok(), "checker and parser disagree", in);
    if (!ok) expect(json::render(r.error(), in) == tree.error(), "checker error differs", in);
  }
  // Without counting, only the nesting refusal may go.
  {
    json::Reader r(in);
    bool ok = r.skip(json::Skip::Uncounted) && r.finish();
    if (tree.ok()) expect(ok, "uncounted checker refuses a document", in);
    if (!tree.ok() && tree.error().rfind("recursion limit exceeded", 0) != 0) {
      expect(!ok && json::render(r.error(), in) == tree.error(), "uncounted error differs", in);
    }
  }

  check_typed<Row>(in, tree, true);
  check_typed<Node>(in, tree, true);
  check_typed<std::vector<Node>>(in, tree, true);
  check_typed<std::map<std::string, Pair>>(in, tree, true);
  check_typed<std::optional<Side>>(in, tree, true);
  check_typed<std::vector<Action>>(in, tree, false);  // struct payloads as arrays: text only
  check_typed<std::int64_t>(in, tree, true);
  check_typed<std::string>(in, tree, true);
}

}  // namespace fuzz

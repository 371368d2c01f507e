/*
 * Holds the parts of the JSON codecs that need no template: mismatch errors, null and array-end
 * handling, the bool and string codecs, and the matching of variant names. Failures are recorded
 * in the Reader or TreeReader and passed up as false. From text, a variant written as an object
 * goes through begin_tagged, its payload and end_tagged in that order; from a tree,
 * tagged_from_tree splits name and payload in one step.
 */
#include "json/codec.hpp"

namespace skirmosim::json {

// Callers return its result directly as their own failure. For 12 where a boolean is expected, the
// number is read first so that its value can be named in the message.
bool unexpected(Reader& r, std::string_view expected) {
  int c = r.peek();
  switch (c) {
    case -1:
      return r.fail_peek("EOF while parsing a value");
    case 'n':
      if (!r.literal("null")) return false;
      return r.fail_here(invalid_type("null", expected));
    case 't':
      if (!r.literal("true")) return false;
      return r.fail_here(invalid_type(found_bool(true), expected));
    case 'f':
      if (!r.literal("false")) return false;
      return r.fail_here(invalid_type(found_bool(false), expected));
    case '"': {
      std::string_view s;
      if (!r.string(s)) return false;
      return r.fail_here(invalid_type(found_string(s), expected));
    }
    case '[':
      return r.fail_here(invalid_type("sequence", expected));
    case '{':
      return r.fail_here(invalid_type("map", expected));
    default:
      break;
  }
  // c has only been peeked at, so number still sees the sign or first digit.
  if (c != '-' && (c < '0' || c > '9')) return r.fail_peek("expected value");
  Number n;
  if (!r.number(n)) return false;
  switch (n.kind) {
    case Number::Kind::PosInt:
      return r.fail_here(invalid_type(found_u64(n.u), expected));
    case Number::Kind::NegInt:
      return r.fail_here(invalid_type(found_i64(n.i), expected));
    case Number::Kind::Float:
      break;
  }
  return r.fail_here(invalid_type(found_float(n.f), expected));
}

bool end_array(Reader& r) {
  int c = r.peek();
  if (c == ']') {
    r.bump();
    return true;
  }
  if (c == ',') {
    r.bump();
    // Looks past the comma to tell [1,2,] from [1,2,3] when two elements are expected.
    if (r.peek() == ']') return r.fail_peek("trailing comma");
    return r.fail_peek("trailing characters");
  }
  if (c < 0) return r.fail_peek("EOF while parsing a list");
  return r.fail_peek("trailing characters");
}

// A true result does not mean null was found: on any other byte nothing is consumed, and the
// value's own codec reads on. False means an n that did not spell null.
bool read_null(Reader& r, bool& is_null) {
  is_null = r.peek() == 'n';
  return !is_null || r.literal("null");
}

bool Codec<bool>::read(Reader& r, bool& out) {
  int c = r.peek();
  if (c == 't') {
    // Set before the rest of the word is checked, so out can change even when the read fails.
    out = true;
    return r.literal("true");
  }
  if (c == 'f') {
    out = false;
    return r.literal("false");
  }
  return unexpected(r, "a boolean");
}

bool Codec<bool>::read(TreeReader& t, Value&& v, bool& out) {
  if (auto b = v.as_bool()) {
    out = *b;
    return true;
  }
  return t.fail(invalid_type(describe(v), "a boolean"));
}

bool Codec<std::string>::read(Reader& r, std::string& out) {
  if (r.peek() != '"') return unexpected(r, "a string");
  std::string_view s;
  if (!r.string(s)) return false;
  out.assign(s);
  return true;
}

bool Codec<std::string>::read(TreeReader& t, Value&& v, std::string& out) {
  if (auto s = v.as_string()) {
    out.assign(*s);
    return true;
  }
  return t.fail(invalid_type(describe(v), "a string"));
}

namespace detail {

bool read_unit_payload(Reader& r) {
  int c = r.peek();
  if (c < 0) return r.fail_peek("EOF while parsing a value");
  if (c == 'n') return r.literal("null");
  return unexpected(r, "unit");
}

// The caller has already seen the opening brace, which bump passes over. The nesting level taken
// by enter is given back in end_tagged.
bool begin_tagged(Reader& r, std::span<const std::string_view> names, int& index) {
  if (!r.enter()) return false;
  r.bump();
  int c = r.peek();
  if (c < 0) return r.fail_peek("EOF while parsing an object");
  if (c == '}') return r.fail_peek("expected value");
  if (c != '"') return r.fail_peek("key must be a string");
  std::string_view s;
  if (!r.string(s)) return false;
  index = match_name(s, names);
  if (index < 0) return r.fail_here(unknown_variant(s, names));
  return r.colon();
}

// After the payload only the closing brace may follow; a second member is refused like any
// other byte, at the last byte consumed.
bool end_tagged(Reader& r) {
  r.leave();
  int c = r.peek();
  if (c == '}') {
    r.bump();
    return true;
  }
  if (c < 0) return r.fail_here("EOF while parsing an object");
  return r.fail_here("expected value");
}

// An empty payload stands for the bare string and is kept apart from a null one: a variant with
// data refuses the first but hands the second to its codec.
bool tagged_from_tree(TreeReader& t, Value&& v, std::span<const std::string_view> names, int& index,
                      std::optional<Value>& payload) {
  if (auto s = v.as_string()) {
    index = match_name(*s, names);
    if (index < 0) return t.fail(unknown_variant(*s, names));
    payload.reset();
    return true;
  }
  if (v.is_object()) {
    // Checked before m[0] is touched, so an empty object is refused as well as one with two
    // members.
    if (v.size() != 1) return t.fail(invalid_value("map", "map with a single key"));
    auto m = v.members_mut();
    index = match_name(m[0].key, names);
    if (index < 0) return t.fail(unknown_variant(m[0].key, names));
    payload = std::move(m[0].value);
    return true;
  }
  return t.fail(invalid_type(describe(v), "string or map"));
}

bool read_unit_variant(Reader& r, std::span<const std::string_view> names, int& index) {
  const int c = r.peek();
  if (c == '"') {
    std::string_view s;
    if (!r.string(s)) return false;
    index = match_name(s, names);
    if (index < 0) return r.fail_here(unknown_variant(s, names));
    return true;
  }
  // Takes {"Blue": null} as equal to "Blue". The chain stops at the first failure, so the error
  // recorded is that step's own.
  if (c == '{') return begin_tagged(r, names, index) && read_unit_payload(r) && end_tagged(r);
  if (c < 0) return r.fail_peek("EOF while parsing a value");
  return r.fail_peek("expected value");
}

bool read_unit_variant(TreeReader& t, Value&& v, std::span<const std::string_view> names,
                       int& index) {
  std::optional<Value> payload;
  if (!tagged_from_tree(t, std::move(v), names, index, payload)) return false;
  // A missing payload and an explicit null are both accepted; anything else is refused.
  if (payload && !payload->is_null()) return t.fail(invalid_type(describe(*payload), "unit"));
  return true;
}

}  // namespace detail

}  // namespace skirmosim::json

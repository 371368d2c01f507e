#include "json/value.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "fault.hpp"

namespace skirmosim::json {

namespace {

struct KeyLess {
  bool operator()(const Member& m, std::string_view k) const noexcept {
    return std::string_view(m.key) < k;
  }
};

}  // namespace

void Value::set_string(const char* p, std::size_t n) {
  rep_.h.kind = Kind::String;
  if (n <= INLINE) {
    rep_.s.len = static_cast<std::uint8_t>(n);
    if (n) std::memcpy(rep_.s.chars, p, n);
    return;
  }
  require(n <= std::numeric_limits<std::uint32_t>::max(), "json string longer than 4 GiB");
  char* q = new char[n];
  std::memcpy(q, p, n);
  rep_.h.len_tag = ON_HEAP;
  rep_.h.len = static_cast<std::uint32_t>(n);
  rep_.h.str = q;
}

void Value::release() noexcept {
  switch (kind()) {
    case Kind::String:
      if (rep_.s.len == ON_HEAP) delete[] rep_.h.str;
      break;
    case Kind::Array:
      delete rep_.h.items;
      break;
    case Kind::Object:
      delete rep_.h.members;
      break;
    default:
      break;
  }
  rep_.h.kind = Kind::Null;
}

Value Value::array() {
  Value v;
  v.rep_.h.items = new Items();
  v.rep_.h.kind = Kind::Array;
  return v;
}

Value Value::array(std::vector<Value> items) {
  Value v;
  v.rep_.h.items = new Items(std::move(items));
  v.rep_.h.kind = Kind::Array;
  return v;
}

Value Value::object() {
  Value v;
  v.rep_.h.members = new Members();
  v.rep_.h.kind = Kind::Object;
  return v;
}

Value Value::object_from_sorted(std::vector<Member> members) {
  Value v;
  v.rep_.h.members = new Members(std::move(members));
  v.rep_.h.kind = Kind::Object;
  return v;
}

Value::Value(const Value& o) {
  switch (o.kind()) {
    case Kind::String: {
      auto s = *o.as_string();
      set_string(s.data(), s.size());
      break;
    }
    case Kind::Array:
      rep_.h.items = new Items(*o.rep_.h.items);
      rep_.h.kind = Kind::Array;
      break;
    case Kind::Object:
      rep_.h.members = new Members(*o.rep_.h.members);
      rep_.h.kind = Kind::Object;
      break;
    default:
      rep_ = o.rep_;
  }
}

Value& Value::operator=(const Value& o) {
  if (this != &o) *this = Value(o);
  return *this;
}

Value& Value::operator=(Value&& o) noexcept {
  if (this != &o) {
    release();
    rep_ = o.rep_;
    o.rep_.h.kind = Kind::Null;
  }
  return *this;
}

std::optional<bool> Value::as_bool() const {
  if (kind() != Kind::Bool) return std::nullopt;
  return rep_.h.b;
}

std::optional<std::int64_t> Value::as_i64() const {
  if (kind() == Kind::NegInt) return rep_.h.i;
  if (kind() == Kind::PosInt && rep_.h.u <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
    return static_cast<std::int64_t>(rep_.h.u);
  return std::nullopt;
}

std::optional<std::uint64_t> Value::as_u64() const {
  if (kind() != Kind::PosInt) return std::nullopt;
  return rep_.h.u;
}

std::optional<double> Value::as_f64() const {
  switch (kind()) {
    case Kind::Float:
      return rep_.h.f;
    case Kind::PosInt:
      return static_cast<double>(rep_.h.u);
    case Kind::NegInt:
      return static_cast<double>(rep_.h.i);
    default:
      return std::nullopt;
  }
}

std::optional<std::string_view> Value::as_string() const {
  if (kind() != Kind::String) return std::nullopt;
  if (rep_.s.len == ON_HEAP) return std::string_view(rep_.h.str, rep_.h.len);
  return std::string_view(rep_.s.chars, rep_.s.len);
}

std::size_t Value::size() const noexcept {
  if (auto* a = items_ptr()) return a->size();
  if (auto* m = members_ptr()) return m->size();
  return 0;
}

std::span<const Value> Value::items() const noexcept {
  if (auto* a = items_ptr()) return *a;
  return {};
}

std::span<Value> Value::items() noexcept {
  if (auto* a = items_ptr()) return *a;
  return {};
}

std::span<const Member> Value::members() const noexcept {
  if (auto* m = members_ptr()) return *m;
  return {};
}

const Value* Value::get(std::string_view key) const noexcept {
  auto* m = members_ptr();
  if (!m) return nullptr;
  auto it = std::lower_bound(m->begin(), m->end(), key, KeyLess{});
  if (it == m->end() || std::string_view(it->key) != key) return nullptr;
  return &it->value;
}

Value* Value::get(std::string_view key) noexcept {
  return const_cast<Value*>(std::as_const(*this).get(key));
}

const Value* Value::at(std::size_t i) const noexcept {
  auto* a = items_ptr();
  if (!a || i >= a->size()) return nullptr;
  return &(*a)[i];
}

Value* Value::at(std::size_t i) noexcept { return const_cast<Value*>(std::as_const(*this).at(i)); }

const Value* Value::pointer(std::string_view ptr) const noexcept {
  const Value* v = this;
  std::string token;
  while (!ptr.empty()) {
    if (ptr[0] != '/') return nullptr;
    ptr.remove_prefix(1);
    std::size_t end = ptr.find('/');
    std::string_view raw = ptr.substr(0, end);
    ptr.remove_prefix(end == std::string_view::npos ? ptr.size() : end);
    token.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '~') {
        token += raw[i];
      } else if (i + 1 < raw.size() && (raw[i + 1] == '0' || raw[i + 1] == '1')) {
        token += raw[i + 1] == '0' ? '~' : '/';
        ++i;
      } else {
        return nullptr;
      }
    }
    if (v->is_object()) {
      v = v->get(token);
    } else if (v->is_array()) {
      // Indexes are decimal without leading zeros; "-" (one past the end) names no element.
      if (token.empty() || token.size() > 19 || (token.size() > 1 && token[0] == '0'))
        return nullptr;
      std::size_t i = 0;
      for (char c : token) {
        if (c < '0' || c > '9') return nullptr;
        i = i * 10 + std::size_t(c - '0');
      }
      v = v->at(i);
    } else {
      return nullptr;
    }
    if (!v) return nullptr;
  }
  return v;
}

Value* Value::pointer(std::string_view ptr) noexcept {
  return const_cast<Value*>(std::as_const(*this).pointer(ptr));
}

const Value* pointer(const Value& root, std::string_view ptr) noexcept { return root.pointer(ptr); }

Value& Value::insert(std::string_view key, Value v) {
  auto* m = members_ptr();
  require(m != nullptr, "json insert into a value that is no object");
  auto it = std::lower_bound(m->begin(), m->end(), key, KeyLess{});
  if (it != m->end() && std::string_view(it->key) == key) {
    it->value = std::move(v);
    return it->value;
  }
  it = m->insert(it, Member{std::string(key), std::move(v)});
  return it->value;
}

std::optional<Value> Value::remove(std::string_view key) {
  auto* m = members_ptr();
  require(m != nullptr, "json remove from a value that is no object");
  auto it = std::lower_bound(m->begin(), m->end(), key, KeyLess{});
  if (it == m->end() || std::string_view(it->key) != key) return std::nullopt;
  Value out = std::move(it->value);
  m->erase(it);
  return out;
}

Value& Value::push_back(Value v) {
  auto* a = items_ptr();
  require(a != nullptr, "json push_back onto a value that is no array");
  return a->emplace_back(std::move(v));
}

Value& Value::insert_at(std::size_t i, Value v) {
  auto* a = items_ptr();
  require(a != nullptr, "json insert_at into a value that is no array");
  require(i <= a->size(), "json insert_at past the end");
  return *a->insert(a->begin() + static_cast<std::ptrdiff_t>(i), std::move(v));
}

Value Value::remove_at(std::size_t i) {
  auto* a = items_ptr();
  require(a != nullptr, "json remove_at from a value that is no array");
  require(i < a->size(), "json remove_at past the end");
  Value out = std::move((*a)[i]);
  a->erase(a->begin() + static_cast<std::ptrdiff_t>(i));
  return out;
}

std::vector<Value> Value::take_items() && {
  if (auto* a = items_ptr()) return std::move(*a);
  return {};
}

std::vector<Member> Value::take_members() && {
  if (auto* m = members_ptr()) return std::move(*m);
  return {};
}

bool operator==(const Value& a, const Value& b) noexcept {
  if (a.kind() != b.kind()) return false;
  using K = Value::Kind;
  switch (a.kind()) {
    case K::Null:
      return true;
    case K::Bool:
      return a.rep_.h.b == b.rep_.h.b;
    case K::PosInt:
      return a.rep_.h.u == b.rep_.h.u;
    case K::NegInt:
      return a.rep_.h.i == b.rep_.h.i;
    case K::Float:
      return a.rep_.h.f == b.rep_.h.f;
    case K::String:
      return *a.as_string() == *b.as_string();
    case K::Array:
      return *a.rep_.h.items == *b.rep_.h.items;
    case K::Object:
      return *a.rep_.h.members == *b.rep_.h.members;
  }
  return false;
}

}  // namespace skirmosim::json

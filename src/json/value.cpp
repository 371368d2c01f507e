/*
 * Implements storage, lookup and editing for the 16-byte JSON tree value. Short strings sit inside
 * the value, while longer strings and non-empty containers own one heap block each, which release
 * frees. Container blocks go through the seq_ helpers, whose size field counts exactly the built
 * elements, and a null block stands for an empty container. Object members stay sorted by key:
 * get, insert and remove depend on it for binary search, and equality for comparing pairwise.
 */
#include "json/value.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "core/fault.hpp"

namespace skirmosim::json {

namespace {

// Compares a member with a bare key, so a lookup builds no temporary string. The comparison goes
// by unsigned bytes, the same order in which members are stored.
struct KeyLess {
  bool operator()(const Member& m, std::string_view k) const noexcept {
    return std::string_view(m.key) < k;
  }
};

}  // namespace

// Writes over rep_ without freeing what it held, so it may be called only on a value that owns
// nothing, as the constructors do.
void Value::set_string(const char* p, std::size_t n) {
  rep_.h.kind = Kind::String;
  // The inline length shares its byte with the ON_HEAP tag. Lengths here run from 0 to 14 and so
  // can't be mistaken for 0xFF. No terminator is stored in either form.
  if (n <= INLINE) {
    rep_.s.len = static_cast<std::uint8_t>(n);
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (n) std::memcpy(rep_.s.chars, p, n);
    return;
  }
  // The heap layout keeps the length in 32 bits, so a longer text would be cut by the cast below.
  require(n <= std::numeric_limits<std::uint32_t>::max(), "json string longer than 4 GiB");
  char* q = new char[n];
  std::memcpy(q, p, n);
  rep_.h.len_tag = ON_HEAP;
  rep_.h.len = static_cast<std::uint32_t>(n);
  rep_.h.str = q;
}

// Allocates the header and raw room for cap elements in one block. No element is built and size
// starts at 0; the caller constructs them in place and then raises size.
template <class T>
Value::Seq<T>* Value::seq_make(std::size_t cap) {
  require(cap <= std::numeric_limits<std::uint32_t>::max(), "json container too large");
  void* p = ::operator new(sizeof(Seq<T>) + cap * sizeof(T));
  auto* s = new (p) Seq<T>;
  s->cap = static_cast<std::uint32_t>(cap);
  return s;
}

// Destroys the first size elements, not cap, since the room past size was never built. Null, the
// empty container, is accepted.
template <class T>
void Value::seq_free(Seq<T>* s) noexcept {
  if (!s) return;
  T* d = s->data();
  for (std::uint32_t i = 0; i < s->size; ++i) d[i].~T();
  s->~Seq();
  ::operator delete(s);
}

// A container with room for `need` elements: `s` itself, or a larger copy (s is freed).
template <class T>
Value::Seq<T>* Value::seq_reserve(Seq<T>* s, std::size_t need) {
  std::size_t cap = s ? s->cap : 0;
  if (need <= cap) return s;
  // Doubling keeps repeated appends cheap: a container without a block gets room for 4, and a full
  // one of 4 that needs 5 grows to 8.
  Seq<T>* t = seq_make<T>(std::max<std::size_t>({need, cap * 2, 4}));
  if (s) {
    T* from = s->data();
    T* to = t->data();
    for (std::uint32_t i = 0; i < s->size; ++i) new (to + i) T(std::move(from[i]));
    t->size = s->size;
    // The moved-from elements are still built objects, so the old block goes through the full
    // seq_free. Pointers, spans and iterators into it are dead from here on.
    seq_free(s);
  }
  return t;
}

// The copy is sized to the element count, dropping spare capacity. An empty source gives null even
// if it has a block.
template <class T>
Value::Seq<T>* Value::seq_copy(const Seq<T>* s) {
  if (!s || s->size == 0) return nullptr;
  Seq<T>* t = seq_make<T>(s->size);
  const T* from = const_cast<Seq<T>*>(s)->data();
  for (std::uint32_t i = 0; i < s->size; ++i) {
    new (t->data() + i) T(from[i]);
    t->size = i + 1;  // so that a throwing copy leaves only built elements to destroy
  }
  return t;
}

// Frees what a string, array or object owns; nested values go with it through their own
// destructors. The move assignment and the destructor skip this call for scalars by testing kind()
// >= Kind::String, so the kinds that own memory must stay last in the enum.
void Value::release() noexcept {
  switch (kind()) {
    case Kind::String:
      if (rep_.s.len == ON_HEAP) delete[] rep_.h.str;
      break;
    case Kind::Array:
      seq_free(rep_.h.items);
      break;
    case Kind::Object:
      seq_free(rep_.h.members);
      break;
    default:
      break;
  }
  // Null owns nothing, so a later destructor or assignment won't free the block twice.
  rep_.h.kind = Kind::Null;
}

Value Value::array() {
  Value v;
  v.rep_.h.items = nullptr;
  v.rep_.h.kind = Kind::Array;
  return v;
}

Value Value::array(std::vector<Value> items) { return array_from(items.data(), items.size()); }

// The source elements are left as Null but still built; their owner remains responsible for
// destroying them.
Value Value::array_from(Value* first, std::size_t n) {
  Value v = array();
  if (n == 0) return v;
  Items* s = seq_make<Value>(n);
  for (std::size_t i = 0; i < n; ++i) new (s->data() + i) Value(std::move(first[i]));
  s->size = static_cast<std::uint32_t>(n);
  v.rep_.h.items = s;
  return v;
}

Value Value::object() {
  Value v;
  v.rep_.h.members = nullptr;
  v.rep_.h.kind = Kind::Object;
  return v;
}

// An unsorted range would go unnoticed here, and later binary searches could miss members that are
// present.
Value Value::object_from_sorted(Member* first, std::size_t n) {
  Value v = object();
  if (n == 0) return v;
  Members* s = seq_make<Member>(n);
  for (std::size_t i = 0; i < n; ++i) new (s->data() + i) Member(std::move(first[i]));
  s->size = static_cast<std::uint32_t>(n);
  v.rep_.h.members = s;
  return v;
}

// With order {2, 0} the result holds base[2] and then base[0]. Positions must not repeat, since
// the second use would take a member already moved from, and the keys must ascend in the order
// given.
Value Value::object_from_order(Member* base, const std::uint32_t* order, std::size_t n) {
  Value v = object();
  if (n == 0) return v;
  Members* s = seq_make<Member>(n);
  for (std::size_t i = 0; i < n; ++i) new (s->data() + i) Member(std::move(base[order[i]]));
  s->size = static_cast<std::uint32_t>(n);
  v.rep_.h.members = s;
  return v;
}

// Strings and containers get storage of their own; copying rep_ whole would leave two values
// owning one block. The scalars in the default case own nothing, so a plain copy is enough.
Value::Value(const Value& o) {
  switch (o.kind()) {
    case Kind::String: {
      auto s = *o.as_string();
      set_string(s.data(), s.size());
      break;
    }
    case Kind::Array:
      rep_.h.items = seq_copy(o.rep_.h.items);
      rep_.h.kind = Kind::Array;
      break;
    case Kind::Object:
      rep_.h.members = seq_copy(o.rep_.h.members);
      rep_.h.kind = Kind::Object;
      break;
    default:
      rep_ = o.rep_;
  }
}

Value& Value::operator=(const Value& o) {
  // The copy is complete before the old content is released. A failed allocation therefore leaves
  // this value as it was, and o may be an element nested inside this very value.
  if (this != &o) *this = Value(o);
  return *this;
}

std::optional<bool> Value::as_bool() const {
  if (kind() != Kind::Bool) return std::nullopt;
  return rep_.h.b;
}

std::optional<std::int64_t> Value::as_i64() const {
  if (kind() == Kind::NegInt) return rep_.h.i;
  // A PosInt fits up to 9223372036854775807; anything above gives none instead of wrapping to a
  // negative number.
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

// The view points into the heap block or, for a short string, into this Value itself, so it must
// not outlive the value or be used after the value is moved or changed.
std::optional<std::string_view> Value::as_string() const {
  if (kind() != Kind::String) return std::nullopt;
  if (rep_.s.len == ON_HEAP) return std::string_view(rep_.h.str, rep_.h.len);
  return std::string_view(rep_.s.chars, rep_.s.len);
}

// Strings and scalars report 0, not a text length.
std::size_t Value::size() const noexcept {
  const Items* a = kind() == Kind::Array ? rep_.h.items : nullptr;
  if (a) return a->size;
  const Members* m = kind() == Kind::Object ? rep_.h.members : nullptr;
  return m ? m->size : 0;
}

std::span<const Value> Value::items() const noexcept {
  if (kind() != Kind::Array || !rep_.h.items) return {};
  return {rep_.h.items->data(), rep_.h.items->size};
}

std::span<Value> Value::items() noexcept {
  if (kind() != Kind::Array || !rep_.h.items) return {};
  return {rep_.h.items->data(), rep_.h.items->size};
}

std::span<const Member> Value::members() const noexcept {
  if (kind() != Kind::Object || !rep_.h.members) return {};
  return {rep_.h.members->data(), rep_.h.members->size};
}

std::span<Member> Value::members_mut() noexcept {
  if (kind() != Kind::Object || !rep_.h.members) return {};
  return {rep_.h.members->data(), rep_.h.members->size};
}

// lower_bound yields the first member whose key is not less than key, which may be a different,
// larger one, so equality is checked before returning it.
const Value* Value::get(std::string_view key) const noexcept {
  auto m = members();
  auto it = std::lower_bound(m.begin(), m.end(), key, KeyLess{});
  if (it == m.end() || std::string_view(it->key) != key) return nullptr;
  return &it->value;
}

Value* Value::get(std::string_view key) noexcept {
  return const_cast<Value*>(std::as_const(*this).get(key));
}

const Value* Value::at(std::size_t i) const noexcept {
  auto a = items();
  return i < a.size() ? &a[i] : nullptr;
}

Value* Value::at(std::size_t i) noexcept { return const_cast<Value*>(std::as_const(*this).at(i)); }

// Takes one token off the front of ptr in each round and steps into the child it names. For "/a/0"
// the first round looks up "a" and leaves "/0", and the second takes element 0. An empty ptr skips
// the loop and returns this value, while "/" names the member whose key is empty.
const Value* Value::pointer(std::string_view ptr) const noexcept {
  const Value* v = this;
  std::string token;
  while (!ptr.empty()) {
    if (ptr[0] != '/') return nullptr;
    ptr.remove_prefix(1);
    std::size_t end = ptr.find('/');
    // For the last token end is npos, and substr then takes all that remains.
    std::string_view raw = ptr.substr(0, end);
    ptr.remove_prefix(end == std::string_view::npos ? ptr.size() : end);
    token.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      // Escapes are decoded in a single pass, so "~01" becomes "~1" and is not decoded again into
      // "/". A "~" not followed by 0 or 1 makes the whole pointer fail.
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
      // The sum can't overflow a 64-bit size_t: the length limit above allows 19 digits, and
      // 9999999999999999999 is below 2^64.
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

// Replacing keeps the stored key and the member's place. The returned reference holds until a
// later edit moves the members or frees their block.
Value& Value::insert(std::string_view key, Value v) {
  require(kind() == Kind::Object, "json insert into a value that is no object");
  auto m = members_mut();
  auto it = std::lower_bound(m.begin(), m.end(), key, KeyLess{});
  if (it != m.end() && std::string_view(it->key) == key) {
    it->value = std::move(v);
    return it->value;
  }
  // The position is kept as an index because seq_reserve may free the block that it points into.
  const std::size_t i = std::size_t(it - m.begin());
  Members* s = seq_reserve(rep_.h.members, m.size() + 1);
  // Stored at once, since the old block may already be gone if building the new member throws.
  rep_.h.members = s;
  Member* d = s->data();
  new (d + s->size) Member{std::string(key), std::move(v)};
  // Raised only after the member is built, so size never counts raw memory.
  ++s->size;
  // Brings the new last member to its sorted place: adding b to a, c, d gives a, c, d, b with i =
  // 1, and the rotation turns that into a, b, c, d.
  std::rotate(d + i, d + s->size - 1, d + s->size);
  return d[i].value;
}

std::optional<Value> Value::remove(std::string_view key) {
  require(kind() == Kind::Object, "json remove from a value that is no object");
  auto m = members_mut();
  auto it = std::lower_bound(m.begin(), m.end(), key, KeyLess{});
  if (it == m.end() || std::string_view(it->key) != key) return std::nullopt;
  Value out = std::move(it->value);
  // Closing the gap by shifting keeps the key order. The last slot is then a moved-from leftover,
  // which has to be destroyed before size drops. The capacity stays for later inserts.
  std::move(it + 1, m.end(), it);
  Members* s = rep_.h.members;
  s->data()[s->size - 1].~Member();
  --s->size;
  return out;
}

Value& Value::push_back(Value v) {
  require(kind() == Kind::Array, "json push_back onto a value that is no array");
  return insert_at(size(), std::move(v));
}

// Appends first and then rotates into place, as insert does: x put at 1 into a, b, c goes from a,
// b, c, x to a, x, b, c. With i equal to the size the rotation changes nothing.
Value& Value::insert_at(std::size_t i, Value v) {
  require(kind() == Kind::Array, "json insert_at into a value that is no array");
  const std::size_t n = size();
  require(i <= n, "json insert_at past the end");
  Items* s = seq_reserve(rep_.h.items, n + 1);
  rep_.h.items = s;
  Value* d = s->data();
  new (d + n) Value(std::move(v));
  ++s->size;
  std::rotate(d + i, d + n, d + n + 1);
  return d[i];
}

Value Value::remove_at(std::size_t i) {
  require(kind() == Kind::Array, "json remove_at from a value that is no array");
  auto a = items();
  // Checked before a[i] is touched; an empty array fails for any i.
  require(i < a.size(), "json remove_at past the end");
  Value out = std::move(a[i]);
  std::move(a.begin() + std::ptrdiff_t(i) + 1, a.end(), a.begin() + std::ptrdiff_t(i));
  Items* s = rep_.h.items;
  s->data()[s->size - 1].~Value();
  --s->size;
  return out;
}

// The elements are moved out, then the old block with its emptied values is freed. The value stays
// an array, now with a null block, and can be filled again. Other kinds give an empty vector and
// keep their content.
std::vector<Value> Value::take_items() && {
  auto a = items();
  std::vector<Value> out(std::make_move_iterator(a.begin()), std::make_move_iterator(a.end()));
  if (is_array()) {
    seq_free(rep_.h.items);
    rep_.h.items = nullptr;
  }
  return out;
}

std::vector<Member> Value::take_members() && {
  auto m = members_mut();
  std::vector<Member> out(std::make_move_iterator(m.begin()), std::make_move_iterator(m.end()));
  if (is_object()) {
    seq_free(rep_.h.members);
    rep_.h.members = nullptr;
  }
  return out;
}

// Different kinds are never equal, even for the same number. Floats compare as doubles do, so NaN
// differs from itself and 0.0 equals -0.0.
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
    case K::Array: {
      auto x = a.items(), y = b.items();
      // The form with both ends also compares lengths, so an array that is a prefix of the other
      // is unequal.
      return std::equal(x.begin(), x.end(), y.begin(), y.end());
    }
    case K::Object: {
      // Sorted members let two objects be compared side by side, so the order of insertion has no
      // effect.
      auto x = a.members(), y = b.members();
      return std::equal(x.begin(), x.end(), y.begin(), y.end());
    }
  }
  return false;
}

}  // namespace skirmosim::json

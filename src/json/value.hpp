#pragma once
// The JSON tree value. Objects keep their members ordered by key in byte order, and a key set
// twice keeps the later value. Integers stay exact: non-negative ones as u64, negative ones as
// i64; a number with a fraction or an exponent, or an integer beyond 64 bits, is a float.
// Copies are deep; moves are cheap.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace skirmosim::json {

struct Member;

class Value {
 public:
  enum class Kind : std::uint8_t { Null, Bool, PosInt, NegInt, Float, String, Array, Object };

  Value() noexcept { rep_.h.kind = Kind::Null; }
  Value(std::nullptr_t) noexcept : Value() {}
  Value(bool b) noexcept {
    rep_.h.kind = Kind::Bool;
    rep_.h.b = b;
  }
  // Any integer type; negative values are NegInt, the others PosInt.
  template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
  Value(I i) noexcept {
    if constexpr (std::is_signed_v<I>) {
      if (i < 0) {
        rep_.h.kind = Kind::NegInt;
        rep_.h.i = static_cast<std::int64_t>(i);
        return;
      }
    }
    rep_.h.kind = Kind::PosInt;
    rep_.h.u = static_cast<std::uint64_t>(i);
  }
  Value(double f) noexcept {
    rep_.h.kind = Kind::Float;
    rep_.h.f = f;
  }
  Value(std::string_view s) { set_string(s.data(), s.size()); }
  Value(const char* s) : Value(std::string_view(s)) {}
  Value(const std::string& s) : Value(std::string_view(s)) {}

  static Value array();                          // an empty array
  static Value array(std::vector<Value> items);  // an array of these elements, order kept
  static Value object();                         // an empty object

  Value(const Value& o);
  Value(Value&& o) noexcept : rep_(o.rep_) { o.rep_.h.kind = Kind::Null; }
  Value& operator=(const Value& o);
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      if (kind() >= Kind::String) release();
      rep_ = o.rep_;
      o.rep_.h.kind = Kind::Null;
    }
    return *this;
  }
  ~Value() {
    if (kind() >= Kind::String) release();  // scalars hold nothing
  }

  Value clone() const { return *this; }  // deep copy, spelled out where a copy is meant

  Kind kind() const noexcept { return rep_.h.kind; }
  bool is_null() const noexcept { return kind() == Kind::Null; }
  bool is_bool() const noexcept { return kind() == Kind::Bool; }
  bool is_integer() const noexcept { return kind() == Kind::PosInt || kind() == Kind::NegInt; }
  bool is_float() const noexcept { return kind() == Kind::Float; }
  bool is_number() const noexcept { return is_integer() || is_float(); }
  bool is_string() const noexcept { return kind() == Kind::String; }
  bool is_array() const noexcept { return kind() == Kind::Array; }
  bool is_object() const noexcept { return kind() == Kind::Object; }

  // Scalar reads: empty unless the value is of that kind (and, for integers, fits the type).
  std::optional<bool> as_bool() const;
  std::optional<std::int64_t> as_i64() const;
  std::optional<std::uint64_t> as_u64() const;
  std::optional<double> as_f64() const;  // any number; a large integer may round
  std::optional<std::string_view> as_string() const;

  // Elements of an array and members of an object; empty for other kinds.
  std::size_t size() const noexcept;
  std::span<const Value> items() const noexcept;
  std::span<Value> items() noexcept;
  std::span<const Member> members() const noexcept;

  // The member named `key`, or nullptr (also when this is no object).
  const Value* get(std::string_view key) const noexcept;
  Value* get(std::string_view key) noexcept;
  // Element i of an array, or nullptr.
  const Value* at(std::size_t i) const noexcept;
  Value* at(std::size_t i) noexcept;
  // RFC 6901 JSON Pointer ("" is this value, "/a/0/b~1c" walks down); nullptr when absent.
  const Value* pointer(std::string_view ptr) const noexcept;
  Value* pointer(std::string_view ptr) noexcept;

  // Object edits (a fault on any other kind). insert adds the member in key order, or replaces
  // the value of an existing one; it returns the stored value.
  Value& insert(std::string_view key, Value v);
  std::optional<Value> remove(std::string_view key);  // the removed value, if there was one
  // Array edits (a fault on any other kind, or an index past the end).
  Value& push_back(Value v);
  Value& insert_at(std::size_t i, Value v);  // i == size() appends
  Value remove_at(std::size_t i);

  // Deep equality; PosInt 1, NegInt -1 and Float 1.0 are three different values.
  friend bool operator==(const Value& a, const Value& b) noexcept;

  // Take the elements or members out, leaving an empty container.
  std::vector<Value> take_items() &&;
  std::vector<Member> take_members() &&;
  // For readers that consume a tree: the members with their values open to moving out (the
  // keys must stay as they are).
  std::span<Member> members_mut() noexcept;
  // Builders for the text reader: the values or members are moved out of the range; members
  // must already be sorted by key, without duplicates (not checked).
  static Value array_from(Value* first, std::size_t n);
  static Value object_from_sorted(Member* first, std::size_t n);
  // The same, taking base[order[0]], base[order[1]], ... in that order.
  static Value object_from_order(Member* base, const std::uint32_t* order, std::size_t n);

 private:
  static constexpr std::size_t INLINE = 14;  // strings up to this length need no allocation

  // Elements or members live in one allocation behind this header; an empty container may
  // have none at all.
  template <class T>
  struct alignas(8) Seq {
    std::uint32_t size = 0, cap = 0;
    T* data() noexcept { return reinterpret_cast<T*>(this + 1); }
  };
  using Items = Seq<Value>;
  using Members = Seq<Member>;

  static constexpr std::uint8_t ON_HEAP = 0xFF;

  // Both layouts begin with the kind and the inline length (ON_HEAP for a heap string), so
  // these two may be read through either.
  struct Small {
    Kind kind;
    std::uint8_t len;
    char chars[INLINE];
  };
  struct Heap {
    Kind kind;
    std::uint8_t len_tag;
    std::uint8_t pad[2];
    std::uint32_t len;  // heap string length
    union {
      bool b;
      std::uint64_t u;
      std::int64_t i;
      double f;
      char* str;
      Items* items;
      Members* members;
    };
  };
  union Rep {
    Small s;
    Heap h;
  };

  void set_string(const char* p, std::size_t n);
  void release() noexcept;
  template <class T>
  static Seq<T>* seq_make(std::size_t cap);
  template <class T>
  static void seq_free(Seq<T>* s) noexcept;
  template <class T>
  static Seq<T>* seq_reserve(Seq<T>* s, std::size_t need);
  template <class T>
  static Seq<T>* seq_copy(const Seq<T>* s);

  Rep rep_;
};

static_assert(sizeof(Value) == 16);

struct Member {
  std::string key;
  Value value;
  friend bool operator==(const Member&, const Member&) = default;
};

// The same lookup as Value::pointer, for a root that may be read as a document.
const Value* pointer(const Value& root, std::string_view ptr) noexcept;

}  // namespace skirmosim::json

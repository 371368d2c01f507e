#pragma once
// What the one reader and writer of every record work from: a record's members (their names,
// rules, places and codecs), its texts, and its rules, without the record's type.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace skirmosim::json {

class TreeReader;

// Whether a member may be absent. Required: "missing field" when absent from an object, and a
// short array must reach it. Optional: absent reads as none; a short array may stop before it
// only in a Lenient record. Defaulted: absent keeps the default, from an object or an array.
enum class Need : std::uint8_t { Required, Optional, Defaulted };
enum class ArrayForm : std::uint8_t { Strict, Lenient };

// One member of a record: its names and rules, where it sits in the record, and its type's read
// and write, shared by every member of that type and codec (one small function a member, not
// one a member and operation).
struct Field {
  std::string_view key;
  std::string_view alias{};
  Need need = Need::Required;
  bool omit_empty = false;
  bool can_be_empty = false;  // the type has a none or empty state (is_empty_at is set)
  bool object_only = false;   // neither read nor written in the array form
  void* (*at)(const void* record) = nullptr;
  // What a codec shared by members of several types needs to tell them apart (their names, say);
  // null for a member type's own codec.
  const void* context = nullptr;
  bool (*read_text_at)(Reader&, void* member, const void* context) = nullptr;
  bool (*read_tree_at)(TreeReader&, Value&&, void* member, const void* context) = nullptr;
  void (*write_at)(Out&, const void* member, const void* context) = nullptr;
  bool (*is_empty_at)(const void*) = nullptr;  // none, absent or empty

  bool read_text(Reader& r, void* rec) const { return read_text_at(r, at(rec), context); }
  bool read_tree(TreeReader& t, Value&& v, void* rec) const {
    return read_tree_at(t, std::move(v), at(rec), context);
  }
  void write(Out& o, const void* rec) const { write_at(o, at(rec), context); }
  bool is_empty(const void* rec) const { return is_empty_at(at(rec)); }

  constexpr Field or_default() const {
    Field f = *this;
    f.need = Need::Defaulted;
    return f;
  }
  constexpr Field with_alias(std::string_view a) const {
    Field f = *this;
    f.alias = a;
    return f;
  }
  constexpr Field alias_key(std::string_view a) const { return with_alias(a); }
  constexpr Field omit_if_empty() const {
    if (!can_be_empty) throw "omit_if_empty needs an optional, a list, a map or a text";
    Field f = *this;
    f.omit_empty = true;
    return f;
  }
  // A member the object form alone carries: the array form keeps its length and text without
  // it, and reads it as absent. Such members come after all the others.
  constexpr Field object_form_only() const {
    if (need == Need::Required) throw "object_form_only needs a member that may be absent";
    Field f = *this;
    f.object_only = true;
    return f;
  }
};

// A member of record R (the record is named for the reader; every record's members share one
// type).
template <class R>
using FieldDesc = Field;

namespace detail {

// Names and rules of a record or of a variant payload read like one.
struct RecordTexts {
  std::string_view what;      // "struct X", "struct variant E::V", "tuple variant E::V"
  std::string_view counted;   // "... with N elements"
  std::string_view tree_not;  // the expectation when a tree holds another kind
  bool by_name = true;        // the object form is accepted (not for tuple variants)
  bool tree_array = true;     // a tree may hold the array form (only records)
};

// Texts with the strings they point into, built once for each record or variant payload.
class OwnedTexts {
 public:
  // A record's: "struct <name>".
  OwnedTexts(std::string_view record, std::size_t members);
  // A variant payload's: "tuple variant E::V" or "struct variant E::V".
  OwnedTexts(std::string_view variants, std::string_view variant, bool tuple, std::size_t members);
  OwnedTexts(const OwnedTexts&) = delete;
  OwnedTexts& operator=(const OwnedTexts&) = delete;
  const RecordTexts& texts() const noexcept { return texts_; }

 private:
  std::string what_, counted_;
  RecordTexts texts_;
};

// A record's members and rules without its type: what the one reader and writer of every record
// (compiled once) works from.
class RecordRules {
 public:
  RecordRules(std::span<const Field> fields, std::size_t array_members, Skip skip, bool lenient,
              Status (*check)(const void*));
  std::span<const Field> fields;
  std::size_t array_members;  // the leading members the array form holds
  Skip skip;
  bool lenient;
  Status (*check)(const void*);  // a last check after reading; null when the record has none

  // The member of that key or alias, or -1. Documents mostly list members in declaration order,
  // so the one at `hint` (after the last) is tried first, then the few after it.
  int find(std::string_view key, std::size_t hint) const {
    if (hint < fields.size() && same_key(fields[hint].key, key)) return int(hint);
    return find_past(key, hint);
  }

  // Two member names equal, compared in word loads for the short names members have: the
  // expected member is asked of every key a document holds.
  static bool same_key(std::string_view a, std::string_view b) noexcept {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n > 16) return std::memcmp(p, q, n) == 0;
    if (n >= 8)
      return (word<std::uint64_t>(p) ^ word<std::uint64_t>(q)) == 0 &&
             (word<std::uint64_t>(p + n - 8) ^ word<std::uint64_t>(q + n - 8)) == 0;
    if (n >= 4)
      return (word<std::uint32_t>(p) ^ word<std::uint32_t>(q)) == 0 &&
             (word<std::uint32_t>(p + n - 4) ^ word<std::uint32_t>(q + n - 4)) == 0;
    for (std::size_t i = 0; i < n; ++i)
      if (p[i] != q[i]) return false;
    return true;
  }

 private:
  template <class W>
  static W word(const char* p) noexcept {
    W w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  // The search past the expected member.
  int find_past(std::string_view key, std::size_t hint) const;

  static constexpr std::size_t LOOK_AHEAD = 3;
  bool unique_ = true;  // no name is both a key and an alias, or two members' keys
  std::vector<std::pair<std::string_view, std::uint32_t>> by_key_;  // keys and aliases, sorted
  // Open addressing over by_key_: slot holds a by_key_ position plus one, 0 when free.
  std::vector<std::uint32_t> slots_;
  std::size_t mask_ = 0;
};

bool read_record(Reader& r, void* out, const RecordRules& rules, const RecordTexts& tx);
bool read_record(TreeReader& t, Value&& v, void* out, const RecordRules& rules,
                 const RecordTexts& tx);
void write_record_object(Out& o, const void* v, const RecordRules& rules);
void write_record_array(Out& o, const void* v, const RecordRules& rules);

}  // namespace detail

}  // namespace skirmosim::json

/*
 * Reads and writes whole records through a table of fields, calling each field's own read and
 * write functions on an untyped pointer to the record. RecordRules builds a name index in its
 * constructor, and the readers map each key to a field position through it. read_record picks the
 * object or the array form, from text or from a tree. Each form first makes sure that no member it
 * needs is missing, and then runs the record's own check, if there is one, on the filled record.
 */
#include "json/record_rules.hpp"

#include <algorithm>
#include <cstring>

#include "json/codec.hpp"

namespace skirmosim::json::detail {

namespace {

// A quick hash of a member name for the field tables: its length and its first and last
// eight bytes (names that share them only probe further).
inline std::size_t key_hash(std::string_view k) noexcept {
  std::uint64_t a = 0, b = 0;
  if (k.size() >= 8) {
    std::memcpy(&a, k.data(), 8);
    std::memcpy(&b, k.data() + k.size() - 8, 8);
  } else if (!k.empty()) {
    std::memcpy(&a, k.data(), k.size());
  }
  std::uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull) ^ k.size()) * 0xBF58476D1CE4E5B9ull;
  h ^= h >> 31;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 29;
  return std::size_t(h);
}

}  // namespace

OwnedTexts::OwnedTexts(std::string_view record, std::size_t members)
    : what_("struct " + std::string(record)),
      counted_(with_elements(what_, members)),
      texts_{what_, counted_, what_, true, true} {}

// With tuple set the object form is turned off. Without it an object is accepted, and an array as
// well when reading text, but not from a tree.
OwnedTexts::OwnedTexts(std::string_view variants, std::string_view variant, bool tuple,
                       std::size_t members)
    : what_(std::string(tuple ? "tuple variant " : "struct variant ") + std::string(variants) +
            "::" + std::string(variant)),
      counted_(with_elements(what_, members)),
      texts_{what_, counted_, tuple ? "tuple variant" : "struct variant", !tuple, false} {}

RecordRules::RecordRules(std::span<const Field> f, std::size_t am, Skip sk, bool len,
                         Status (*chk)(const void*))
    : fields(f), array_members(am), skip(sk), lenient(len), check(chk) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    by_key_.emplace_back(fields[i].key, std::uint32_t(i));
    if (!fields[i].alias.empty()) by_key_.emplace_back(fields[i].alias, std::uint32_t(i));
  }
  // Pairs sort by name and then by field position, so of equal names the one of the earliest field
  // comes first.
  std::sort(by_key_.begin(), by_key_.end());
  std::size_t cap = 8;
  while (cap < 2 * by_key_.size()) cap *= 2;
  // The capacity is a power of two and at least twice the number of names, so 5 names get 16
  // slots. That lets mask_ stand in for a modulo and leaves empty slots for a probe to stop at. A
  // slot holds the entry's index plus one, with 0 for empty.
  slots_.assign(cap, 0);
  mask_ = cap - 1;
  // A name met once in the keys and aliases is the same member however it is found.
  unique_ = std::adjacent_find(by_key_.begin(), by_key_.end(), [](const auto& a, const auto& b) {
              return a.first == b.first;
            }) == by_key_.end();
  // Inserted in sorted order, so of two equal names the first sorted one is found.
  for (std::size_t e = 0; e < by_key_.size(); ++e) {
    std::size_t s = key_hash(by_key_[e].first) & mask_;
    while (slots_[s] != 0) s = (s + 1) & mask_;
    slots_[s] = std::uint32_t(e + 1);
  }
}

// Tries a few fields after hint before the table, which suits input written in field order. With a
// repeated name that scan is left out, since it could settle on a different field than the table
// does. Returns -1 for an unknown name.
int RecordRules::find_past(std::string_view key, std::size_t hint) const {
  // A member left out (empty, say) puts the next one a place or two further on.
  if (unique_)
    for (std::size_t i = hint + 1, end = std::min(fields.size(), hint + 1 + LOOK_AHEAD); i < end;
         ++i)
      if (same_key(fields[i].key, key)) return int(i);
  for (std::size_t s = key_hash(key) & mask_;; s = (s + 1) & mask_) {
    const std::uint32_t e = slots_[s];
    if (e == 0) return -1;
    if (same_key(by_key_[e - 1].first, key)) return int(by_key_[e - 1].second);
  }
}

namespace {

// The members met so far; on the stack for all but the largest records.
class Seen {
 public:
  explicit Seen(std::size_t n) {
    // The four words of small_ cover 256 members; 300 would take (300 + 63) / 64 = 5 words in
    // big_.
    if (n > SMALL * 64) big_.assign((n + 63) / 64, 0);
  }
  bool test(std::size_t i) const { return (words()[i / 64] >> (i % 64)) & 1u; }
  void set(std::size_t i) { words()[i / 64] |= std::uint64_t(1) << (i % 64); }

 private:
  static constexpr std::size_t SMALL = 4;
  std::uint64_t* words() { return big_.empty() ? small_ : big_.data(); }
  const std::uint64_t* words() const { return big_.empty() ? small_ : big_.data(); }
  std::uint64_t small_[SMALL] = {};
  std::vector<std::uint64_t> big_;
};

// Says whether an array may stop before member i. A member left out this way is not read, so it
// keeps the value it already has in out.
bool may_end_array(const RecordRules& rules, std::size_t i) {
  const Need need = rules.fields[i].need;
  return need == Need::Defaulted || (rules.lenient && need == Need::Optional);
}

Status checked(const RecordRules& rules, const void* out) {
  if (rules.check) return rules.check(out);
  return {};
}

bool read_object(Reader& r, void* out, const RecordRules& rules) {
  const auto F = rules.fields;
  if (!r.enter()) return false;
  r.bump();
  Seen seen(F.size());
  bool first = true, more = true;
  std::string_view key;
  std::size_t hint = 0;
  for (;;) {
    if (!r.next_key(first, more, key)) break;
    if (!more) break;
    // The key is resolved before the value is read, since its view may not outlive the next
    // string. hint is the field after the last one found, which is the match when the input
    // follows field order.
    int i = rules.find(key, hint);
    if (i < 0) {
      if (!r.colon() || !r.skip(rules.skip)) break;
      continue;
    }
    if (seen.test(std::size_t(i))) {
      // Left unplaced, so the closing steps below decide its point: in {"a":1,"a":2} that is
      // column 10, just past the second key.
      r.fail_unplaced(duplicate_field(F[std::size_t(i)].key));
      break;
    }
    seen.set(std::size_t(i));
    hint = std::size_t(i) + 1;
    if (!r.colon() || !F[std::size_t(i)].read_text(r, out)) break;
  }
  if (r.failed()) {
    r.close_object_after_error();
    r.place();
    return false;
  }
  r.close();
  r.leave();
  // Runs after the brace is consumed, so a missing member is reported just past it.
  for (std::size_t i = 0; i < F.size(); ++i) {
    if (!seen.test(i) && F[i].need == Need::Required) {
      r.fail_unplaced(missing_field(F[i].key));
      r.place();
      return false;
    }
  }
  if (Status s = checked(rules, out); !s) {
    r.fail_unplaced(s.error());
    r.place();
    return false;
  }
  return true;
}

bool read_array(Reader& r, void* out, const RecordRules& rules, const RecordTexts& tx) {
  const auto F = rules.fields;
  const std::size_t N = rules.array_members;
  if (!r.enter()) return false;
  r.bump();
  bool first = true, more = true;
  std::size_t i = 0;
  for (; i < N; ++i) {
    if (!r.next_element(first, more)) break;
    if (!more) break;
    if (!F[i].read_text(r, out)) break;
  }
  if (!r.failed()) {
    if (i < N) {  // the array ended before member i
      // With N at 3 and two elements read, i is 2 here: a member that may be left out lets the
      // array close, otherwise the error gives length 2. next_element left the bracket unread, so
      // it still has to be consumed.
      for (; i < N; ++i) {
        if (!may_end_array(rules, i)) {
          r.fail_unplaced(invalid_length(i, tx.counted));
          break;
        }
      }
      if (!r.failed()) r.close();
    } else {
      end_array(r);
    }
  }
  if (r.failed()) {
    r.close_array_after_error();
    r.place();
    return false;
  }
  r.leave();
  if (Status s = checked(rules, out); !s) {
    r.fail_unplaced(s.error());
    r.place();
    return false;
  }
  return true;
}

bool read_members(TreeReader& t, std::span<Member> members, void* out, const RecordRules& rules) {
  const auto F = rules.fields;
  Seen seen(F.size());
  std::size_t hint = 0;
  for (Member& m : members) {
    int i = rules.find(m.key, hint);
    if (i < 0) continue;
    // Only an alias can meet a member twice: a tree holds each key once.
    if (seen.test(std::size_t(i))) return t.fail(duplicate_field(F[std::size_t(i)].key));
    seen.set(std::size_t(i));
    hint = std::size_t(i) + 1;
    if (!F[std::size_t(i)].read_tree(t, std::move(m.value), out)) return false;
  }
  for (std::size_t i = 0; i < F.size(); ++i)
    if (!seen.test(i) && F[i].need == Need::Required) return t.fail(missing_field(F[i].key));
  if (Status s = checked(rules, out); !s) return t.fail(s.error());
  return true;
}

bool read_items(TreeReader& t, std::span<Value> items, void* out, const RecordRules& rules,
                const RecordTexts& tx) {
  const auto F = rules.fields;
  const std::size_t N = rules.array_members;
  for (std::size_t i = 0; i < N; ++i) {
    if (i < items.size()) {
      if (!F[i].read_tree(t, std::move(items[i]), out)) return false;
    } else if (!may_end_array(rules, i)) {
      return t.fail(invalid_length(i, tx.counted));
    }
  }
  // Checked after the N members have been read, so a fault in one of them is reported before the
  // excess length.
  if (items.size() > N) return t.fail(invalid_length(items.size(), "fewer elements in array"));
  if (Status s = checked(rules, out); !s) return t.fail(s.error());
  return true;
}

}  // namespace

bool read_record(Reader& r, void* out, const RecordRules& rules, const RecordTexts& tx) {
  int c = r.peek();
  if (c == '{' && tx.by_name) return read_object(r, out, rules);
  if (c == '[') return read_array(r, out, rules, tx);
  return unexpected(r, tx.what);
}

bool read_record(TreeReader& t, Value&& v, void* out, const RecordRules& rules,
                 const RecordTexts& tx) {
  if (v.is_object() && tx.by_name) return read_members(t, v.members_mut(), out, rules);
  if (v.is_array() && (tx.tree_array || !tx.by_name))
    return read_items(t, v.items(), out, rules, tx);
  return t.fail(invalid_type(describe(v), tx.tree_not));
}

void write_record_object(Out& o, const void* v, const RecordRules& rules) {
  o.ch('{');
  bool first = true;
  for (const Field& f : rules.fields) {
    if (f.omit_empty && f.is_empty(v)) continue;
    // The comma depends on what has been written, not on position, so leaving out the first field
    // gives no stray comma.
    if (!first) o.ch(',');
    first = false;
    o.str(f.key);
    o.ch(':');
    f.write(o, v);
  }
  o.ch('}');
}

void write_record_array(Out& o, const void* v, const RecordRules& rules) {
  o.ch('[');
  // omit_empty is not consulted here, because in an array a member is known by its position.
  for (std::size_t i = 0; i < rules.array_members; ++i) {
    if (i) o.ch(',');
    rules.fields[i].write(o, v);
  }
  o.ch(']');
}

}  // namespace skirmosim::json::detail

#pragma once
// The words of a refusal: the member named by its path in the snapshot document, then why.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace skirmosim::state::validity {

inline std::string str(std::int64_t v) { return std::to_string(v); }

// A member's path ("spells[3].motion.Flight.pos"), spelt out only when a check refuses it: a
// check that passes pays for a few words on the stack. A name extends one that outlives it (a
// local or a parameter), never a temporary.
class Name {
 public:
  // A member of the document's top ("mana_unit"), or an element of one ("commands", 2).
  constexpr Name(const char* root) : text_(root) {}
  constexpr Name(std::string_view root, std::size_t k) : text_(root), index_(k), indexed_(true) {}

  // Its member ("m.field") and that member's element ("m.field[k]").
  constexpr Name dot(std::string_view field) const& { return Name(this, field); }
  constexpr Name at(std::string_view field, std::size_t k) const& { return Name(this, field, k); }
  // Its element ("m[k]").
  constexpr Name operator[](std::size_t k) const& { return Name(this, {}, k); }
  Name dot(std::string_view) const&& = delete;
  Name at(std::string_view, std::size_t) const&& = delete;
  Name operator[](std::size_t) const&& = delete;

  std::string text() const {
    std::string out;
    append_to(out);
    return out;
  }

 private:
  constexpr Name(const Name* parent, std::string_view field) : parent_(parent), text_(field) {}
  constexpr Name(const Name* parent, std::string_view field, std::size_t k)
      : parent_(parent), text_(field), index_(k), indexed_(true) {}

  void append_to(std::string& out) const {
    if (parent_) parent_->append_to(out);
    if (!text_.empty()) {
      if (parent_) out += '.';
      out.append(text_);
    }
    if (indexed_) out.append("[").append(std::to_string(index_)).append("]");
  }

  const Name* parent_ = nullptr;
  std::string_view text_;
  std::size_t index_ = 0;
  bool indexed_ = false;
};

constexpr Name at(std::string_view member, std::size_t k) { return Name(member, k); }

inline Status refuse(const Name& member, const std::string& why) {
  return err("snapshot: " + member.text() + " " + why);
}

// A refusal in another check's words.
inline Status refuse_as(const Name& member, const std::string& text) {
  return err("snapshot: " + member.text() + ": " + text);
}

}  // namespace skirmosim::state::validity

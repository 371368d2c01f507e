#pragma once
// The internal fault: a broken invariant, an overflow, a division by zero or an index out of
// range. It ends the current call; the binding layer turns it into the module's internal-fault
// exception and writes the text with its source location to standard error.

#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace skirmosim {

class Fault : public std::exception {
 public:
  Fault(std::string text, std::source_location where) : text_(std::move(text)), where_(where) {}
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& text() const noexcept { return text_; }
  const std::source_location& where() const noexcept { return where_; }

 private:
  std::string text_;
  std::source_location where_;
};

[[noreturn]] inline void fault(std::string_view text,
                               std::source_location where = std::source_location::current()) {
  throw Fault(std::string(text), where);
}

// Checks an invariant; the text is built only when it fails.
inline void require(bool ok, std::string_view text,
                    std::source_location where = std::source_location::current()) {
  if (!ok) [[unlikely]]
    fault(text, where);
}

}  // namespace skirmosim

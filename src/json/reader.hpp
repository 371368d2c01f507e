#pragma once
// The pull reader over JSON text. It tracks the read position and the nesting allowance, and
// keeps the first error it meets with the point in the text where it was found; line and column
// are worked out only when the error is rendered.
//
// Every operation that can fail returns false and leaves the error in the reader; later errors
// never replace the first one, so a caller may run its closing steps and still report the fault
// that stopped it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "json/value.hpp"

namespace skirmosim::json {

inline constexpr std::size_t NO_POS = static_cast<std::size_t>(-1);

// An error message and the byte count up to its point, or NO_POS when it has no point.
struct ReadError {
  std::string msg;
  std::size_t at = NO_POS;
};

// "msg at line L column C" when the error has a point in `text`, else the message alone.
// L counts line feeds before the point plus one; C counts the bytes between the last line feed
// before the point (or the start) and the point.
std::string render(const ReadError& e, std::string_view text);

// How an unknown member's value is read over: Counted takes nesting levels from the reader's
// allowance as any value does; Uncounted does not, however deep the value.
enum class Skip : std::uint8_t { Counted, Uncounted };

// A JSON number as read: exact integers when they fit 64 bits, else a float.
struct Number {
  enum class Kind : std::uint8_t { PosInt, NegInt, Float };
  Kind kind = Kind::PosInt;
  union {
    std::uint64_t u;
    std::int64_t i;
    double f;
  };
  Number() : u(0) {}
  Value to_value() const;
};

class Reader {
 public:
  static constexpr int ALLOWANCE = 128;  // nesting levels per document; the 128th open fails

  explicit Reader(std::string_view text) noexcept : text_(text) {}
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  std::string_view text() const noexcept { return text_; }
  std::size_t pos() const noexcept { return pos_; }  // bytes consumed so far

  // Skips blanks (space, tab, line feed, carriage return); the next byte, or -1 at the end.
  int peek() noexcept {
    if (pos_ < text_.size()) {
      unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c > ' ') return c;
    }
    return peek_blanks();
  }
  void bump() noexcept { ++pos_; }  // consumes the byte peek() gave

  // ---- errors: each returns false; only the first error is kept ----
  bool fail_peek(std::string msg);      // points at the byte looked at (the last byte at the end)
  bool fail_here(std::string msg);      // points just past the last consumed byte
  bool fail_unplaced(std::string msg);  // no point yet; place() gives it one
  bool fail(ReadError e);               // an error made elsewhere, kept as it is
  void place() noexcept;                // gives an unplaced error the current position
  bool failed() const noexcept { return failed_; }
  const ReadError& error() const noexcept { return err_; }
  skirmosim::Error rendered_error() const { return err(render(err_, text_)); }

  // ---- nesting ----
  // Takes one level for an array or object about to be opened; when the level taken is the last
  // one, fails with "recursion limit exceeded" at the bracket, which stays unread.
  bool enter();
  void leave() noexcept { ++allowance_; }
  int allowance() const noexcept { return allowance_; }
  void set_allowance(int n) noexcept { allowance_ = n; }

  // ---- tokens: each starts at the byte peek() gave ----
  // A string; the view is into the text or into scratch space valid until the next string().
  bool string(std::string_view& out);
  bool number(Number& out);
  // The literal `word` (null, true, false) whose first byte was peeked: "expected ident" at a
  // differing byte, "EOF while parsing a value" when the text ends inside it.
  bool literal(std::string_view word);

  // ---- containers (the bracket is peeked and entered by the caller) ----
  // Steps to the next array element: false with an error, or `more` set; at the end the `]` is
  // left unread. `first` is cleared once an element has been reached.
  bool next_element(bool& first, bool& more);
  // Steps to the next object key and reads it (the view is as for string()); the caller then
  // reads the colon with colon(), so that a fault found in the key points just past it.
  bool next_key(bool& first, bool& more, std::string_view& key);
  bool colon();
  // Consumes the closing bracket that next_element / next_key stopped before.
  void close() noexcept { ++pos_; }
  // After a failure inside a container, the closing steps still run so that an unplaced error
  // points at the container's end: blanks are skipped and a `}` consumed; for an array a `]`,
  // or a `,` and the blanks after it.
  void close_object_after_error() noexcept {
    if (peek() == '}') ++pos_;
  }
  void close_array_after_error() noexcept {
    int c = peek();
    if (c == ']') {
      ++pos_;
    } else if (c == ',') {
      ++pos_;
      peek();
    }
  }

  // ---- values ----
  // Reads over one value, checking its syntax.
  bool skip(Skip mode);
  // Reads one value as a tree.
  bool value(Value& out);
  // Only blanks may follow the top-level value: else "trailing characters".
  bool finish();

 private:
  int peek_blanks() noexcept;
  bool string_slow(std::string_view& out);
  bool skip_uncounted();
  bool array_value(Value& out);
  bool object_value(Value& out);

  std::string_view text_;
  std::size_t pos_ = 0;
  int allowance_ = ALLOWANCE;
  bool failed_ = false;
  ReadError err_;
  std::string scratch_;
  std::vector<Value> items_;          // elements of the arrays being built, innermost last
  std::vector<Member> members_;       // members of the objects being built
  std::vector<std::uint32_t> order_;  // room to sort the members of one object
};

// Parses a whole document into a tree. The error text carries " at line L column C".
Result<Value> parse(std::string_view text);

}  // namespace skirmosim::json

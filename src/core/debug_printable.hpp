#pragma once
// Which code points outside ASCII the debug text prints as themselves; the table behind it is
// generated from the Unicode character database (tools/debug_printable_gen.py).

namespace skirmosim::debug {

// True when c (U+0080 and above) is assigned and is no control, format, surrogate or private-use
// code point, nor whitespace, default-ignorable or grapheme-extending.
bool printable(char32_t c);

}  // namespace skirmosim::debug

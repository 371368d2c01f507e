#pragma once
// The JSON layer: tree values, the pull reader over text, the compact writer and the typed
// codecs. Include this header; the parts live in:
//
//   value.hpp   json::Value (null, bool, PosInt u64, NegInt i64, Float, String, Array, Object
//               ordered by key in byte order, a later duplicate wins), lookups by key, index and
//               JSON Pointer, editing (insert / remove / push_back / insert_at / remove_at /
//               clone).
//   reader.hpp  json::parse(text) -> Result<Value>, errors end " at line L column C";
//               json::Reader, the pull reader typed codecs and hand-written readers step with
//               (peek, string, number, literal, next_element, next_key, colon, skip, value,
//               enter / leave for the 128-level nesting allowance, fail_* for errors).
//   writer.hpp  json::write(value) -> compact text; json::Out; json::format_float.
//   codec.hpp   json::read<T>(text), json::from_tree<T>(tree), json::write(x),
//               json::write_array(record), json::to_tree(x), json::read_value(reader, x);
//               Record / Enum / Variants declarations and Codec<T> for the standard types.
//   texts.hpp   the message templates ("invalid type: {}, expected {}", ...) and describe().

#include "json/codec.hpp"
#include "json/reader.hpp"
#include "json/texts.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

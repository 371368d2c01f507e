#pragma once
// The JSON layer: tree values, the text reader, the compact writer and the typed codecs.
//
//   json::parse(text)            -> Result<json::Value>   (errors end " at line L column C")
//   json::write(value)           -> compact text, members in key order
//   value.get("k"), value.pointer("/a/0"), value.insert("k", v), value.remove("k"), ...
//   json::read<T>(text), json::from_tree<T>(tree), json::write(record)   (typed, see codec.hpp)

#include "json/codec.hpp"
#include "json/reader.hpp"
#include "json/texts.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

#pragma once
// The JSON layer: tree values, the text reader, the compact writer and the typed codecs.
//
//   json::parse(text)            -> Result<json::Value>   (errors end " at line L column C")
//   json::write(value)           -> compact text, members in key order
//   value.get("k"), value.pointer("/a/0"), value.insert("k", v), value.remove("k"), ...

#include "json/reader.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

#pragma once
// The bodies of the codecs compiled once: the one source that defines a type's codec includes
// this and names the type with SKIRMOSIM_JSON_DEFINE_RECORD or SKIRMOSIM_JSON_DEFINE_VARIANTS,
// in namespace skirmosim::json.

#include <utility>

#include "json/codec.hpp"

namespace skirmosim::json {

template <class R>
bool OnceRecord<R>::read(Reader& r, R& out, const detail::RecordTexts& tx) {
  return detail::RecordCodec<R>::read(r, out, tx);
}
template <class R>
bool OnceRecord<R>::read(TreeReader& t, Value&& v, R& out, const detail::RecordTexts& tx) {
  return detail::RecordCodec<R>::read(t, std::move(v), out, tx);
}
template <class R>
void OnceRecord<R>::write_object(Out& o, const R& v) {
  detail::RecordCodec<R>::write_object(o, v);
}
template <class R>
void OnceRecord<R>::write_array(Out& o, const R& v) {
  detail::RecordCodec<R>::write_array(o, v);
}
template <class R>
const detail::RecordTexts& OnceRecord<R>::texts() {
  return detail::RecordCodec<R>::texts();
}

template <class E>
bool OnceVariants<E>::read(Reader& r, E& out) {
  return detail::VariantCodec<E>::read(r, out);
}
template <class E>
bool OnceVariants<E>::read(TreeReader& t, Value&& v, E& out) {
  return detail::VariantCodec<E>::read(t, std::move(v), out);
}
template <class E>
void OnceVariants<E>::write(Out& o, const E& v) {
  detail::VariantCodec<E>::write(o, v);
}

}  // namespace skirmosim::json

#define SKIRMOSIM_JSON_DEFINE_RECORD(...) template struct OnceRecord<__VA_ARGS__>;
#define SKIRMOSIM_JSON_DEFINE_VARIANTS(...) template struct OnceVariants<__VA_ARGS__>;

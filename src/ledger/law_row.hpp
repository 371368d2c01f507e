#pragma once
// What one row of the law table declares: the law's enumeration, its `Law<L>` (ledger key,
// ledger texts, shipped variant) and its `LawNames<L>` (Calib member, written names, what an
// absent member reads). The row format is described with the table.

#include <cstdint>
#include <string_view>

#include "ledger/law_names_table.hpp"
#include "ledger/law_table.hpp"

// SKIRMOSIM_FOR_EACH(M, (a...), (b...)) is M(a...) M(b...), for lists of up to 41 elements (a
// longer one does not build).
#define SKIRMOSIM_PARENS ()
#define SKIRMOSIM_EXPAND(...) SKIRMOSIM_EXPAND2(SKIRMOSIM_EXPAND2(SKIRMOSIM_EXPAND2(__VA_ARGS__)))
#define SKIRMOSIM_EXPAND2(...) SKIRMOSIM_EXPAND1(SKIRMOSIM_EXPAND1(SKIRMOSIM_EXPAND1(__VA_ARGS__)))
#define SKIRMOSIM_EXPAND1(...) SKIRMOSIM_EXPAND0(SKIRMOSIM_EXPAND0(SKIRMOSIM_EXPAND0(__VA_ARGS__)))
#define SKIRMOSIM_EXPAND0(...) __VA_ARGS__
#define SKIRMOSIM_FOR_EACH(M, ...) \
  __VA_OPT__(SKIRMOSIM_EXPAND(SKIRMOSIM_FOR_EACH_STEP(M, __VA_ARGS__)))
#define SKIRMOSIM_FOR_EACH_STEP(M, first, ...) \
  M first __VA_OPT__(SKIRMOSIM_FOR_EACH_AGAIN SKIRMOSIM_PARENS(M, __VA_ARGS__))
#define SKIRMOSIM_FOR_EACH_AGAIN() SKIRMOSIM_FOR_EACH_STEP

#define SKIRMOSIM_UNPAREN(...) __VA_ARGS__
#define SKIRMOSIM_FIRST(first, ...) first

// One variant: (Enumerator, "ledger_text"), or (Enumerator, "ledger_text", "WrittenName") where a
// snapshot names the variant otherwise than the enumerator is spelled.
#define SKIRMOSIM_LAW_ENUMERATOR(e, ...) e,
#define SKIRMOSIM_LAW_TEXT(e, text, ...) LawVariant{text},
#define SKIRMOSIM_LAW_WRITTEN(e, text, ...) SKIRMOSIM_FIRST(__VA_ARGS__ __VA_OPT__(, ) #e),

#define SKIRMOSIM_DECLARE_LAW(L, member_, shipped_, absent_, key_, ...)                      \
  enum class L : std::uint8_t { SKIRMOSIM_FOR_EACH(SKIRMOSIM_LAW_ENUMERATOR, __VA_ARGS__) }; \
  template <>                                                                                \
  struct Law<L> {                                                                            \
    static constexpr std::string_view name = #L;                                             \
    static constexpr LedgerKey key{SKIRMOSIM_UNPAREN key_};                                  \
    static constexpr LawVariant variants[] = {                                               \
        SKIRMOSIM_FOR_EACH(SKIRMOSIM_LAW_TEXT, __VA_ARGS__)};                                \
    static constexpr L shipped = L::shipped_;                                                \
  };                                                                                         \
  template <>                                                                                \
  struct LawNames<L> {                                                                       \
    static constexpr std::string_view member = #member_;                                     \
    static constexpr std::string_view written[] = {                                          \
        SKIRMOSIM_FOR_EACH(SKIRMOSIM_LAW_WRITTEN, __VA_ARGS__)};                             \
    static constexpr int absent = [] {                                                       \
      using enum L;                                                                          \
      return static_cast<int>(absent_);                                                      \
    }();                                                                                     \
  };

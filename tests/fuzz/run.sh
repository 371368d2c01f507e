#!/bin/sh
# Builds a fuzz target with clang's libFuzzer, address and undefined-behaviour sanitizers, and
# runs it: tests/fuzz/run.sh [seconds] [json|load] (default 120 seconds of json).
#   json  the JSON reader, tree, writer and typed codecs (tests/fuzz/json_fuzz.cpp)
#   load  a battle object's load of snapshots and of edits of a saved one (load_fuzz.cpp); the
#         engine is built once under build-fuzz/engine with the same sanitizers (warnings
#         are not errors there: clang warns where the house compiler does not); with
#         ENGINE=path/to/libskirmosim_engine.a an engine built already is linked instead, quick
#         to start but uninstrumented (the fuzzer then sees only the target's own coverage)
# New inputs go to build-fuzz/corpus (build-fuzz/load-corpus); the seeds in tests/fuzz/seeds are
# read, never written.
set -e
cd "$(dirname "$0")/../.."
secs=${1:-120}
target=${2:-json}
out=build-fuzz
# std::source_location needs clang 15 or later.
cxx=$(command -v clang++-19 || command -v clang++-16 || command -v clang++-15 || command -v clang++)
cc=$(command -v clang-19 || command -v clang-16 || command -v clang-15 || command -v clang)
flags="-std=c++20 -O1 -g -fsanitize=address,undefined -fno-sanitize-recover=all"
case "$target" in
  json)
    mkdir -p "$out/corpus"
    # shellcheck disable=SC2086
    "$cxx" $flags -fsanitize=fuzzer -Isrc -Itests/fuzz $(ls src/json/*.cpp | grep -v arena_codec) tests/fuzz/json_fuzz.cpp \
      -o "$out/json_fuzz"
    "$out/json_fuzz" -max_total_time="$secs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
      -dict=tests/fuzz/json.dict -print_final_stats=1 "$out/corpus" tests/fuzz/seeds
    ;;
  load)
    mkdir -p "$out/load-corpus"
    engine=${ENGINE:-}
    if [ -z "$engine" ]; then
      cmake -S . -B "$out/engine" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_C_COMPILER="$cc" -DSKIRMOSIM_PYTHON=OFF -DSKIRMOSIM_TESTS=OFF -DSKIRMOSIM_WERROR=OFF \
        -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
        ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER="$CMAKE_CXX_COMPILER_LAUNCHER"}
      cmake --build "$out/engine" --target skirmosim_engine -j"${JOBS:-3}"
      engine="$out/engine/libskirmosim_engine.a"
    fi
    # shellcheck disable=SC2086
    "$cxx" $flags -fsanitize=fuzzer -Isrc tests/fuzz/load_fuzz.cpp "$engine" -o "$out/load_fuzz"
    "$out/load_fuzz" -max_total_time="$secs" -max_len=8192 -timeout=30 -rss_limit_mb=4096 \
      -dict=tests/fuzz/json.dict -print_final_stats=1 "$out/load-corpus"
    ;;
  *)
    echo "usage: $0 [seconds] [json|load]" >&2
    exit 2
    ;;
esac

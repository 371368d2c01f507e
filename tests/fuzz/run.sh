#!/bin/sh
# Builds the JSON fuzz target with clang's libFuzzer, address and undefined-behaviour
# sanitizers, and runs it: tests/fuzz/run.sh [seconds] (default 120). New inputs go to
# build-fuzz/corpus; the seeds in tests/fuzz/seeds are read, never written.
set -e
cd "$(dirname "$0")/../.."
secs=${1:-120}
out=build-fuzz
# std::source_location needs clang 15 or later.
cxx=$(command -v clang++-19 || command -v clang++-16 || command -v clang++-15 || command -v clang++)
mkdir -p "$out/corpus"
"$cxx" -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -Isrc -Itests/fuzz src/json/*.cpp tests/fuzz/json_fuzz.cpp -o "$out/json_fuzz"
"$out/json_fuzz" -max_total_time="$secs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -dict=tests/fuzz/json.dict -print_final_stats=1 "$out/corpus" tests/fuzz/seeds

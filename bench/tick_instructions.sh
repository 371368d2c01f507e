#!/usr/bin/env bash
# Instructions a tick inside tick_once, counted by callgrind, for sets of the bench signature
# (by default the four busy boards). The counts repeat exactly for the same binary; wall time on
# a shared machine does not.
#   bench/tick_instructions.sh BUILD/bench_signature [SET ...]
set -euo pipefail
bin=$1
shift
sets=("$@")
[ ${#sets[@]} -gt 0 ] || sets=(melee40 melee160 walk40 roster)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
k=0
for set in "${sets[@]}"; do
  k=$((k + 1))
  ticks=$("$bin" --only "$set" | sed -n 's/.*(\([0-9]*\) ticks.*/\1/p' | head -1)
  valgrind --tool=callgrind --toggle-collect='*tick_once*' --callgrind-out-file="$out/$k" \
    "$bin" --only "$set" >/dev/null 2>&1
  ir=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out/$k")
  printf '%-12s %8d Ir a tick  (%d ticks)\n' "$set" $((ir / ticks)) "$ticks"
done

#!/bin/bash
# Builds every fuzz target (fuzz/build.sh) and runs each one for a while
# under the address and undefined-behaviour sanitizers, two at a time:
#   fuzz/run-all.sh [BUILD_DIR] [SECONDS]   (defaults /tmp/kivo-fuzz, 60)
# Fails when a target finds a crash, a leak or a broken invariant; the
# output of a failed target is printed.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-/tmp/kivo-fuzz}
seconds=${2:-60}
"$here/fuzz/build.sh" "$out"
targets="classifier backup sensors config maps prefix kiss aprsis tnc_devices kiss_loss track"
run() {
  local name=$1 seeds="$here/fuzz/$1_seeds"
  [ "$name" = classifier ] && seeds="$here/fuzz/seeds"
  mkdir -p "$out/${name}_corpus"
  # the fuzzer writes any crashing input into its corpus folder's parent
  (cd "$out" && "./${name}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
      "$out/${name}_corpus" "$seeds" > "$out/$name.log" 2>&1)
}
failed=""
set -- $targets
while [ $# -gt 0 ]; do
  run "$1" & a=$!; first=$1; shift
  if [ $# -gt 0 ]; then run "$1" & b=$!; second=$1; shift; else b=""; fi
  wait $a || failed="$failed $first"
  if [ -n "$b" ]; then wait $b || failed="$failed $second"; fi
done
for name in $failed; do echo "== ${name}_fuzz failed:"; tail -40 "$out/$name.log"; done
[ -z "$failed" ] && echo "every fuzz target ran ${seconds}s without a finding"
[ -z "$failed" ]

#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang (ASan + UBSan) and
# runs each for a fixed time, all at once, starting from its corpus in the
# repository. New inputs go to a scratch folder; an input that breaks a
# harness is kept in build/fuzz/findings/<harness>/ and the script fails.
#
#   scripts/fuzz.sh            # the short pass of the test command: 20 s each
#   scripts/fuzz.sh 1800       # a long run: 30 minutes each
#
# At most $ZEQX_FUZZ_JOBS (4) harnesses run at a time, and the build uses as
# many jobs: the machine is shared.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
jobs=${ZEQX_FUZZ_JOBS:-4}
. "$here/scripts/deps.sh"
zeqx_install_deps

build="$here/build/fuzz"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEQX_FUZZ=ON -DZEQX_BUILD_TESTS=OFF -DZEQX_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz >/dev/null

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp"
rm -rf "$build/findings" "$build/work"
for harness in "$build"/bin/*_fuzz; do
  name=$(basename "$harness")
  mkdir -p "$build/findings/$name" "$build/work/$name"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  # Each harness leaves its exit status beside its log.
  ( set +e
    "$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$build/findings/$name/" -print_final_stats=1 \
      "$build/work/$name" "$here/tests/fuzz/corpus/$name" >"$build/work/$name.log" 2>&1
    echo $? >"$build/work/$name.rc" ) &
done
wait
failed=0 passed=0
for harness in "$build"/bin/*_fuzz; do
  name=$(basename "$harness")
  if [ "$(cat "$build/work/$name.rc" 2>/dev/null)" = 0 ]; then
    status=ok passed=$((passed + 1))
  else
    status=FAILED failed=$((failed + 1))
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/work/$name.log" | tail -1)
  printf '%-28s %4ss %10s inputs  %s\n' "$name" "$seconds" "${runs:-?}" "$status"
  [ "$status" = ok ] || tail -n 30 "$build/work/$name.log"
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UBSan into build/fuzz and
# runs each one for a bounded time from its seed corpus; exits non-zero on any finding.
#   bash scripts/fuzz.sh            the fuzz targets
#   bash scripts/fuzz.sh memcheck   instead, every seed session script under valgrind's memcheck
#   FUZZ_SECONDS=60      seconds per target
#   FUZZ_TARGETS="..."   which targets (script dialog band_loader drawing recorder scene)
#   FUZZ_JOBS=1          parallel fuzzing processes per target
# The corpus grows in build/fuzz/corpus/TARGET/, seeded from fuzz/corpus/TARGET/ (every seed runs
# first, so the seeds are also regression cases). A crashing input is kept in
# build/fuzz/findings/TARGET/; replay it with build/fuzz/fuzz/fuzz_TARGET FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-script dialog band_loader drawing recorder scene}
jobs=${FUZZ_JOBS:-1}
build=$root/build/fuzz

# The seed session scripts, on a build without sanitizers, in a folder that holds the files they
# name (the fuzz harness's fixtures); any memcheck error or leak fails the run.
memcheck() {
  local build=$root/build/memcheck
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDREL_WITH_QT=OFF -DZANDREL_BENCH=OFF >/dev/null
  cmake --build "$build" --target zandrel -j "$(nproc)"
  local work=$build/sessions
  rm -rf "$work"
  mkdir -p "$work"
  "$build/zandrel" --write-demo "$work/demo"
  cp "$work/demo/band1.raw" "$work/band"
  head -c 100 "$work/band" >"$work/short"
  head -c 6149 "$work/band" >"$work/rows"
  : >"$work/empty"
  { cat "$work/band"; head -c 4096 "$work/demo/band2.raw"; } >"$work/long"
  mkdir "$work/dir"
  mkfifo "$work/fifo"
  ln -s /dev/zero "$work/device"
  ln -s /proc/self/mem "$work/unreadable"
  local failed=0 script demo status
  for script in "$root"/fuzz/corpus/script/*.txt; do
    demo=()
    grep -q '^#demo' "$script" && demo=(--demo)
    status=0
    (cd "$work" && valgrind -q --tool=memcheck --error-exitcode=99 --leak-check=full \
       --errors-for-leak-kinds=definite,indirect "$build/zandrel" "${demo[@]}" --script "$script" \
       >"$work/out.txt" 2>"$work/err.txt") || status=$?
    echo "$(basename "$script"): exit status $status"
    if [ "$status" -gt 2 ]; then
      failed=1
      cat "$work/err.txt" >&2
    fi
  done
  return $failed
}
if [ "${1:-}" = memcheck ]; then
  memcheck
  exit
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DZANDREL_SANITIZE=ON -DZANDREL_WITH_QT=OFF -DZANDREL_BENCH=OFF -DZANDREL_FUZZ=ON >/dev/null
cmake --build "$build" --target zandrel_fuzzers -j "$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
parallel=()
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")

status=0
for target in $targets; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  work=$build/run/$target  # the harnesses' sandboxes and libFuzzer's job logs
  mkdir -p "$corpus" "$findings" "$work"
  log=$build/fuzz_$target.log
  echo "== fuzz_$target: ${seconds}s"
  if (cd "$work" && TMPDIR=$work "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 \
        -rss_limit_mb=4096 "${parallel[@]}" -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "$root/fuzz/corpus/$target") >"$log" 2>&1; then
    grep -h -E '^#[0-9]+.*(DONE|pulse)' "$log" "$work"/fuzz-*.log 2>/dev/null | tail -n 1 || true
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$log" || true
  else
    status=1
    echo "fuzz_$target found a problem; the input is in $findings/:" >&2
    cat "$log" "$work"/fuzz-*.log 2>/dev/null |
      grep -E -A 30 'expectation failed|ERROR: |runtime error|deadly signal|timeout' | head -n 60 >&2 || true
  fi
done
exit $status

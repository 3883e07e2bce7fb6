#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UBSan into build/fuzz and
# runs each one for a bounded time from its seed corpus; exits non-zero on any finding.
#   FUZZ_SECONDS=60      seconds per target
#   FUZZ_TARGETS="..."   which targets (script dialog band_loader drawing)
#   FUZZ_JOBS=1          parallel fuzzing processes per target
# Crashing inputs are kept in build/fuzz/findings/TARGET/; the corpus grows in
# build/fuzz/corpus/TARGET/, seeded from fuzz/corpus/TARGET/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-script dialog band_loader drawing}
jobs=${FUZZ_JOBS:-1}
build=build/fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DZANDREL_SANITIZE=ON -DZANDREL_WITH_QT=OFF -DZANDREL_BENCH=OFF -DZANDREL_FUZZ=ON >/dev/null
cmake --build "$build" --target zandrel_fuzzers -j "$(nproc)"

# The harnesses' sandbox folders go here, so that an interrupted run leaves nothing elsewhere.
export TMPDIR="$PWD/$build/tmp"
mkdir -p "$TMPDIR"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

parallel=()
[ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")

status=0
for target in $targets; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  log="$build/fuzz_$target.log"
  echo "== fuzz_$target: ${seconds}s"
  if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
       "${parallel[@]}" -print_final_stats=1 -artifact_prefix="$findings/" \
       "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|cov: ' "$log" | tail -n 3 || true
  else
    status=1
    echo "fuzz_$target found a problem; the input is in $findings/:" >&2
    grep -E -A 30 'ERROR|expectation failed|runtime error|deadly signal|timeout' "$log" | head -n 60 >&2 || tail -n 40 "$log" >&2
  fi
done
exit $status

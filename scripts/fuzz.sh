#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UBSan into build/fuzz and
# runs each one for a bounded time from its seed corpus; exits non-zero on any finding.
#   bash scripts/fuzz.sh            the fuzz targets
#   bash scripts/fuzz.sh memcheck   instead, every seed session script under valgrind's memcheck
#   FUZZ_SECONDS=60      seconds per target
#   FUZZ_TARGETS="..."   which targets (script dialog band_loader drawing recorder scene)
#   FUZZ_JOBS=1          parallel fuzzing processes per target
#   FUZZ_RSS_MB=...      libFuzzer's memory limit for every target (by default the scene import's
#                        documented bound for fuzz_scene, 4096 MB for the others)
# First every seed of fuzz/corpus/TARGET/ (earlier findings among them) runs once, as a regression
# test of its own; then each target fuzzes for its time. The corpus grows in
# build/fuzz/corpus/TARGET/. A crashing input is kept in build/fuzz/findings/TARGET/ and copied to
# fuzz/corpus/TARGET/finding-NAME, to be committed as a seed (the log also prints it in base64,
# for a run whose folder is gone); replay it with build/fuzz/fuzz/fuzz_TARGET FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=${FUZZ_SECONDS:-60}
# The scene import keeps a load under 1 GiB for any input: a load past it is a finding (the
# harness keeps the sanitizers' own memory small).
scene_rss_mb=1024
other_rss_mb=4096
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

rss_limit() {
  if [ -n "${FUZZ_RSS_MB:-}" ]; then echo "$FUZZ_RSS_MB"
  elif [ "$1" = scene ]; then echo "$scene_rss_mb"
  else echo "$other_rss_mb"
  fi
}

# What went wrong, from a target's logs, on standard error.
show_problem() {
  cat "$@" 2>/dev/null | grep -E -A 30 'expectation failed|ERROR: |runtime error|deadly signal|timeout' |
    sed -n '1,60p' >&2 || true
}

# Every new input in FINDINGS becomes a seed of TARGET (kept under its libFuzzer name) and is
# printed in base64, so that a finding of a run whose folder is gone can still be committed.
keep_findings() {
  local target=$1 findings=$2 finding name
  for finding in "$findings"/*; do
    [ -f "$finding" ] || continue
    name=finding-$(basename "$finding")
    cp "$finding" "$root/fuzz/corpus/$target/$name"
    echo "fuzz_$target: the finding is kept as fuzz/corpus/$target/$name; in base64:" >&2
    if [ "$(stat -c %s "$finding")" -le 65536 ]; then base64 -w 100 "$finding" >&2; else echo "(larger than 64 KiB)" >&2; fi
  done
}

status=0

# The regression pass: each seed once, every target, before any fuzzing.
for target in $targets; do
  work=$build/run/$target
  mkdir -p "$work"
  log=$build/regress_$target.log
  echo "== fuzz_$target: the $(find "$root/fuzz/corpus/$target" -maxdepth 1 -type f | wc -l) seeds"
  if ! (cd "$work" && TMPDIR=$work "$build/fuzz/fuzz_$target" -runs=0 -timeout=30 -rss_limit_mb="$(rss_limit "$target")" \
          "$root/fuzz/corpus/$target") >"$log" 2>&1; then
    status=1
    echo "fuzz_$target fails on a seed of fuzz/corpus/$target/:" >&2
    show_problem "$log"
  fi
done
[ "$status" -eq 0 ] || exit "$status"

for target in $targets; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  work=$build/run/$target  # the harnesses' sandboxes and libFuzzer's job logs
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings" "$work"
  log=$build/fuzz_$target.log
  echo "== fuzz_$target: ${seconds}s"
  if (cd "$work" && TMPDIR=$work "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 \
        -rss_limit_mb="$(rss_limit "$target")" "${parallel[@]}" -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "$root/fuzz/corpus/$target") >"$log" 2>&1; then
    grep -h -E '^#[0-9]+.*(DONE|pulse)' "$log" "$work"/fuzz-*.log 2>/dev/null | tail -n 1 || true
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$log" || true
  else
    status=1
    echo "fuzz_$target found a problem; the input is in $findings/:" >&2
    show_problem "$log" "$work"/fuzz-*.log
    keep_findings "$target" "$findings"
  fi
done
exit $status

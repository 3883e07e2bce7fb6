#!/usr/bin/env bash
# What the window adds to a display command: a replay of many display commands in the window
# (--replay --exit) against an empty replay, and the same scripts headless (--script), at each
# client size. The cost per command is (many - empty) / count, the median of several runs; the
# window's cost over the headless handler is the difference. Under Xvfb when there is no display
# (a screen of 1920 x 1200: a larger client area reaches past it, as it does on a real screen).
#   bash bench/window_bench.sh [ZANDREL] [COUNT] [RUNS] [SIZES]
# SIZES is a list of WxH client sizes, "1004x804 2052x2052 8192x8192" by default.
set -euo pipefail

zandrel=${1:-build/release/zandrel}
count=${2:-280}
runs=${3:-7}
sizes=${4:-1004x804 2052x2052 8192x8192}
zandrel=$(realpath "$zandrel")

work=$(mktemp -d)
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  number=$(( 200 + RANDOM % 100 ))
  Xvfb ":$number" -screen 0 1920x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$number"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done
fi
export QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME" && chmod 700 "$XDG_RUNTIME_DIR"
cd "$work"

# Median wall time in microseconds of running the program on a script.
median_us() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$zandrel" --demo "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p"
}

printf '%-11s %-11s %12s %12s %12s   (%d commands, median of %d runs)\n' "client" "commands" "headless ms" \
  "window ms" "window adds" "$count" "$runs"
histograms=(32780 32787 32782 32783 32784 32785 32786)
for size in $sizes; do
  width=${size%x*}
  height=${size#*x}
  # Each script first takes the client size; the empty one only that.
  echo "size $width $height" > empty.txt
  # The seven grey pictures in turn, and the seven band histograms in turn.
  { cat empty.txt; for i in $(seq 0 $((count - 1))); do echo "command $((32773 + i % 7))"; done; } > pictures.txt
  { cat empty.txt; for i in $(seq 0 $((count - 1))); do echo "command ${histograms[i % 7]}"; done; } > histograms.txt
  script_empty=$(median_us --script empty.txt)
  window_empty=$(median_us --replay empty.txt --exit)
  for kind in pictures histograms; do
    script=$(median_us --script "$kind.txt")
    window=$(median_us --replay "$kind.txt" --exit)
    awk -v size="$size" -v kind="$kind" -v n="$count" -v s="$script" -v se="$script_empty" -v w="$window" \
        -v we="$window_empty" 'BEGIN {
      headless = (s - se) / n / 1000; shown = (w - we) / n / 1000
      printf "%-11s %-11s %12.3f %12.3f %12.3f\n", size, kind, headless, shown, shown - headless }'
  done
done

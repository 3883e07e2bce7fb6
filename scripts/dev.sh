#!/usr/bin/env bash
# Set-up, build, and then either start the program or run the whole test suite.
#   bash scripts/dev.sh run [ZANDREL OPTIONS]   installs what is missing, builds the program alone,
#                                               starts zandrel --demo
#   bash scripts/dev.sh test                    installs what is missing, builds everything, runs
#                                               every test, then again under AddressSanitizer + UBSan
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
shift || true

packages=(build-essential cmake ninja-build pkg-config git
          libgtest-dev libgmock-dev googletest libbenchmark-dev
          qt6-base-dev libgl-dev libfreetype-dev fonts-dejavu-core libpng-dev libhwy-dev
          libopencv-dev xvfb xauth clang libclang-rt-dev
          librsvg2-bin desktop-file-utils appstream shared-mime-info libglib2.0-bin groff-base man-db dpkg-dev file
          libgdal-dev gdal-bin parallel libmuparser-dev
          libxcb1-dev libxcb-xkb-dev xdotool x11-utils strace poppler-utils openbox python3-numpy
          slurm-wlm munge)

install_missing() {
  local missing=()
  for package in "${packages[@]}"; do
    case "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)" in
      *"install ok installed"*) ;;
      *) missing+=("$package") ;;
    esac
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}

build() {  # build DIR TARGET [cmake options...]; TARGET "all" builds the tests and benchmarks too
  local dir=$1 target=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)" --target "$target"
}

# A display for the window tests when there is none (CI, a shell without X): an Xvfb of our own,
# on the first free display number, which it reports through -displayfd. -noreset: a server that
# resets when its last client leaves drops the clients that connect during the reset, so window
# tests started side by side would now and then find no display.
start_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  local number=""
  read -r -t 30 number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "Xvfb did not start" >&2
    return 1
  fi
  export DISPLAY=":$number"
}

install_missing

case "$mode" in
  run)
    # Only the program: the window comes as soon as it is linked, not after every test.
    build build/release zandrel -DCMAKE_BUILD_TYPE=Release
    exec build/release/zandrel --demo "$@"
    ;;
  test)
    # A test that runs longer than this has hung: it fails instead of holding the run.
    test_timeout=120
    build build/release all -DCMAKE_BUILD_TYPE=Release -DZANDREL_WERROR=ON
    start_display
    export QT_QPA_PLATFORM=xcb
    (cd build/release && ctest --output-on-failure -j "$(nproc)" --timeout "$test_timeout")
    build build/asan all -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZANDREL_SANITIZE=ON -DZANDREL_BENCH=OFF -DZANDREL_WERROR=ON
    # Qt and the X libraries keep caches until exit; leaks are looked for in the program's own tests.
    (cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
       ctest --output-on-failure -j "$(nproc)" --timeout "$test_timeout" -LE window)
    (cd build/asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
       ctest --output-on-failure -j "$(nproc)" --timeout "$test_timeout" -L window)
    # Each fuzz target for a bounded time (FUZZ_SECONDS, 60 by default); a finding fails the run.
    bash scripts/fuzz.sh
    ;;
  *)
    echo "usage: bash scripts/dev.sh run|test" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Makes desktop/screenshot.png, the picture of the window that the AppStream metadata shows: the
# program plays the demonstration scene's false-colour composite (bands 4, 3 and 2) into its real
# window, on a display of its own, and the window is grabbed once the drawing has ended.
#   bash scripts/screenshot.sh [BUILD_DIR]      BUILD_DIR: build/release by default
# Needs Xvfb, xdotool and ImageMagick's import (apt-get install xvfb xdotool imagemagick).
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/release}/zandrel
output=desktop/screenshot.png
work=$(mktemp -d)
display_number=$(( 200 + RANDOM % 100 ))
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb ":$display_number" -screen 0 1920x1200x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display_number" ] && break; sleep 0.1; done

cat >"$work/session.txt" <<'SESSION'
channels 4 3 2
command "Disp Color > Choose Channels"
SESSION

# Settings and run-time files of the run stay in the temporary folder.
mkdir -m 700 "$work/runtime"
DISPLAY=":$display_number" QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" HOME="$work" \
  XDG_RUNTIME_DIR="$work/runtime" "$program" --demo --replay "$work/session.txt" >"$work/output.txt" &
pids+=($!)

# The composite is drawn when the wait cursor turns back into the arrow.
for _ in $(seq 300); do grep -q "cursor arrow" "$work/output.txt" && break; sleep 0.1; done
grep -q "cursor arrow" "$work/output.txt" || { echo "the composite was not drawn" >&2; exit 1; }
sleep 0.5
windows=$(DISPLAY=":$display_number" xdotool search --name '^Untitled - Zandrel$')
window=${windows%%$'\n'*}
DISPLAY=":$display_number" import -window "$window" -strip "png:$output"
identify -format '%f: %w x %h\n' "$output"

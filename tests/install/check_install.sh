#!/usr/bin/env bash
# Checks what `cmake --install` puts in place and the Debian package that cpack builds.
#   check_install.sh stage BUILD STAGE         install BUILD into the empty folder STAGE, under /usr
#   check_install.sh files STAGE               the staged files are exactly the expected ones
#   check_install.sh desktop STAGE             the application-menu entry
#   check_install.sh metainfo STAGE SOURCE     the AppStream metadata (SOURCE: the source tree)
#   check_install.sh manual STAGE              the manual page
#   check_install.sh package BUILD OUTPUT      cpack's package, built into the empty folder OUTPUT
set -euo pipefail

# The build's own cmake and cpack, when the test passes them.
cmake=${CMAKE_COMMAND:-cmake}
cpack=${CPACK_COMMAND:-cpack}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

icon_sizes=(16 22 24 32 48 64 128 256)

# Every file installed, relative to the root, in sorted order.
expected_files() {
  {
    echo usr/bin/zandrel
    echo usr/share/applications/zandrel.desktop
    for size in "${icon_sizes[@]}"; do echo "usr/share/icons/hicolor/${size}x${size}/apps/zandrel.png"; done
    echo usr/share/icons/hicolor/scalable/apps/zandrel.svg
    echo usr/share/man/man1/zandrel.1.gz
    echo usr/share/metainfo/io.github.zandrel.metainfo.xml
  } | LC_ALL=C sort
}

# The value of KEY in the [Desktop Entry] group of FILE.
desktop_value() {
  sed -n "/^\[Desktop Entry\]/,/^\[/s/^$2=//p" "$1"
}

check_stage() {
  local build=$1 stage=$2
  rm -rf "$stage"
  DESTDIR="$stage" "$cmake" --install "$build" --prefix /usr >/dev/null
}

check_files() {
  local stage=$1
  diff <(expected_files) <(cd "$stage" && find . -type f -printf '%P\n' | LC_ALL=C sort) ||
    fail "the installed files differ from the expected ones (< expected, > installed)"
  file -b "$stage/usr/bin/zandrel" | grep -q '^ELF 64-bit LSB .*executable' || fail "usr/bin/zandrel is no executable"
  [ -x "$stage/usr/bin/zandrel" ] || fail "usr/bin/zandrel cannot be run"
  for size in "${icon_sizes[@]}"; do
    local png="$stage/usr/share/icons/hicolor/${size}x${size}/apps/zandrel.png"
    file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "$png is not a $size x $size PNG: $(file -b "$png")"
  done
  file -b "$stage/usr/share/icons/hicolor/scalable/apps/zandrel.svg" | grep -q '^SVG' || fail "zandrel.svg is no SVG"
}

check_desktop() {
  local stage=$1
  local entry="$stage/usr/share/applications/zandrel.desktop"
  local report
  report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
  # Hints are allowed: the entry is in two main categories on purpose (Graphics and Science).
  if grep -E ': (error|warning):' <<<"$report"; then fail "desktop-file-validate reports problems"; fi

  local program icon
  program=$(desktop_value "$entry" Exec | awk '{print $1}')
  [ -x "$stage/usr/bin/$program" ] || fail "Exec starts $program, which is not installed in usr/bin"
  [ "$(desktop_value "$entry" TryExec)" = "$program" ] || fail "TryExec and Exec name different programs"
  grep -q -- '--scene %F$' <<<"$(desktop_value "$entry" Exec)" || fail "Exec does not pass the files with --scene %F"
  icon=$(desktop_value "$entry" Icon)
  [ -f "$stage/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "Icon $icon is not installed"
  local categories
  categories=$(desktop_value "$entry" Categories)
  for category in Graphics Science Geoscience; do
    grep -q "\(^\|;\)$category;" <<<"$categories" || fail "Categories lacks $category"
  done
  # Each type must be one that shared-mime-info defines, or no file manager offers the program.
  local types
  IFS=';' read -r -a types <<<"$(desktop_value "$entry" MimeType)"
  [ ${#types[@]} -gt 0 ] || fail "no MimeType"
  for type in "${types[@]}"; do
    [ -f "/usr/share/mime/$type.xml" ] || fail "MimeType $type is not a type that shared-mime-info defines"
  done
}

check_metainfo() {
  local stage=$1 source=$2
  local metainfo="$stage/usr/share/metainfo/io.github.zandrel.metainfo.xml"
  appstreamcli validate --no-net --pedantic --strict "$metainfo" || fail "appstreamcli validate"

  local launchable
  launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
  [ -f "$stage/usr/share/applications/$launchable" ] || fail "the launchable $launchable is not installed"
  local version release
  version=$("$stage/usr/bin/zandrel" --version | awk '{print $2}')
  release=$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$metainfo" | head -n 1)
  [ "$release" = "$version" ] || fail "the newest release is $release, the program is $version"
  # The declared size of the screenshot is that of the committed picture.
  local declared actual
  declared=$(sed -n 's:.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*:\1 x \2:p' "$metainfo")
  actual=$(file -b "$source/desktop/screenshot.png" | sed -n 's/^PNG image data, \([0-9]* x [0-9]*\),.*/\1/p')
  [ -n "$declared" ] && [ "$declared" = "$actual" ] || fail "the screenshot is declared $declared, the picture is $actual"
}

check_manual() {
  local stage=$1
  local page="$stage/usr/share/man/man1/zandrel.1.gz"
  local warnings text
  warnings=$(zcat "$page" | groff -ww -man -z 2>&1) || fail "groff: $warnings"
  [ -z "$warnings" ] || fail "groff warns: $warnings"
  local warnings_file
  warnings_file=$(mktemp)
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$warnings_file") || fail "man cannot format the page"
  warnings=$(cat "$warnings_file")
  rm -f "$warnings_file"
  [ -z "$warnings" ] || fail "man warns: $warnings"

  local version
  version=$("$stage/usr/bin/zandrel" --version | awk '{print $2}')
  grep -q "^zandrel $version " <<<"$text" || fail "the page is not of version $version"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "SESSION SCRIPTS" "EXIT STATUS" FILES EXAMPLES; do
    grep -q "^$section\$" <<<"$text" || fail "the page has no section $section"
  done
  # Every option of the program's own help has its paragraph in the page's OPTIONS.
  local options option
  options=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' <<<"$text")
  for option in $("$stage/usr/bin/zandrel" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "^ *$option\b" <<<"$options" || fail "the page's OPTIONS do not describe $option"
  done
  grep -q "Local AppWizard-Generated Applications/Zandrel.conf" <<<"$text" || fail "the page does not name the settings file"
}

check_package() {
  local build=$1 output=$2
  rm -rf "$output"
  mkdir -p "$output"
  "$cpack" --config "$build/CPackConfig.cmake" -B "$output" >"$output/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$output/cpack.log")"

  local version
  version=$("$build/zandrel" --version | awk '{print $2}')
  local package="$output/zandrel_${version}_$(dpkg --print-architecture).deb"
  [ -f "$package" ] || fail "no $package; cpack made: $(ls "$output")"

  diff <(expected_files) <(dpkg-deb -c "$package" | awk '$1 !~ /^d/ {sub(/^\.\//, "", $6); print $6}' | LC_ALL=C sort) ||
    fail "the package's files differ from the expected ones (< expected, > packaged)"
  dpkg-deb -c "$package" | awk '{print $2}' | grep -qv '^root/root$' && fail "files in the package are not owned by root"

  [ "$(dpkg-deb -f "$package" Package)" = zandrel ] || fail "the package is not named zandrel"
  [ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "the package is not of version $version"
  local depends names
  depends=$(dpkg-deb -f "$package" Depends)
  names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
  for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libfreetype6 libpng16-16 \
                 libhwy1; do
    grep -Fxq "$library" <<<"$names" || fail "Depends lacks $library: $depends"
  done
  # The program in the package has lost its symbols but still runs.
  local unpacked="$output/unpacked"
  dpkg-deb -x "$package" "$unpacked"
  file -b "$unpacked/usr/bin/zandrel" | grep -q ', stripped' || fail "the packaged program is not stripped"
  "$unpacked/usr/bin/zandrel" --version | grep -q "^zandrel $version\$" || fail "the packaged program does not run"
}

command=${1:-}
shift || true
case "$command" in
  stage) check_stage "$@" ;;
  files) check_files "$@" ;;
  desktop) check_desktop "$@" ;;
  metainfo) check_metainfo "$@" ;;
  manual) check_manual "$@" ;;
  package) check_package "$@" ;;
  *) fail "unknown check '$command'" ;;
esac

#!/usr/bin/env bash
# Checks what `cmake --install` puts in place and the Debian package that cpack builds.
#   check_install.sh stage BUILD STAGE         install BUILD into the empty folder STAGE, under /usr
#   check_install.sh files STAGE               the staged files are exactly the expected ones
#   check_install.sh desktop STAGE             the application-menu entry
#   check_install.sh metainfo STAGE SOURCE     the AppStream metadata (SOURCE: the source tree)
#   check_install.sh mime STAGE SOURCE         the menu entry's file types against the README's formats
#   check_install.sh manual STAGE SOURCE       the manual page (SOURCE: the source tree)
#   check_install.sh package BUILD OUTPUT      cpack's package, built into the empty folder OUTPUT
#   check_install.sh session OUTPUT WORK       the unpacked package's program, started as its menu entry
#                                              starts it, under Xvfb and a window manager: scenes through
#                                              File > Open Scene, the first picture, the exports, and the
#                                              same again through the session's recording (WORK: a folder)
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
    echo usr/lib/zandrel/zandrel-gdal.so
    echo usr/share/applications/zandrel.desktop
    for size in "${icon_sizes[@]}"; do echo "usr/share/icons/hicolor/${size}x${size}/apps/zandrel.png"; done
    echo usr/share/icons/hicolor/scalable/apps/zandrel.svg
    echo usr/share/man/man1/zandrel.1.gz
    echo usr/share/metainfo/io.github.zandrel.metainfo.xml
  } | LC_ALL=C sort
}

# The installed program finds its scene import: a scene of a file that does not exist is refused
# by the import itself, not for want of it; and the program alone maps no GDAL.
check_scene_import() {
  local program=$1 out settings
  settings=$(mktemp -d)
  out=$(printf 'scene /nonexistent/zandrel-check.tif\n' | XDG_CONFIG_HOME="$settings" HOME="$settings" "$program" --script - 2>&1) ||
    fail "a session with a scene line failed: $out"
  grep -q 'Cannot load the scene from' <<<"$out" || fail "the scene line gave no scene message: $out"
  rm -rf "$settings"
  if grep -q 'not installed\|cannot be loaded\|another build' <<<"$out"; then
    fail "the installed program does not find its scene import: $out"
  fi
  # Each tool's output is taken whole before it is searched: a reader that stops early would end
  # the writer with SIGPIPE, which pipefail counts as a failure.
  local links
  links=$(ldd "$program")
  grep -q libgdal <<<"$links" && fail "the program itself links GDAL: $(grep libgdal <<<"$links")"
  links=$(ldd "$(dirname "$program")/../lib/zandrel/zandrel-gdal.so")
  grep -q libgdal <<<"$links" || fail "the scene import does not link GDAL"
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
  grep -q '^ELF 64-bit LSB .*executable' <<<"$(file -b "$stage/usr/bin/zandrel")" || fail "usr/bin/zandrel is no executable"
  [ -x "$stage/usr/bin/zandrel" ] || fail "usr/bin/zandrel cannot be run"
  grep -q '^ELF 64-bit LSB shared object' <<<"$(file -b "$stage/usr/lib/zandrel/zandrel-gdal.so")" ||
    fail "usr/lib/zandrel/zandrel-gdal.so is no shared object"
  check_scene_import "$stage/usr/bin/zandrel"
  for size in "${icon_sizes[@]}"; do
    local png="$stage/usr/share/icons/hicolor/${size}x${size}/apps/zandrel.png"
    grep -q "^PNG image data, $size x $size," <<<"$(file -b "$png")" || fail "$png is not a $size x $size PNG: $(file -b "$png")"
  done
  grep -q '^SVG' <<<"$(file -b "$stage/usr/share/icons/hicolor/scalable/apps/zandrel.svg")" || fail "zandrel.svg is no SVG"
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

# The formats that the README says a file manager opens with Zandrel, one a line.
readme_file_manager_formats() {
  tr '\n' ' ' <"$1/README.md" |
    sed -n 's/.*files that a file manager opens with Zandrel (\([^)]*\)).*/\1/p' | tr ',' '\n' | sed 's/^ *//; s/ *$//'
}

# The file-name extensions of a format the README names; nothing for one this list does not know.
format_extensions() {
  case "$1" in
    GeoTIFF) echo tif tiff ;;
    "JPEG 2000") echo jp2 ;;
  esac
}

# The types in the menu entry are those that shared-mime-info gives the files of the formats the
# README advertises: no format left out, and none offered that the README does not name.
check_mime() {
  local stage=$1 source=$2
  local entry="$stage/usr/share/applications/zandrel.desktop"
  local formats format extensions extension type expected=()
  formats=$(readme_file_manager_formats "$source")
  [ -n "$formats" ] || fail "the README does not say which files a file manager opens with Zandrel"
  while IFS= read -r format; do
    extensions=$(format_extensions "$format")
    [ -n "$extensions" ] || fail "the README names the format '$format', which this check does not know"
    for extension in $extensions; do
      type=$(sed -n "s/^[0-9]*:\([^:]*\):\*\.$extension\$/\1/p" /usr/share/mime/globs2)
      type=${type%%$'\n'*}
      [ -n "$type" ] || fail "shared-mime-info has no type for *.$extension ($format)"
      expected+=("$type")
    done
  done <<<"$formats"
  diff <(printf '%s\n' "${expected[@]}" | LC_ALL=C sort -u) \
       <(desktop_value "$entry" MimeType | tr ';' '\n' | sed '/^$/d' | LC_ALL=C sort -u) ||
    fail "MimeType differs from the types of the README's formats ($(paste -sd , <<<"$formats" | sed "s/,/, /g")) (< README, > entry)"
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
  release=$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$metainfo")
  release=${release%%$'\n'*}
  [ "$release" = "$version" ] || fail "the newest release is $release, the program is $version"
  # The declared size of the screenshot is that of the committed picture.
  local declared actual
  declared=$(sed -n 's:.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*:\1 x \2:p' "$metainfo")
  actual=$(file -b "$source/desktop/screenshot.png" | sed -n 's/^PNG image data, \([0-9]* x [0-9]*\),.*/\1/p')
  [ -n "$declared" ] && [ "$declared" = "$actual" ] || fail "the screenshot is declared $declared, the picture is $actual"
}

# The page as groff sets it, with its fonts as overstrikes (c BS c bold, _ BS c italic) and each
# paragraph on one line.
set_page() {
  zcat "$1" | groff -man -Tutf8 -rLL=2000n 2>/dev/null
}

# The syntax line of each event and answer (the tags of the lists under Events and Answers) in the
# set page, one a line: its text, a tab, and the font of each of its characters (B bold, I italic,
# R roman).
syntax_tags() {
  LC_ALL=C awk -v bs="$(printf '\b')" '
    # The line without its overstrikes into plain, the font of each of its characters into fonts.
    function unstrike(line,   i, c, f) {
      plain = ""; fonts = ""; i = 1
      while (i <= length(line)) {
        c = substr(line, i, 1)
        if (substr(line, i + 1, 1) == bs) {
          f = (c == "_") ? "I" : "B"
          c = substr(line, i + 2, 1)
          if (c == "_") f = "B"
          i += 3
          while (substr(line, i, 1) == bs) i += 2
        } else {
          f = "R"; i++
        }
        plain = plain c; fonts = fonts f
      }
    }
    {
      unstrike($0)
      if (plain ~ /^   (Events|Answers)$/) { inside = 1; next }
      if (plain ~ /^   [^ ]/ || plain ~ /^[^ ]/) { inside = 0; next }
      # A tag starts in bold; the paragraphs between the lists start in roman.
      if (!inside || plain !~ /^       [^ ]/ || substr(fonts, 8, 1) != "B") next
      tag = substr(plain, 8); tagFonts = substr(fonts, 8)
      # A short tag has its paragraph beside it, after two blanks.
      end = index(tag, "  ")
      if (end > 0) { tag = substr(tag, 1, end - 1); tagFonts = substr(tagFonts, 1, end - 1) }
      print tag "\t" tagFonts
    }'
}

# The words of each syntax line, one "KEYWORD FONT WORD" a line; FONT M is a word of mixed fonts.
syntax_word_fonts() {
  LC_ALL=C awk -F '\t' '{
    rest = $1; fonts = $2; match(rest, /^[a-z]+/); keyword = substr(rest, 1, RLENGTH)
    while (match(rest, /[A-Za-z0-9]+/)) {
      word = substr(rest, RSTART, RLENGTH); wordFonts = substr(fonts, RSTART, RLENGTH)
      font = substr(wordFonts, 1, 1)
      if (wordFonts ~ ("[^" font "]")) font = "M"
      print keyword, font, word
      rest = substr(rest, RSTART + RLENGTH); fonts = substr(fonts, RSTART + RLENGTH)
    }
  }'
}

# The same from the README's tables of events and answers: its lowercase words are typed as they
# are (bold), its uppercase ones stand for a value (italic, and lowercase in the page).
readme_syntax_word_fonts() {
  sed -n '/^## Session scripts$/,/^## /p' "$1/README.md" | grep '^| `' | awk -F ' [|] ' '{print substr($1, 3)}' |
    LC_ALL=C awk '{
      line = $0
      match(line, /[a-z]+/); keyword = substr(line, RSTART, RLENGTH)
      while (match(line, /[A-Za-z0-9]+/)) {
        word = substr(line, RSTART, RLENGTH)
        if (word ~ /^[A-Z0-9]+$/) print keyword, "I", tolower(word); else print keyword, "B", word
        line = substr(line, RSTART + RLENGTH)
      }
    }'
}

check_manual() {
  local stage=$1 source=$2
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

  # No font change or quote of the source shows as text: no \f escape anywhere, quotes in pairs
  # in every paragraph (an escaped \" is one character of its own), and none at all in the
  # synopsis and in the syntax lines of the events and answers.
  local set plain
  set=$(set_page "$page")
  plain=$(LC_ALL=C.UTF-8 sed 's/.\x08//g' <<<"$set")
  if grep -nF '\f' <<<"$plain"; then fail "a font escape shows as text"; fi
  local odd
  odd=$(sed 's/\\"//g' <<<"$plain" | awk '{ n = gsub(/"/, "\""); if (n % 2) print }')
  [ -z "$odd" ] || fail "a quote without its pair shows in: $odd"
  local tags
  tags=$(syntax_tags <<<"$set")
  if sed -n '/^SYNOPSIS$/,/^DESCRIPTION$/p' <<<"$plain" | grep '"'; then fail "a quote shows in the synopsis"; fi
  if cut -f 1 <<<"$tags" | grep '"'; then fail "a quote shows in the events' and answers' syntax"; fi

  # Each event and answer is in the page, its typed words in bold and its values in italic, as
  # the README's tables write them.
  diff <(readme_syntax_word_fonts "$source" | LC_ALL=C sort -u) <(syntax_word_fonts <<<"$tags" | LC_ALL=C sort -u) ||
    fail "the fonts of the events' and answers' syntax differ from the README's tables (< README, > page)"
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
  grep -qv '^root/root$' <<<"$(dpkg-deb -c "$package" | awk '{print $2}')" && fail "files in the package are not owned by root"

  [ "$(dpkg-deb -f "$package" Package)" = zandrel ] || fail "the package is not named zandrel"
  [ "$(dpkg-deb -f "$package" Version)" = "$version" ] || fail "the package is not of version $version"
  local depends names
  depends=$(dpkg-deb -f "$package" Depends)
  names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
  for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libfreetype6 libpng16-16 \
                 libhwy1; do
    grep -Fxq "$library" <<<"$names" || fail "Depends lacks $library: $depends"
  done
  # GDAL's library (libgdal32 on Debian 12) comes from the scene import, which the program loads
  # when a scene is asked for.
  grep -Eq '^libgdal[0-9]+$' <<<"$names" || fail "Depends lacks GDAL's library: $depends"
  # The program in the package has lost its symbols but still runs.
  local unpacked="$output/unpacked"
  dpkg-deb -x "$package" "$unpacked"
  grep -q ', stripped' <<<"$(file -b "$unpacked/usr/bin/zandrel")" || fail "the packaged program is not stripped"
  grep -q "^zandrel $version\$" <<<"$("$unpacked/usr/bin/zandrel" --version)" || fail "the packaged program does not run"
  grep -q ', stripped' <<<"$(file -b "$unpacked/usr/lib/zandrel/zandrel-gdal.so")" || fail "the packaged scene import is not stripped"
  check_scene_import "$unpacked/usr/bin/zandrel"
}

# An X display of its own with a window manager on it, for as long as the script runs.
start_desktop() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  desktop_pids=($!)
  trap 'kill "${desktop_pids[@]}" 2>/dev/null || true' EXIT
  local number=""
  read -r -t 30 number <"$fifo" || true
  rm -f "$fifo"
  [ -n "$number" ] || fail "Xvfb did not start"
  export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
  openbox >/dev/null 2>&1 &
  desktop_pids+=($!)
  # The window manager has taken the screen once it sets its property on the root window.
  for _ in $(seq 100); do
    grep -q 'window id' <<<"$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" && return 0
    sleep 0.1
  done
  fail "openbox did not start"
}

# Scenes made from the demonstration bands: six bands in one GeoTIFF, and a Landsat 8 product of
# UInt16 band files beside its metadata file.
make_scenes() {
  local program=$1 work=$2
  "$program" --write-demo "$work/demo" || fail "--write-demo failed"
  local k band
  for k in 1 2 3 4 5 6 7; do
    printf 'ENVI\nsamples = 2048\nlines = 2048\nbands = 1\ndata type = 1\ninterleave = bsq\nheader offset = 0\nbyte order = 0\n' \
      >"$work/demo/band$k.hdr"
  done
  for k in 1 2 3 4 5 6; do
    gdal_translate -q -of GTiff -a_srs EPSG:32633 -a_ullr 500000 4061440 561440 4000000 "$work/demo/band$k.raw" \
      "$work/part$k.tif"
  done
  gdalbuildvrt -q -separate "$work/six.vrt" "$work"/part{1,2,3,4,5,6}.tif
  gdal_translate -q -co COMPRESS=DEFLATE "$work/six.vrt" "$work/six.tif"
  local product=LC08_L1TP_190026_20230611_20230614_02_T1
  {
    echo "GROUP = LANDSAT_METADATA_FILE"
    echo "  SPACECRAFT_ID = \"LANDSAT_8\""
    echo "  SENSOR_ID = \"OLI_TIRS\""
    for band in 1 2 3 4 5 6 7 10; do echo "  FILE_NAME_BAND_$band = \"${product}_B$band.TIF\""; done
    echo "END_GROUP = LANDSAT_METADATA_FILE"
    echo "END"
  } >"$work/${product}_MTL.txt"
  for band in 1 2 3 4 5 6 7 10; do
    k=$(( band > 7 ? 6 : band ))
    gdal_translate -q -ot UInt16 -scale 0 255 100 25600 -a_srs EPSG:32633 -a_ullr 500000 4061440 561440 4000000 \
      -co TILED=YES -co COMPRESS=DEFLATE "$work/demo/band$k.raw" "$work/${product}_B$band.TIF"
  done
  echo "$work/${product}_MTL.txt"
}

check_session() {
  local output=$1 work=$2
  local root="$output/unpacked"
  [ -x "$root/usr/bin/zandrel" ] || fail "the package is not unpacked in $root"
  rm -rf "$work"
  mkdir -p "$work/config"
  export XDG_CONFIG_HOME="$work/config" HOME="$work"
  local metadata
  metadata=$(make_scenes "$root/usr/bin/zandrel" "$work")
  start_desktop
  cd "$work"
  cat >session.txt <<SCRIPT
screenshot blank.png
file $work/six.tif
dialog 140 ok
command "File > Open Scene..."
screenshot first_six.png
band 2
command "Image Processing > Invert > Histogram"
file result.tif
command "File > Export Result..."
file view.png
command "File > Export View..."
file $metadata
dialog 140 ok
command "File > Open Scene..."
screenshot first_landsat.png
file landsat_view.png
command "File > Export View..."
state
SCRIPT
  # The menu entry's command, as a menu starts it (no file for %F), with the replay after it.
  local entry="$root/usr/share/applications/zandrel.desktop"
  local exec
  exec=$(desktop_value "$entry" Exec)
  exec=${exec/ %F/}
  [ "$exec" = "zandrel --scene" ] || fail "the menu entry runs '$exec'"
  local -a started=("$root/usr/bin/zandrel" --scene)
  "${started[@]}" --record recorded.txt --replay session.txt --exit >window.out 2>window.err ||
    fail "the window session failed: $(cat window.err)"
  grep -q 'loaded=1111111 allLoaded=1 fileName=LC08_L1TP_190026_20230611_20230614_02_T1_MTL.txt' window.out ||
    fail "the Landsat scene is not loaded: $(cat window.out)"
  # The same session headless draws the same pictures and writes the same files.
  mkdir -p headless
  (cd headless && "$root/usr/bin/zandrel" --script ../session.txt >out.txt 2>err.txt) || fail "headless: $(cat headless/err.txt)"
  diff window.out headless/out.txt >/dev/null || fail "the window printed other lines than the headless session"
  local file
  for file in blank.png first_six.png first_landsat.png result.tif view.png landsat_view.png; do
    cmp -s "$file" "headless/$file" || fail "$file differs between the window and the headless session"
  done
  # The first pictures are no empty view, and the exported result lies where the scene does.
  for file in first_six.png first_landsat.png; do
    cmp -s "$file" blank.png && fail "$file shows an empty view"
  done
  grep -q '^PNG image data, 1004 x 804' <<<"$(file -b view.png)" || fail "view.png is not the view's picture: $(file -b view.png)"
  gdalinfo result.tif >result.info
  grep -q 'Size is 2048, 2048' result.info || fail "result.tif: $(cat result.info)"
  grep -q 'Origin = (500000.000000000000000,4061440.000000000000000)' result.info || fail "result.tif's origin: $(cat result.info)"
  grep -q 'Pixel Size = (30.000000000000000,-30.000000000000000)' result.info || fail "result.tif's pixel size: $(cat result.info)"
  grep -q 'ID\["EPSG",32633\]' result.info || fail "result.tif's coordinate system: $(cat result.info)"
  grep -q 'Type=Byte' result.info || fail "result.tif is not a Byte raster"
  # The recording, replayed in the window, writes the same exports again (it names them by their
  # full paths, where the session wrote them).
  grep -q '^command "File > Open Scene..."$' recorded.txt || fail "the recording lacks Open Scene: $(cat recorded.txt)"
  mkdir -p first
  for file in result.tif view.png landsat_view.png; do mv "$file" first/; done
  "${started[@]}" --replay recorded.txt --exit >replayed.out 2>replayed.err || fail "the replayed recording: $(cat replayed.err)"
  for file in result.tif view.png landsat_view.png; do
    cmp -s "$file" "first/$file" || fail "$file differs when the recording is replayed"
  done
}

command=${1:-}
shift || true
case "$command" in
  stage) check_stage "$@" ;;
  files) check_files "$@" ;;
  desktop) check_desktop "$@" ;;
  mime) check_mime "$@" ;;
  metainfo) check_metainfo "$@" ;;
  manual) check_manual "$@" ;;
  package) check_package "$@" ;;
  session) check_session "$@" ;;
  *) fail "unknown check '$command'" ;;
esac

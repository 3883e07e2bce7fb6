#!/usr/bin/env bash
# Plants plausible single faults in the code, one at a time, runs the tests that guard each, and
# prints which faults the suite caught. A fault that survives is a behaviour no test holds.
#   bash scripts/mutate.sh                 every fault below
#   bash scripts/mutate.sh PATTERN         the faults whose file or description matches PATTERN
#   MUTATE_SHARD=K/N bash scripts/mutate.sh  faults K, K+N, K+2N, ... only (K from 1), so that N
#                                          clones of the tree can share the list
# It builds in build/mutate (the tree is restored after each fault, also when interrupted) and
# needs the set-up of `bash scripts/dev.sh test` (a display is started for the window tests).
set -euo pipefail
cd "$(dirname "$0")/.."

only=${1:-}
shard=${MUTATE_SHARD:-1/1}
shard_index=${shard%/*} shard_count=${shard#*/}
[[ $shard_index =~ ^[0-9]+$ && $shard_count =~ ^[0-9]+$ && $shard_index -ge 1 && $shard_index -le $shard_count ]] ||
  { echo "MUTATE_SHARD is K/N with 1 <= K <= N, not $shard" >&2; exit 2; }
build=build/mutate
targets=(zandrel zandrel-gdal zandrel_tests zandrel_window_tests zandrel_work_tests)

# One fault a line: FILE ‖ WHAT ‖ TEXT ‖ FAULT ‖ TESTS
#   TEXT is replaced once by FAULT; "⏎" stands for a line break, "∅" for nothing.
#   TESTS is a GoogleTest filter, run over the unit tests and over the window tests, or
#   ctest:REGEX for the tests CTest runs by that name (the installed files' checks).
faults() {
  cat <<'EOF'
# --- the survivors of the earlier check
scene/window_placement.cpp ‖ centred window's row offset rounded up ‖ window.y = (fine.height - window.size) / 2; ‖ window.y = (fine.height - window.size + 1) / 2; ‖ SceneImport*:SceneValues*:SceneGeoreferencing*
scene/window_placement.cpp ‖ centred window's column offset rounded up ‖ window.x = (fine.width - window.size) / 2; ‖ window.x = (fine.width - window.size + 1) / 2; ‖ SceneImport*:SceneValues*:SceneGeoreferencing*
scene/window_placement.cpp ‖ a window that exactly fits refused ‖ if (window.size > fine.width - window.x || ‖ if (window.size >= fine.width - window.x || ‖ SceneImport*:SceneValues*
scene/window_placement.cpp ‖ coarse band's fractional window end floored ‖ const double first = SnapToWhole(std::min(a, b)), last = SnapToWhole(std::max(a, b)); ‖ const double first = SnapToWhole(std::min(a, b)), last = std::floor(SnapToWhole(std::max(a, b))); ‖ SceneImport*:SceneValues*
scene/gdal/landsat_metadata.cpp ‖ ST_B10 not taken as B10 ‖ kSurfaceTemperaturePrefix = "ST_"; ‖ kSurfaceTemperaturePrefix = "SR_"; ‖ SceneBands*
platform/atomic_file.cpp ‖ the file's sync before the rename removed ‖ if (::fsync(fd_) != 0) { ‖ if (false) { ‖ AtomicWrites*:AtomicFile*
platform/atomic_file.cpp ‖ the folder's sync after the rename removed ‖ ::fsync(fd);⏎  ::close(fd); ‖ ::close(fd); ‖ AtomicWrites*:AtomicFile*
platform/atomic_file.cpp ‖ a regular file written in place instead of through a temporary ‖ if (exists && !S_ISREG(status.st_mode)) { ‖ if (exists) { ‖ AtomicWrites*:AtomicFile*
session/session_script_reader.cpp ‖ the second pass read from the file's start, not the script's ‖ ::lseek(fd_, start_, SEEK_SET) == start_ ‖ ::lseek(fd_, 0, SEEK_SET) == 0 ‖ ScriptStream*
session/session_recorder.cpp ‖ a resize written inside the group of answers ‖ std::string lines = groups_.empty() ? SizeChange() : std::string();⏎  for (const std::string& answer : group.answers) lines += answer + "\n"; ‖ std::string lines;⏎  for (const std::string& answer : group.answers) lines += answer + "\n";⏎  if (groups_.empty()) lines += SizeChange(); ‖ RecorderTest*
platform/qt/qt_view_widget.cpp ‖ clicks' device-pixel allowance removed ‖ constexpr double kAllowance = 1e-6; ‖ constexpr double kAllowance = 0; ‖ *Scale*:*HiDpi*:*DevicePixel*
platform/qt/qt_view_widget.cpp ‖ a changed rectangle's right edge rounded down ‖ const int right = static_cast<int>(std::ceil(changed.right / ratio)); ‖ const int right = static_cast<int>(std::floor(changed.right / ratio)); ‖ *Scale*:*HiDpi*:*DevicePixel*
desktop/zandrel.desktop ‖ JPEG 2000 dropped from the menu entry's types ‖ MimeType=image/tiff;image/jp2; ‖ MimeType=image/tiff; ‖ ctest:^install\.(stage|mime)$
document/scene_document.cpp ‖ the band counts kept over a scene load ‖ document.m_sceneGeoreference = scene.georeference;⏎  document.BandsChanged(); ‖ document.m_sceneGeoreference = scene.georeference; ‖ SceneStart*:SceneCommands*
scene/gdal/band_reader.cpp ‖ the fractional window read as whole pixels ‖ extra.bFloatingPointWindowValidity = TRUE; ‖ extra.bFloatingPointWindowValidity = FALSE; ‖ SceneImport*:SceneValues*
scene/scene_request.cpp ‖ an empty stretch accepted ‖ parsed.low < parsed.high ‖ parsed.low <= parsed.high ‖ *SceneOptions*:*SceneLine*
ops/invert.cpp ‖ an operation includes the application above it ‖ #include "kernels/invert.h" ‖ #include "kernels/invert.h"⏎#include "app/zandrel_view.h" ‖ Layering*
kernels/invert.cpp ‖ a kernel includes the program ‖ #include "kernels/invert.h" ‖ #include "kernels/invert.h"⏎#include "platform/geometry.h" ‖ Layering*
# --- scene import
scene/gdal/chosen_file.h ‖ a sibling folder taken as inside the chosen one ‖ return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/'; ‖ return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0; ‖ CraftedScene*:SceneErrors*
scene/gdal/safe_open.cpp ‖ VRT sources relative to the working folder allowed ‖ if (!relativeToVrt) { ‖ if (false) { ‖ CraftedScene*:SceneErrors*
scene/gdal/safe_open.cpp ‖ VRT raw bands allowed ‖ if (EQUAL(subClass, "VRTRawRasterBand")) { ‖ if (false) { ‖ CraftedScene*:SceneErrors*
scene/gdal/safe_open.cpp ‖ VRT Python allowed ‖ if (EQUAL(CPLGetXMLValue(node, "PixelFunctionLanguage", ""), "Python")) { ‖ if (false) { ‖ CraftedScene*:SceneErrors*
scene/gdal/safe_open.cpp ‖ VRT nesting unbounded ‖ if (context.depth > kDeepestVrtNesting) { ‖ if (false) { ‖ CraftedScene*:SceneErrors*
scene/gdal/scene_file_system.cpp ‖ GDAL's own opens let out of the scene's rule ‖ return scope == nullptr || scope->MayOpen(real, why); ‖ return scope == nullptr || scope != nullptr || scope->MayOpen(real, why); ‖ CraftedScene*:SceneErrors*
scene/gdal/safe_open.cpp ‖ GDAL left to look for side files itself ‖ options.get(), sideFiles.get()), ‖ options.get(), nullptr), ‖ CraftedScene*:SceneErrors*:SideFiles*
scene/gdal/safe_open.cpp ‖ blocks of any size read ‖ if (read.bytes > 0 && read.bytes <= kLargestBlockBytes) { ‖ if (read.bytes > 0) { ‖ CraftedScene*:SceneErrors*
scene/gdal/safe_open.cpp ‖ the GDAL reason names the canonical path ‖ for (std::size_t at = reason.find(real); ‖ for (std::size_t at = std::string::npos; ‖ SceneErrors*:SceneOptions*:CraftedScene*:SceneCommands*
scene/gdal/landsat_metadata.cpp ‖ Level-2 reflectance scale read from the temperature group ‖ constexpr std::string_view kReflectanceGroup = "LEVEL2_SURFACE_REFLECTANCE_PARAMETERS"; ‖ constexpr std::string_view kReflectanceGroup = "LEVEL2_SURFACE_TEMPERATURE_PARAMETERS"; ‖ SceneBands*:*Landsat*:*Probe*:*Readout*
scene/sensors.cpp ‖ OLI's default planes take B11 for B10 ‖ {"B2", "B3", "B4", "B5", "B6", "B10", "B7"}, true, ‖ {"B2", "B3", "B4", "B5", "B6", "B11", "B7"}, true, ‖ SceneBands*
scene/sensors.cpp ‖ ETM+'s default thermal plane the high-gain band ‖ {"B1", "B2", "B3", "B4", "B5", "B6_VCID_1|B6", "B7"}, true, ‖ {"B1", "B2", "B3", "B4", "B5", "B6_VCID_2|B6", "B7"}, true, ‖ SceneBands*
scene/window_placement.cpp ‖ the window's corner taken from the wrong axis ‖ const double top = fine.georeferenced ? t[3] + y0 * t[5] : y0; ‖ const double top = fine.georeferenced ? t[3] + y0 * t[5] : x0; ‖ SceneImport*:SceneValues*:SceneGeoreferencing*
scene/window_placement.cpp ‖ the plane's georeferencing without the window's step ‖ const double step = static_cast<double>(window.size) / kPlaneSide; ‖ const double step = 1.0; ‖ SceneGeoreferencing*:GeoTiffDump*
scene/window_placement.cpp ‖ the finest band chosen as the coarsest ‖ if (std::fabs(grids[i].geoTransform[1]) < std::fabs(grids[placed.finest].geoTransform[1])) placed.finest = i; ‖ if (std::fabs(grids[i].geoTransform[1]) > std::fabs(grids[placed.finest].geoTransform[1])) placed.finest = i; ‖ SceneImport*:SceneValues*:SceneGeoreferencing*
scene/scene_request.cpp ‖ a stretch above 100 percent accepted ‖ parsed.high <= 100 ‖ parsed.high <= 1000 ‖ *SceneOptions*:*SceneLine*
scene/percentile_stretch.cpp ‖ the percentile's rank rounded down ‖ const double rank = std::ceil(percentile * static_cast<double>(count) / 100.0); ‖ const double rank = std::floor(percentile * static_cast<double>(count) / 100.0); ‖ *Stretch*:SceneValues*:SceneImport*
scene/percentile_stretch.cpp ‖ fill taking part in the stretch ‖ return std::isfinite(v) && !(hasNoData_ && v == noData_) && !(zeroIsFill_ && v == Sample{0}); ‖ return std::isfinite(v) && !(hasNoData_ && v == noData_); ‖ *Stretch*:SceneValues*:SceneImport*:SceneBands*
# --- the window's new commands
app/open_scene_command.cpp ‖ Open Scene's chooser forgets the folder ‖ sceneFolder_ = path.parent_path().string(); ‖ ∅ ‖ SceneCommands*:*SceneWindow*
app/open_scene_command.cpp ‖ a cancelled band dialog loads all the same ‖ if (dialog.DoModal() != IDOK) return; ‖ dialog.DoModal(); ‖ SceneCommands*:*SceneWindow*
app/export_commands.cpp ‖ an export's name left without its extension ‖ if (!hasType(full)) full += extension; ‖ ∅ ‖ SceneCommands*:*SceneWindow*
app/export_commands.cpp ‖ Export Band writes band 1 whatever the choice ‖ GetDocument()->m_band[band - 1].data(), "Export Band " ‖ GetDocument()->m_band[0].data(), "Export Band " ‖ SceneCommands*:*SceneWindow*
document/session_file.cpp ‖ Save replaces any small file ‖ if (status.st_size > kLargestSessionFile) return false; ‖ return true; ‖ SceneCommands*:AtomicWrites*:*SceneWindow*
document/session_file.cpp ‖ a saved session's band files not opened ‖ text += std::string(kOpenKey) + "\n"; ‖ ∅ ‖ SceneCommands*:*SceneWindow*
document/plane_export.cpp ‖ a .tif export written as raw samples ‖ if (!IsGeoTiffName(path)) { ‖ if (IsGeoTiffName(path)) { ‖ SceneCommands*:GeoTiffDump*:AtomicWrites*
scene/gdal/geotiff_writer.cpp ‖ the export without the scene's georeferencing ‖ if (made && georeference != nullptr) { ‖ if (false) { ‖ GeoTiffDump*:SceneCommands*
# --- readout and zoom
display/picture_layout.cpp ‖ the readout's last sample rounded one too low ‖ const std::int64_t c = ((std::int64_t{offset} + 1) * kPlaneSide - 1) / length; ‖ const std::int64_t c = (std::int64_t{offset} * kPlaneSide) / length; ‖ Inspection*:*Readout*:*Inspect*
display/picture_layout.cpp ‖ the readout past the picture's last pixel ‖ x > LastOffset(across) || y > LastOffset(down) ‖ x > LastOffset(across) + 1 || y > LastOffset(down) ‖ Inspection*:*Readout*:*Inspect*
display/picture_layout.cpp ‖ the kept-aspect picture not centred across ‖ const int left = (width - side) / 2, top = (height - side) / 2; ‖ const int left = 0, top = (height - side) / 2; ‖ Inspection*:*Aspect*:*Inspect*
inspect/scene_zoom.cpp ‖ a zoom about the corner, not the pointer ‖ const auto x = static_cast<long long>(std::llround(placeX - (placeX - static_cast<double>(window.x)) * ratio)); ‖ const auto x = static_cast<long long>(window.x); ‖ Inspection*:*Zoom*:*Inspect*
inspect/scene_zoom.cpp ‖ a pan the wrong way ‖ return Inside(window.x - std::llround(dx * scale), ‖ return Inside(window.x + std::llround(dx * scale), ‖ Inspection*:*Zoom*:*Pan*:*Inspect*
inspect/scene_zoom.cpp ‖ a zoomed window pushed past the band's edge ‖ window.x = Clamp(x, 0, extent[0] - window.size); ‖ window.x = Clamp(x, 0, extent[0]); ‖ Inspection*:*Zoom*:*Inspect*
inspect/scene_zoom.cpp ‖ Home's window centred on the wrong axis ‖ window.x = (extent[0] - window.size) / 2;⏎  window.y = (extent[1] - window.size) / 2; ‖ window.x = (extent[1] - window.size) / 2;⏎  window.y = (extent[0] - window.size) / 2; ‖ Inspection*:*Zoom*:*Home*:*Inspect*
inspect/scene_zoom.cpp ‖ zoom in past the smallest window ‖ std::max(std::min(kSmallestZoomWindow, window.size), window.size / 2) ‖ window.size / 2 ‖ Inspection*:*Zoom*:*Inspect*
kernels/histogram_figures.cpp ‖ an even count's median the upper middle sample ‖ : (SampleAtRank(counts, middle - 1) + SampleAtRank(counts, middle)) / 2.0; ‖ : SampleAtRank(counts, middle); ‖ Inspection*:*Figures*:*Histogram*
kernels/histogram_figures.cpp ‖ the sample standard deviation for the population's ‖ figures.standardDeviation = std::sqrt(static_cast<double>(spread) / (n * n)); ‖ figures.standardDeviation = std::sqrt(static_cast<double>(spread) / (n * (n - 1))); ‖ Inspection*:*Figures*:*Histogram*
kernels/histogram_figures.cpp ‖ the minimum taken as grey 0 always ‖ if (figures.minimum < 0) figures.minimum = g; ‖ if (figures.minimum < 0) figures.minimum = 0; ‖ Inspection*:*Figures*:*Histogram*
inspect/inspector.cpp ‖ a grey value's source range shifted by half a step ‖ const double low = range.low + (grey - 1.5) * step, high = range.low + (grey - 0.5) * step; ‖ const double low = range.low + (grey - 1) * step, high = range.low + grey * step; ‖ Inspection*:*Inspect*:*Histogram*:*SourceRange*
inspect/readout_text.cpp ‖ integral source values printed as fractions ‖ std::snprintf(text, sizeof text, value.integral ? "%.0f" : "%.6g", value.value); ‖ std::snprintf(text, sizeof text, "%.6g", value.value + 0.5); ‖ Inspection*:*Readout*:*Inspect*
inspect/inspector.cpp ‖ a zoom's load stretched by its own percentiles ‖ request.fixedStretch = scene.stretches; ‖ request.fixedStretch = {}; ‖ Inspection*:*Zoom*:*Inspect*:*Readout*
inspect/inspector.cpp ‖ a step that leaves the window as it is read again ‖ if (window == shown) return; ‖ ∅ ‖ Inspection*:*Zoom*:*Inspect*
inspect/inspector.cpp ‖ Keep Aspect Ratio leaves the picture in its old layout ‖ RedrawPictureInNewLayout(view, document, shown.red, shown.green, shown.blue); ‖ ∅ ‖ Inspection*:*Aspect*:*Inspect*
scene/gdal/band_reader.cpp ‖ a fixed stretch ignored ‖ : job_(job), stretch_(stretch), fixed_(fixed), ‖ : job_(job), stretch_(stretch), fixed_(), ‖ Inspection*:*Zoom*:*Stretch*:SceneImport*
scene/gdal/scene_import.cpp ‖ the planes' stretches not kept ‖ scene.stretches[jobs[i].plane] = loads[i]->Range(); ‖ ∅ ‖ Inspection*:*Zoom*:*Inspect*:*Histogram*
scene/percentile_stretch.cpp ‖ a counted stretch's fixed range ignored ‖ const double lo = fixed ? fixed->low : ValueOfRank<Sample>(rankCounts, PercentileRank(stretch.low, rankTotal)); ‖ const double lo = ValueOfRank<Sample>(rankCounts, PercentileRank(stretch.low, rankTotal)); ‖ *Stretch*:Inspection*:*Zoom*
scene/gdal/scene_probe_reader.cpp ‖ the readout at the sample's corner, not its centre ‖ const double u = column + 0.5, v = row + 0.5; ‖ const double u = column, v = row; ‖ *Readout*:Inspection*:*Probe*
scene/gdal/scene_probe_reader.cpp ‖ longitude and latitude swapped ‖ place.lonLat = std::array<double, 2>{x, y}; ‖ place.lonLat = std::array<double, 2>{y, x}; ‖ *Readout*:Inspection*:*Probe*
scene/gdal/scene_probe_reader.cpp ‖ Level-2 values left in DN ‖ if (band.scale) sample = sample * band.scale->multiply + band.scale->add; ‖ ∅ ‖ *Readout*:Inspection*:*Probe*
scene/gdal/scene_probe_reader.cpp ‖ the source pixel rounded, not floored ‖ place.sourcePixel = std::array<long long, 2>{static_cast<long long>(std::floor(fineX)), ‖ place.sourcePixel = std::array<long long, 2>{static_cast<long long>(std::round(fineX)), ‖ *Readout*:Inspection*:*Probe*
session/session_recorder.cpp ‖ a window starting with the aspect kept records nothing of it ‖ void SessionRecorder::StartsWithAspectKept() { Write(std::string(ViewSettingWordOf(ID_VIEW_KEEP_ASPECT)) + " on\n"); } ‖ void SessionRecorder::StartsWithAspectKept() {} ‖ Inspection*:*Record*
# --- tests made strong: the metadata reader's work, the transfer references, the plain kernels,
# the picking table, the demonstration scene's properties, the workers' completion guarantee
scene/gdal/landsat_metadata.cpp ‖ a repeated band name looked for in the list read so far ‖ if (!seen_.insert(name).second) return; ‖ if (std::any_of(metadata_.bands.begin(), metadata_.bands.end(), [&](const LandsatBandFile& band) { return band.name == name; })) return; ‖ ctest:MetadataWork
scene/gdal/landsat_metadata.cpp ‖ a JSON object's children fetched afresh for each child ‖ for (const CPLJSONObject& child : object.GetChildren()) { ‖ for (std::size_t i = 0; i < object.GetChildren().size(); ++i) {⏎    const CPLJSONObject child = object.GetChildren()[i]; ‖ ctest:MetadataWork
kernels/transfer_div_n.cpp ‖ y=(x)/n divides n by d before the product ‖ return StoreByte(std::ceil((static_cast<double>(x) * n) / d)); ‖ return StoreByte(std::ceil(static_cast<double>(x) * (n / d))); ‖ Transfer*:DivN*
kernels/transfer_div_n.cpp ‖ y=(x)/n's scale keeps the sign of n ‖ return (n > -1.0 && n < 1.0) ? 1.0 : std::fabs(n); ‖ return (n > -1.0 && n < 1.0) ? 1.0 : n; ‖ Transfer*:DivN*
kernels/transfer_pow_n.cpp ‖ y=(x)^n multiplies by 255 before it divides ‖ StoreByte((std::pow(static_cast<double>(i), n) / divisor) * 255.0) ‖ StoreByte(std::pow(static_cast<double>(i), n) * 255.0 / divisor) ‖ Transfer*:PowN*
kernels/transfer_pow_n.cpp ‖ y=(x)^n divides by 255^n for a negative n too ‖ return n >= 0.0 ? std::pow(255.0, n) : 1.0; ‖ return std::pow(255.0, n); ‖ Transfer*:PowN*
kernels/transfer_log.cpp ‖ y=log(x) divided by log 256 ‖ const double divisor = std::log(255.0); ‖ const double divisor = std::log(256.0); ‖ Transfer*
kernels/transfer_exp_n.cpp ‖ y=exp(nx) as exp(n) to the power x ‖ StoreByte((std::exp(static_cast<double>(i) * n) / divisor) * 255.0) ‖ StoreByte((std::pow(std::exp(n), i) / divisor) * 255.0) ‖ Transfer*
kernels/transfer_exp_n.cpp ‖ y=exp(nx)'s divisor taken at 256 ‖ return n >= 0.0 ? std::exp(n * 255.0) : 1.0; ‖ return n >= 0.0 ? std::exp(n * 256.0) : 1.0; ‖ Transfer*
kernels/plane_picture.h ‖ a picture's pixel positions rounded, not truncated ‖ std::int64_t{sample} * (side - 2 * kPictureInset) / kPlaneSide) ‖ (std::int64_t{sample} * (side - 2 * kPictureInset) + kPlaneSide / 2) / kPlaneSide) ‖ RewrittenKernels*
kernels/oif.cpp ‖ the OIF's means divided by N - 1 ‖ mean[a] = sums.sum[a] * kInverseSampleCount; ‖ mean[a] = sums.sum[a] / 4194303.0; ‖ RewrittenKernels*
ops/contrast_enhancement.cpp ‖ re-arming the stretch leaves the maximum awaited ‖ document.m_waitMax = 0; ‖ ∅ ‖ PickingSession*
picking/histogram_picking.cpp ‖ a served correction stays armed ‖ document.m_waitRadMin = 0; ‖ ∅ ‖ PickingSession*
document/demo_scene.cpp ‖ the demonstration scene without its road ‖ if (road > -7440 && road < 7440) { ‖ if (road > -7440 && road < -7440) { ‖ DemoScene.Shows*
document/demo_scene.cpp ‖ the demonstration town without its streets ‖ if ((x & 63) < 4 || (y & 63) < 4) cell(kAsphalt, 0); ‖ if (false) cell(kAsphalt, 0); ‖ DemoScene.Shows*
document/demo_scene.cpp ‖ the demonstration river a trickle ‖ const int halfWidth = 9 + riverWidth_[y] / 64; ‖ const int halfWidth = riverWidth_[y] / 128; ‖ DemoScene.Shows*
document/demo_scene.cpp ‖ the demonstration forest dark in the near infrared ‖ {9, 9, 5, 76, 36, 11},      // forest ‖ {9, 9, 5, 26, 36, 11},      // forest ‖ DemoScene.Shows*
document/demo_scene.cpp ‖ blue without its haze offset ‖ constexpr int kOffset[6] = {52, 20, 15, 12, 15, 13}; ‖ constexpr int kOffset[6] = {20, 20, 15, 12, 15, 13}; ‖ DemoScene.Shows*
document/demo_scene.cpp ‖ demonstration water as warm as the town ‖ constexpr int kTemperature[kCoverCount] = {108, 118, ‖ constexpr int kTemperature[kCoverCount] = {148, 118, ‖ DemoScene.Shows*
document/demo_scene.cpp ‖ the fields in one row of parcels ‖ const int parcelRow = y / 80; ‖ const int parcelRow = 0; ‖ DemoScene.Shows*
kernels/parallel_tasks.cpp ‖ a call returns before its workers have left it ‖ left_.wait(lock, [&] { return job.workers == 0; }); ‖ ∅ ‖ *WorkersLeave*
kernels/parallel_tasks.cpp ‖ the workers inside a call not counted ‖ ++job->workers; ‖ ∅ ‖ *WorkersLeave*
# --- the newest code's survivors: Copy's text, the pins, the profile's order, the source range's
# end greys, a saved session's quoted paths, GDAL-scaled values, the recorder's leave
inspect/readout_fields.cpp ‖ Copy's map place gives map x for map y ‖ return Format("%.3f, %.3f", (*readout.place->map)[0], (*readout.place->map)[1]); ‖ return Format("%.3f, %.3f", (*readout.place->map)[0], (*readout.place->map)[0]); ‖ ReadoutFields*:CopiedText*:SceneReadout*:PhysicalReadout*:*PixelDock*:*InspectionReplay*
inspect/readout_fields.cpp ‖ a value not known written as an empty cell ‖ std::string OrMissing(const std::optional<std::string>& text) { return text ? *text : kMissing; } ‖ std::string OrMissing(const std::optional<std::string>& text) { return text ? *text : ""; } ‖ ReadoutFields*:CopiedText*:SceneReadout*:PhysicalReadout*:*PixelDock*:*InspectionReplay*
inspect/readout_fields.cpp ‖ Copy writes an empty cell for a value not known ‖ for (std::size_t i = 0; i < cells.size(); ++i) text += (i == 0 ? "" : "\t") + cells[i]; ‖ for (std::size_t i = 0; i < cells.size(); ++i) text += (i == 0 ? "" : "\t") + (cells[i] == kMissing ? std::string() : cells[i]); ‖ ReadoutFields*:CopiedText*:SceneReadout*:PhysicalReadout*:*PixelDock*:*InspectionReplay*
inspect/readout_fields.cpp ‖ each copy repeats the copies before it, heads and all ‖ std::string text;⏎  const auto line ‖ static std::string text;⏎  const auto line ‖ ReadoutFields*:CopiedText*:SceneReadout*:PhysicalReadout*:*PixelDock*:*InspectionReplay*
inspect/readout_fields.cpp ‖ Copy repeats a table's heads before every row ‖ for (const std::vector<std::string>& row : table.rows) line(row); ‖ for (const std::vector<std::string>& row : table.rows) line(table.heads), line(row); ‖ ReadoutFields*:CopiedText*:SceneReadout*:PhysicalReadout*:*PixelDock*:*InspectionReplay*
inspect/inspector.cpp ‖ a sixth pin kept ‖ if (pins_.size() >= static_cast<std::size_t>(kMostPins)) pins_.erase(pins_.begin()); ‖ if (pins_.size() > static_cast<std::size_t>(kMostPins)) pins_.erase(pins_.begin()); ‖ ProfilePins*:*InspectionReplay*:*PixelDock*
inspect/profile_plot.cpp ‖ the profile's bands in plane order, not by wavelength ‖ std::sort(part->bands.begin(), part->bands.end(), BandBefore); ‖ ∅ ‖ Profile*
inspect/profile_plot.cpp ‖ the profile's bands without a wavelength before those with one ‖ if (aKnown != bKnown) return aKnown; ‖ if (aKnown != bKnown) return bKnown; ‖ Profile*
inspect/inspector.cpp ‖ grey 1's source range ends at the low percentile ‖ if (grey == 1) return "..." + Figure(high); ‖ if (grey == 1) return "..." + Figure(range.low); ‖ HistogramSourceRange*:Inspection*:*Histogram*
inspect/inspector.cpp ‖ grey 255's source range starts at the high percentile ‖ if (grey == 255) return Figure(low) + "..."; ‖ if (grey == 255) return Figure(range.high) + "..."; ‖ HistogramSourceRange*:Inspection*:*Histogram*
inspect/inspector.cpp ‖ greys 1 and 255 given a closed source range ‖ if (grey == 1) return "..." + Figure(high);⏎  if (grey == 255) return Figure(low) + "..."; ‖ ∅ ‖ HistogramSourceRange*:Inspection*:*Histogram*
document/session_file.cpp ‖ a saved session's band files written unquoted ‖ text += "file " + session_log::Quote(file) + "\n"; ‖ text += "file " + file + "\n"; ‖ SavedSession*:SaveSession*:SessionFile*:*SavedView*
document/session_file.cpp ‖ a saved session's band files quoted without escapes ‖ text += "file " + session_log::Quote(file) + "\n"; ‖ text += "file \"" + file + "\"\n"; ‖ SavedSession*:SaveSession*:SessionFile*:*SavedView*
document/loaded_source.cpp ‖ a saved scene's files quoted without escapes ‖ for (const std::string& file : source.scene.files) line += " " + session_log::Quote(file); ‖ for (const std::string& file : source.scene.files) line += " \"" + file + "\""; ‖ SavedSession*:SaveSession*:SessionFile*:*SavedView*:*Recent*
inspect/readout_text.cpp ‖ a GDAL-scaled band's value printed as a whole number ‖ std::snprintf(text, sizeof text, value.integral ? "%.0f" : "%.6g", value.value); ‖ std::snprintf(text, sizeof text, value.wholeSamples ? "%.0f" : "%.6g", value.value); ‖ ScaledSourceValues*:SceneReadout*:*Readout*:*Probe*
scene/gdal/scene_probe_reader.cpp ‖ the probe takes a GDAL-scaled band's values for whole numbers ‖ value.integral = band.integralType && !band.scale && band.gdalScale == 1 && band.gdalOffset == 0; ‖ value.integral = band.integralType && !band.scale; ‖ ScaledSourceValues*:SceneReadout*:*Readout*:*Probe*
scene/gdal/scene_probe_reader.cpp ‖ the probe leaves out the file's own scale and offset ‖ else sample = sample * band.gdalScale + band.gdalOffset; ‖ ∅ ‖ ScaledSourceValues*:SceneReadout*:*Readout*:*Probe*
session/session_recorder.cpp ‖ the last move kept after the pointer leaves the view ‖ leftAt_ = move_;⏎      move_.reset(); ‖ leftAt_ = move_; ‖ *InspectionRecord*:RecorderTest*:*Record*
session/session_recorder.cpp ‖ a pin elsewhere after the pointer left writes the move it left at ‖ if (!move_ && leftAt_ == event.point) move_ = leftAt_; ‖ if (!move_ && leftAt_) move_ = leftAt_; ‖ *InspectionRecord*:RecorderTest*:*Record*
platform/qt/qt_view_widget.cpp ‖ a move back where the pointer left the view not told ‖ lastMove_.reset();⏎  Inspect({InspectionEvent::Kind::Leave, {}, 0, 0}); ‖ Inspect({InspectionEvent::Kind::Leave, {}, 0, 0}); ‖ InspectionInput*:*Record*
# --- index and mask planes by the load's footprints
kernels/plane_footprints.h ‖ a sample masked at exactly half of its weight ‖ return 2 * maskedWeight > weight; ‖ return 2 * maskedWeight >= weight; ‖ PlaneFootprints*:MaskReduction*:SceneMask*
kernels/plane_footprints.cpp ‖ a footprint's edge pixels weighing whole ‖ f.firstWeight = 1 - (start - static_cast<double>(f.first));⏎    f.lastWeight = 1 - (static_cast<double>(f.end) - stop); ‖ f.firstWeight = 1;⏎    f.lastWeight = 1; ‖ PlaneFootprints*:PlaneReduction*:MaskReduction*
# --- the VRT rule's survivors and the workers' completion
scene/gdal/safe_open.cpp ‖ a VRT naming one file twice refused ‖ auto found = context_.checked.find(*real); ‖ if (context_.checked.contains(*real)) {⏎      reason = "its VRT names a file twice";⏎      return false;⏎    }⏎    auto found = context_.checked.find(*real); ‖ SceneValues*:CraftedScene*
scene/gdal/safe_open.cpp ‖ the VRT mark looked for in the first 64 bytes only ‖ constexpr std::size_t kHeaderBytes = 1024; ‖ constexpr std::size_t kHeaderBytes = 64; ‖ CraftedScene*:SceneErrors*
kernels/parallel_tasks.cpp ‖ a call returns before its workers leave the job ‖ left_.wait(lock, [&] { return job.workers == 0; }); ‖ ∅ ‖ WorkersLeaveBeforeTheCallReturns*:ParallelTasks*
# --- the tables' rows, each reached from the row alone
ops/filter_table.cpp ‖ a filter row shows another filter's result ‖ {OP_MIN, ID_FILTER_MINIMUM, ID_FILTER_MINIMUM_DISPLAY, ‖ {OP_MIN, ID_FILTER_MINIMUM, ID_FILTER_MAXIMUM_DISPLAY, ‖ FilterRows*
kernels/spectral_index.cpp ‖ an index row's text not what it computes ‖ {"EVI", "2.5 * (nir - red) / (nir + 6 * red - 7.5 * blue + 1)", ‖ {"EVI", "2.5 * (nir - red) / (nir + 6 * red - 7 * blue + 1)", ‖ IndexRows*
scene/sensors.cpp ‖ a sensor's role names a band it lacks ‖ {"B1", "B2", "B3", "B4", "B5", "B6", "B7"}, true, {"B1", "B2", "B3", "B4", "B5", "B7"}}, ‖ {"B1", "B2", "B3", "B4", "B5", "B6", "B7"}, true, {"B1", "B2", "B3", "B4", "B5", "B9"}}, ‖ SensorRows*
# --- an Imagine file's entries, walked before GDAL allocates their data
scene/gdal/imagine_entries.cpp ‖ an Imagine entry's data beyond the file let through ‖ if (dataSize > 0 && entry[kData] + dataSize > size) ‖ if (false) ‖ CraftedScene*
EOF
}

# Bash's own replacement keeps the file byte for byte apart from the planted text.
plant() {  # plant FILE TEXT FAULT: 0 when planted, 1 when TEXT is not in FILE
  local file=$1 text=$2 fault=$3 contents
  IFS= read -r -d '' contents <"$file" || true
  [[ $contents == *"$text"* ]] || return 1
  printf '%s' "${contents/"$text"/"$fault"}" >"$file"
}

start_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local fifo number=""
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 30 number <"$fifo" || true
  rm -f "$fifo"
  [ -n "$number" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$number"
}

backup=$(mktemp -d)
planted=""
xvfb_pid=""
restore() {
  if [ -n "$planted" ]; then cp "$backup/original" "$planted"; planted=""; fi
}
trap 'restore; rm -rf "$backup"; [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZANDREL_BENCH=OFF >/dev/null
echo "Building the tree as it is..."
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null
start_display
export QT_QPA_PLATFORM=xcb

run_tests() {  # run_tests FILTER: 0 when every selected test passes
  local filter=$1
  if [[ $filter == ctest:* ]]; then
    (cd "$build" && ctest -R "${filter#ctest:}" --output-on-failure) >"$backup/log" 2>&1
    return
  fi
  # A pattern matches a test under any instantiation's prefix too (Sources/SceneBands.X/Case).
  local pattern patterns=()
  IFS=: read -ra patterns <<<"$filter"
  filter=""
  for pattern in "${patterns[@]}"; do filter+="${filter:+:}${pattern/#[!*]/*${pattern:0:1}}"; done
  "$build/tests/zandrel_tests" --gtest_filter="$filter" >"$backup/log" 2>&1 || return 1
  "$build/tests/zandrel_window_tests" --gtest_filter="$filter" >>"$backup/log" 2>&1 || return 1
  # A filter that selects nothing checks nothing: that is no survival.
  if [ "$(grep -c '^\[==========\] Running 0 tests' "$backup/log")" -eq 2 ]; then return 2; fi
}

caught=0 survived=0 unplanted=0 position=0
printf '| fault | file | result |\n|---|---|---|\n'
trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; printf '%s' "${s%"${s##*[![:space:]]}"}"; }
field() { trim "${rest%%‖*}"; }  # the next field of rest
while IFS= read -r rest; do
  [[ -z $rest || $rest == \#* ]] && continue
  file=$(field); rest=${rest#*‖}
  what=$(field); rest=${rest#*‖}
  text=$(field); rest=${rest#*‖}
  fault=$(field); rest=${rest#*‖}
  filter=$(trim "$rest")
  [[ -n $only && $file != *$only* && $what != *$only* ]] && continue
  position=$((position + 1))
  (( (position - shard_index) % shard_count == 0 )) || continue
  text=${text//⏎/$'\n'}
  fault=${fault//⏎/$'\n'}
  [[ $fault == ∅ ]] && fault=""
  cp "$file" "$backup/original"
  planted=$file
  if ! plant "$file" "$text" "$fault"; then
    restore
    printf '| %s | `%s` | not planted: the text is gone |\n' "$what" "$file"
    unplanted=$((unplanted + 1))
    continue
  fi
  result=""
  if ! cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >"$backup/log" 2>&1; then
    result="not planted: it does not build"
    unplanted=$((unplanted + 1))
  else
    status=0
    run_tests "$filter" || status=$?
  fi
  if [ -n "${result:-}" ]; then
    :
  elif [ "$status" -eq 0 ]; then
    result="**survived** ($filter)"
    survived=$((survived + 1))
  elif [ "$status" -eq 2 ]; then
    result="not checked: no test matches $filter"
    unplanted=$((unplanted + 1))
  else
    failed=$( (grep -E '^\[  FAILED  \] [A-Za-z]' "$backup/log" | sed -E 's/^\[  FAILED  \] //; s/ \(.*//; s/, +where GetParam.*//'
               grep -oE '[0-9]+ - [^ ]+ \(Failed\)' "$backup/log" | sed -E 's/^[0-9]+ - //; s/ \(Failed\)//') |
             sort -u | sed -n '1,3p' | paste -sd, - | sed 's/,/, /g') || true
    result="caught: ${failed:-a test failed}"
    caught=$((caught + 1))
  fi
  restore
  printf '| %s | `%s` | %s |\n' "$what" "$file" "$result"
done < <(faults)
# Leave the build as the tree is.
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null
echo
echo "caught $caught, survived $survived, not planted $unplanted"

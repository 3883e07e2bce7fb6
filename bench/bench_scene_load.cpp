// Loading a Landsat 8 scene at the default window (the centred square of seven UInt16 bands,
// resampled to 2048 x 2048 and stretched), beside what bounds it, measured in the same run:
//   - a peer that writes the same planes with GDAL's tools: per band, `gdal_translate -srcwin
//     (the window) -outsize 2048 2048 -r average -scale LOW HIGH 1 255 -ot Byte` of a VRT that
//     marks 0 as nodata (`gdal_translate -of VRT -a_nodata 0`, made once), LOW and HIGH the
//     program's percentiles of that band; the seven one after another and all seven at once;
//   - the decode floor: every block under the window of the seven bands decoded once
//     (GDALReadBlock: deflate and predictor, no resampling, no copy), the block rows of all bands
//     shared by as many threads as cores: the least that any reader of the files does.
// Each on all the cores this process may use (`cores:0`) and on the first one, two and three of
// them (`cores:1`, `:2`, `:3`: the process and every thread or program it starts held to them).
// `cpu_s` is the processor time of the whole process (or of the programs started) per load; the
// real time is the row's time. A fresh load forgets the last load's samples first (outside the
// time), which a load of the same window would otherwise take as they are.
// The view's steps (`BM_ViewStep...`): a window of 2,048 pixels moved by half its width, and one of
// 1,900 (two zooms in) moved by a quarter of it, each beside a fresh load of the same windows.
// Two scenes, made once per run in the temporary folder as Collection 2 ships them (one tiled,
// deflate-compressed GeoTIFF per band with fill 0 around a slanted footprint, and an MTL file):
// the full 7,600 x 7,800 scene (some 470 MB) and a small one of 1,024 x 1,024, which is enlarged.
// The `Program` rows run the program itself (`zandrel --script EMPTY`, with the scene, --demo or
// nothing): its start, the module's loading, the load, its exit; and its peak resident memory,
// `peak_MiB`. `BM_ScenesThroughParallel` runs the README's many-scenes recipe through GNU parallel.
// Nothing is left in the temporary folder.
#include <benchmark/benchmark.h>
#include <cpl_string.h>
#include <gdal.h>
#include <ogr_srs_api.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "scene/gdal/step_cache.h"
#include "scene/scene_import.h"

namespace {

using namespace zandrel;

constexpr int kRowsPerWrite = 256;
const char* const kProduct = "LC08_L1TP_190026_20230611_20230614_02_T1";
const std::vector<int> kBands = {2, 3, 4, 5, 6, 7, 10};

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ (seed + 1) * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  return h;
}

// Smooth land-like fields with sensor noise inside a footprint slanted like a Landsat path.
std::uint16_t Sample(int band, int x, int y, int width, int height) {
  const int left = width * 400 / 7600 + y / 8, right = width - width * 900 / 7600 + y / 8;
  const int margin = height * 120 / 7800;
  if (x < left || x > right || y < margin || y > height - margin) return 0;
  const double field = std::sin(x / 310.0 + band) * std::cos(y / 270.0 - band) + 0.5 * std::sin((x + y) / 97.0);
  return static_cast<std::uint16_t>(9000 + 1800 * band + 2500 * field + (Hash(x, y, band) & 255));
}

std::string BandPath(const std::filesystem::path& folder, int band) {
  return (folder / (std::string(kProduct) + "_B" + std::to_string(band) + ".TIF")).string();
}

void WriteBand(const std::filesystem::path& folder, int band, int width, int height) {
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  char** options = nullptr;
  for (const char* option : {"TILED=YES", "BLOCKXSIZE=256", "BLOCKYSIZE=256", "COMPRESS=DEFLATE", "PREDICTOR=2"})
    options = CSLAddString(options, option);
  GDALDatasetH dataset = GDALCreate(driver, BandPath(folder, band).c_str(), width, height, 1, GDT_UInt16, options);
  CSLDestroy(options);
  double transform[6] = {300000, 30, 0, 5400000, 0, -30};
  GDALSetGeoTransform(dataset, transform);
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRImportFromEPSG(srs, 32633);
  char* wkt = nullptr;
  OSRExportToWkt(srs, &wkt);
  GDALSetProjection(dataset, wkt);
  CPLFree(wkt);
  OSRDestroySpatialReference(srs);
  std::vector<std::uint16_t> rows(static_cast<std::size_t>(width) * kRowsPerWrite);
  for (int top = 0; top < height; top += kRowsPerWrite) {
    const int count = std::min(kRowsPerWrite, height - top);
    for (int r = 0; r < count; ++r)
      for (int x = 0; x < width; ++x)
        rows[static_cast<std::size_t>(r) * width + x] = Sample(band, x, top + r, width, height);
    if (GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Write, 0, top, width, count, rows.data(), width, count,
                     GDT_UInt16, 0, 0) != CE_None)
      std::abort();
  }
  GDALClose(dataset);
}

// A scene's folder, made on first use and removed at exit; with ZANDREL_BENCH_SCENE_DIR set, made
// in that folder (or taken from it, when its metadata file is there) and kept, for timing the
// window by hand on the same scene.
class LandsatScene {
 public:
  static const LandsatScene& Full() {
    static const LandsatScene scene(7600, 7800);
    return scene;
  }
  static const LandsatScene& Small() {
    static const LandsatScene scene(1024, 1024);
    return scene;
  }
  const std::filesystem::path& Folder() const { return folder_; }
  std::string Metadata() const { return (folder_ / (std::string(kProduct) + "_MTL.txt")).string(); }
  // The default window: the largest square centred in the band.
  int Side() const { return std::min(width_, height_); }
  int Top() const { return (height_ - Side()) / 2; }
  int Left() const { return (width_ - Side()) / 2; }

 private:
  LandsatScene(int width, int height)
      : folder_(KeptFolder(width).value_or(std::filesystem::temp_directory_path() /
                                            ("zandrel-bench-landsat-" + std::to_string(width) + "-" +
                                             std::to_string(::getpid())))),
        width_(width),
        height_(height),
        kept_(KeptFolder(width).has_value()) {
    GDALAllRegister();
    if (kept_ && std::filesystem::exists(Metadata())) return;
    std::filesystem::create_directories(folder_);
    const auto start = std::chrono::steady_clock::now();
    {
      std::vector<std::jthread> writers;
      for (int band : kBands) writers.emplace_back([this, band] { WriteBand(folder_, band, width_, height_); });
    }
    std::ofstream metadata(Metadata());
    metadata << "GROUP = LANDSAT_METADATA_FILE\n  GROUP = PRODUCT_CONTENTS\n";
    for (int band : kBands)
      metadata << "    FILE_NAME_BAND_" << band << " = \"" << kProduct << "_B" << band << ".TIF\"\n";
    metadata << "  END_GROUP = PRODUCT_CONTENTS\n  GROUP = IMAGE_ATTRIBUTES\n    SPACECRAFT_ID = \"LANDSAT_8\"\n"
             << "    SENSOR_ID = \"OLI_TIRS\"\n  END_GROUP = IMAGE_ATTRIBUTES\nEND_GROUP = LANDSAT_METADATA_FILE\nEND\n";
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "made the Landsat 8 scene (7 x %d x %d UInt16) in %s in %.1f s\n", width_, height_,
                 folder_.c_str(), seconds);
  }
  ~LandsatScene() {
    std::error_code ignored;
    if (!kept_) std::filesystem::remove_all(folder_, ignored);
  }

  static std::optional<std::filesystem::path> KeptFolder(int width) {
    const char* folder = std::getenv("ZANDREL_BENCH_SCENE_DIR");
    if (folder == nullptr || *folder == '\0') return std::nullopt;
    return std::filesystem::path(folder) / ("landsat-" + std::to_string(width));
  }

  std::filesystem::path folder_;
  int width_;
  int height_;
  bool kept_;
};

const LandsatScene& SceneOf(const benchmark::State& state) {
  return state.range(0) == 0 ? LandsatScene::Full() : LandsatScene::Small();
}

// Holds this thread, and every thread and program it starts meanwhile, to the first `cores` of
// the processors it may use; 0 leaves it on all of them.
class FirstCores {
 public:
  explicit FirstCores(int cores) : pinned_(cores > 0) {
    if (!pinned_) return;
    sched_getaffinity(0, sizeof(saved_), &saved_);
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu)
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &some);
        ++taken;
      }
    sched_setaffinity(0, sizeof(some), &some);
  }
  ~FirstCores() {
    if (pinned_) sched_setaffinity(0, sizeof(saved_), &saved_);
  }
  FirstCores(const FirstCores&) = delete;
  FirstCores& operator=(const FirstCores&) = delete;

 private:
  bool pinned_;
  cpu_set_t saved_{};
};

int UsableCores() {
  cpu_set_t allowed;
  return sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The processor time of the process (or of the programs it ran) over a row, per iteration.
class CpuCounter {
 public:
  CpuCounter(benchmark::State& state, int who) : state_(state), who_(who), start_(CpuSeconds(who)) {}
  ~CpuCounter() {
    state_.counters["cpu_s"] = benchmark::Counter(CpuSeconds(who_) - start_, benchmark::Counter::kAvgIterations);
  }
  CpuCounter(const CpuCounter&) = delete;
  CpuCounter& operator=(const CpuCounter&) = delete;

 private:
  benchmark::State& state_;
  int who_;
  double start_;
};

// A load of the same window again would take the last load's samples as they are: a fresh load
// forgets them first, outside the time.
void ForgetLastStep(benchmark::State& state) {
  state.PauseTiming();
  gdal::TakeKeptPlanes();
  state.ResumeTiming();
}

// args: scene (0 full, 1 small), cores (0 all, else the first that many)
void SceneArgs(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"small", "cores"});
  for (int cores : {0, 1, 2, 3}) bench->Args({0, cores});
  bench->Args({1, 0})->Args({1, 1});
  bench->Unit(benchmark::kMillisecond)->Iterations(3);
}

// The planes in the order of kBands, so that plane i is read from band kBands[i].
SceneRequest BandOrderRequest(const LandsatScene& scene) {
  SceneRequest request;
  request.files = {scene.Metadata()};
  for (int band : kBands) request.bands.push_back("B" + std::to_string(band));
  return request;
}

void BM_LoadLandsatScene(benchmark::State& state) {
  const LandsatScene& scene = SceneOf(state);
  SceneRequest request;
  request.files = {scene.Metadata()};
  const FirstCores pin(static_cast<int>(state.range(1)));
  const CpuCounter cpu(state, RUSAGE_SELF);
  for (auto _ : state) {
    ForgetLastStep(state);
    SceneLoadResult result = LoadScene(request);
    if (!result) {
      state.SkipWithError(SceneLoadMessage(result.Error()).c_str());
      break;
    }
    benchmark::DoNotOptimize(result.Scene().planes.get());
  }
}
BENCHMARK(BM_LoadLandsatScene)->Apply(SceneArgs)->UseRealTime();

// Steps of the view over the full scene, as the window's zoom and pan read them: each loads a
// window of `size` pixels with the first load's stretch, along a path through the scene, each
// `step` pixels on from the last (right along a row, down, left along the next, as a user pans). A
// step that moves the window by whole plane samples reads only the exposed strips; `fresh` forgets
// the last step first, which gives the time of a fresh load of the same windows.
void ViewSteps(benchmark::State& state, long long size, long long step, bool fresh) {
  const LandsatScene& scene = LandsatScene::Full();
  SceneRequest request;
  request.files = {scene.Metadata()};
  SceneLoadResult first = LoadScene(request);
  if (!first) {
    state.SkipWithError(SceneLoadMessage(first.Error()).c_str());
    return;
  }
  request.fixedStretch = first.Scene().stretches;
  const FirstCores cores(static_cast<int>(state.range(0)));
  const long long across = (7600 - 400 - size) / step + 1;
  long long at = 0;
  // The path's first window, read before the row's time.
  request.window = SceneWindow{200, 600, size};
  if (!LoadScene(request)) return;
  const CpuCounter cpu(state, RUSAGE_SELF);
  for (auto _ : state) {
    ++at;
    const long long row = (at / across) % 4, along = at % across;
    request.window = SceneWindow{200 + (row % 2 == 0 ? along : across - 1 - along) * step, 600 + row * step, size};
    if (fresh) ForgetLastStep(state);
    SceneLoadResult result = LoadScene(request);
    if (!result) {
      state.SkipWithError(SceneLoadMessage(result.Error()).c_str());
      break;
    }
    benchmark::DoNotOptimize(result.Scene().planes.get());
  }
}

// args: cores (0 all, else the first that many)
void ViewStepArgs(benchmark::internal::Benchmark* bench) {
  bench->ArgName("cores")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();
}

// At native resolution: a window of 2,048 pixels, half a window a step.
void BM_ViewStepAtNativeResolution(benchmark::State& state) { ViewSteps(state, 2048, 1024, false); }
BENCHMARK(BM_ViewStepAtNativeResolution)->Apply(ViewStepArgs);
void BM_ViewStepAtNativeResolutionFresh(benchmark::State& state) { ViewSteps(state, 2048, 1024, true); }
BENCHMARK(BM_ViewStepAtNativeResolutionFresh)->Apply(ViewStepArgs);

// Two zooms in from the whole scene: a window of 1,900 pixels, enlarged, a quarter of it (475
// pixels, 512 plane samples) a step, as an arrow key pans.
void BM_ViewStepZoomedTwice(benchmark::State& state) { ViewSteps(state, 1900, 475, false); }
BENCHMARK(BM_ViewStepZoomedTwice)->Apply(ViewStepArgs);
void BM_ViewStepZoomedTwiceFresh(benchmark::State& state) { ViewSteps(state, 1900, 475, true); }
BENCHMARK(BM_ViewStepZoomedTwiceFresh)->Apply(ViewStepArgs);

// The program's percentiles of each band, in the order of kBands, from one load.
const std::vector<StretchRange>& ProgramStretches(const LandsatScene& scene) {
  static std::map<const LandsatScene*, std::vector<StretchRange>> found;
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  std::vector<StretchRange>& ranges = found[&scene];
  if (ranges.empty()) {
    SceneLoadResult result = LoadScene(BandOrderRequest(scene));
    for (int k = 0; result && k < static_cast<int>(kBands.size()); ++k)
      ranges.push_back(result.Scene().stretches[k].value_or(StretchRange{}));
  }
  return ranges;
}

// The resampling of the default window as the program takes it, by gdal_translate's name.
const char* ProgramResampling(const LandsatScene& scene) {
  const double side = scene.Side();
  switch (gdal::PlaneResampling({0, 0, side, side})) {
    case GRIORA_Average: return "average";
    case GRIORA_Bilinear: return "bilinear";
    default: return "near";
  }
}

// The peer: the seven bands' planes as the program writes them, with GDAL's tools.
void TranslateSevenBands(benchmark::State& state, bool parallel) {
  const LandsatScene& scene = SceneOf(state);
  const std::vector<StretchRange>& ranges = ProgramStretches(scene);
  if (ranges.size() != kBands.size()) {
    state.SkipWithError("the scene could not be loaded");
    return;
  }
  std::vector<std::string> commands;
  for (std::size_t i = 0; i < kBands.size(); ++i) {
    const std::string marked = (scene.Folder() / ("marked" + std::to_string(i) + ".vrt")).string();
    if (!std::filesystem::exists(marked) &&
        std::system(("gdal_translate -q -of VRT -a_nodata 0 '" + BandPath(scene.Folder(), kBands[i]) + "' '" +
                     marked + "'").c_str()) != 0) {
      state.SkipWithError("gdal_translate could not make the VRT");
      return;
    }
    char scale[96];
    std::snprintf(scale, sizeof scale, "%.17g %.17g 1 255", ranges[i].low, ranges[i].high);
    commands.push_back("gdal_translate -q -srcwin " + std::to_string(scene.Left()) + " " + std::to_string(scene.Top()) +
                       " " + std::to_string(scene.Side()) + " " + std::to_string(scene.Side()) +
                       " -outsize 2048 2048 -r " + ProgramResampling(scene) + " -scale " + scale + " -ot Byte '" +
                       marked + "' '" + (scene.Folder() / ("translated" + std::to_string(i) + ".tif")).string() +
                       "'");
  }
  const FirstCores pin(static_cast<int>(state.range(1)));
  const CpuCounter cpu(state, RUSAGE_CHILDREN);
  for (auto _ : state) {
    std::vector<int> statuses(kBands.size(), 0);
    const auto translate = [&](std::size_t i) { statuses[i] = std::system(commands[i].c_str()); };
    if (parallel) {
      std::vector<std::jthread> runs;
      for (std::size_t i = 0; i < kBands.size(); ++i) runs.emplace_back(translate, i);
    } else {
      for (std::size_t i = 0; i < kBands.size(); ++i) translate(i);
    }
    for (int status : statuses)
      if (status != 0) {
        state.SkipWithError("gdal_translate failed");
        return;
      }
  }
}

void BM_GdalTranslateSevenBands(benchmark::State& state) { TranslateSevenBands(state, false); }
BENCHMARK(BM_GdalTranslateSevenBands)->Apply(SceneArgs)->UseRealTime();

void BM_GdalTranslateSevenBandsParallel(benchmark::State& state) { TranslateSevenBands(state, true); }
BENCHMARK(BM_GdalTranslateSevenBandsParallel)->Apply(SceneArgs)->UseRealTime();

// A reader's datasets of the seven bands, opened before the row's time.
struct FloorReader {
  std::vector<GDALDatasetH> datasets;
  std::vector<std::uint16_t> block;
  explicit FloorReader(const LandsatScene& scene) {
    for (int band : kBands) datasets.push_back(GDALOpen(BandPath(scene.Folder(), band).c_str(), GA_ReadOnly));
  }
  ~FloorReader() {
    for (GDALDatasetH dataset : datasets)
      if (dataset != nullptr) GDALClose(dataset);
  }
  FloorReader(const FloorReader&) = delete;
  FloorReader& operator=(const FloorReader&) = delete;
};

// The floor: every block under the default window of the seven bands decoded once, the rows of
// blocks of all bands taken in turn by as many threads as cores.
void BM_DecodeFloorSevenBands(benchmark::State& state) {
  const LandsatScene& scene = SceneOf(state);
  const FirstCores pin(static_cast<int>(state.range(1)));
  std::vector<std::unique_ptr<FloorReader>> readers;
  for (int r = 0; r < UsableCores(); ++r) readers.push_back(std::make_unique<FloorReader>(scene));
  int blockWidth = 0, blockHeight = 0;
  GDALGetBlockSize(GDALGetRasterBand(readers[0]->datasets[0], 1), &blockWidth, &blockHeight);
  const int firstRow = scene.Top() / blockHeight, lastRow = (scene.Top() + scene.Side() - 1) / blockHeight;
  const int firstColumn = scene.Left() / blockWidth, lastColumn = (scene.Left() + scene.Side() - 1) / blockWidth;
  std::vector<std::pair<std::size_t, int>> rows;
  for (int row = firstRow; row <= lastRow; ++row)
    for (std::size_t band = 0; band < kBands.size(); ++band) rows.emplace_back(band, row);
  const CpuCounter cpu(state, RUSAGE_SELF);
  for (auto _ : state) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    {
      std::vector<std::jthread> decoders;
      for (auto& reader : readers)
        decoders.emplace_back([&, reader = reader.get()] {
          reader->block.resize(static_cast<std::size_t>(blockWidth) * blockHeight);
          for (std::size_t taken = next++; taken < rows.size(); taken = next++) {
            const auto [band, row] = rows[taken];
            GDALRasterBandH raster = GDALGetRasterBand(reader->datasets[band], 1);
            for (int column = firstColumn; column <= lastColumn; ++column)
              if (GDALReadBlock(raster, column, row, reader->block.data()) != CE_None) failed = true;
          }
        });
    }
    if (failed) {
      state.SkipWithError("a block could not be read");
      return;
    }
  }
}
BENCHMARK(BM_DecodeFloorSevenBands)->Apply(SceneArgs)->UseRealTime();

// The program rows run the program from a launcher: a fresh start of this benchmark that, before
// its main, starts the program, waits for it and writes back its time and peak memory. A program
// started straight from here would count this process's memory (the scenes read, GDAL's cache)
// in its own peak: the kernel keeps the largest resident set across fork and exec.
constexpr const char* kLauncherVariable = "ZANDREL_BENCH_LAUNCHER_FD";

struct ProgramRun {
  double seconds = 0;
  long peakKb = 0;
  int status = -1;
};

// In the launcher: runs the program with this process's arguments after its first, standard
// output to /dev/null, and writes a ProgramRun to the descriptor the variable names.
[[maybe_unused]] const bool g_launcher = [] {
  const char* descriptor = std::getenv(kLauncherVariable);
  if (descriptor == nullptr) return false;
  std::ifstream commandLine("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> argv;
  for (std::string argument; std::getline(commandLine, argument, '\0');) argv.push_back(argument);
  argv.erase(argv.begin());
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  ProgramRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(126);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child > 0 && ::wait4(child, &status, 0, &usage) == child) {
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  const int out = std::atoi(descriptor);
  const bool written = ::write(out, &run, sizeof(run)) == static_cast<ssize_t>(sizeof(run));
  ::_exit(written ? 0 : 1);
}();

// A session script the program rows run, in the temporary folder, removed when the benchmark ends.
class ScriptFile {
 public:
  ScriptFile(const std::string& name, const std::string& text)
      : path_((std::filesystem::temp_directory_path() /
               ("zandrel-bench-" + name + "-" + std::to_string(::getpid()) + ".txt"))
                  .string()) {
    std::ofstream(path_) << text;
  }
  ~ScriptFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

const std::string& EmptyScript() {
  static const ScriptFile empty("empty", "");
  return empty.Path();
}

// Runs the program on ARGS and a session script (the empty one unless given) through the launcher.
ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& script = EmptyScript()) {
  ProgramRun run;
  int channel[2];
  if (::pipe(channel) != 0) return run;
  const pid_t launcher = ::fork();
  if (launcher == 0) {
    ::close(channel[0]);
    ::setenv(kLauncherVariable, std::to_string(channel[1]).c_str(), 1);
    std::vector<std::string> argv = {"zandrel_bench", ZANDREL_BINARY, "--script", script};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    ::execv("/proc/self/exe", pointers.data());
    ::_exit(127);
  }
  ::close(channel[1]);
  if (launcher > 0) {
    if (::read(channel[0], &run, sizeof(run)) != static_cast<ssize_t>(sizeof(run))) run.status = -1;
    int status = 0;
    ::waitpid(launcher, &status, 0);
  }
  ::close(channel[0]);
  return run;
}

// The program's own time (without the launcher's start) and its peak memory over the iterations.
void ProgramRow(benchmark::State& state, const std::vector<std::string>& args,
                const std::string& script = EmptyScript()) {
  long peakKb = 0;
  for (auto _ : state) {
    const ProgramRun run = RunProgram(args, script);
    if (run.status != 0) {
      state.SkipWithError("the program failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    peakKb = std::max(peakKb, run.peakKb);
  }
  state.counters["peak_MiB"] = static_cast<double>(peakKb) / 1024.0;
}

// `zandrel --scene MTL --script EMPTY`: start, module, load, exit.
void BM_ProgramLoadsLandsatScene(benchmark::State& state) {
  const LandsatScene& scene = SceneOf(state);
  const FirstCores pin(static_cast<int>(state.range(1)));
  ProgramRow(state, {"--scene", scene.Metadata()});
}
BENCHMARK(BM_ProgramLoadsLandsatScene)->Apply(SceneArgs)->UseManualTime();

// The view's steps as a session takes them: two zooms in at the centre of the client area, then
// pans by a quarter of the plane each way and a zoom out; the time of the whole session and its
// peak memory, the kept samples and GDAL's blocks of the zoomed windows included.
void BM_ProgramZoomsAndPansLandsatScene(benchmark::State& state) {
  static const ScriptFile steps("steps", "zoom in 502 402\nzoom in 502 402\npan -256 0\npan -256 0\npan 0 -256\n"
                                         "pan 256 0\npan 256 0\npan 0 256\nzoom out 502 402\n");
  const FirstCores pin(static_cast<int>(state.range(0)));
  ProgramRow(state, {"--scene", LandsatScene::Full().Metadata()}, steps.Path());
}
BENCHMARK(BM_ProgramZoomsAndPansLandsatScene)->ArgName("cores")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
    ->Iterations(3)->UseManualTime();

// Start-up: an empty session script, and the same with the demonstration scene (whose first
// picture is drawn and counted too).
void BM_ProgramStartsEmptyScript(benchmark::State& state) { ProgramRow(state, {}); }
BENCHMARK(BM_ProgramStartsEmptyScript)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void BM_ProgramStartsDemo(benchmark::State& state) { ProgramRow(state, {"--demo"}); }
BENCHMARK(BM_ProgramStartsDemo)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The README's many-scenes recipe as a batch user runs it: its session over full Landsat 8
// scenes, JOBS sessions at a time through GNU parallel, each the task contract
// `zandrel --settings none --script enhance.txt --scene-list scenes.txt --task N` in a folder of
// its own (with `--threads T` when T is not 0). The scenes are hard links to the generated one,
// so that every session reads its bands from the page cache, as from a disk that keeps up.
// Counters: `scenes_per_min_per_core` over the processors this process may use (pin it, e.g.
// `taskset -c 2-14`), `cpu_s_per_scene` the processor time of a session (and its share of
// parallel's), `peak_MiB_per_task` the largest peak resident memory of one session, each session
// measured on its own by a launcher (this benchmark started with ZANDREL_BENCH_PEAK_LOG).
constexpr const char* kPeakLogVariable = "ZANDREL_BENCH_PEAK_LOG";

// The README's session script.
constexpr const char* kEnhanceScript =
    "band 4\n"
    "command \"Histogram Equalization > Histogram\"\n"
    "dump result nir_equalized.tif\n"
    "band 4\n"
    "command \"Image Processing > Filters > Median > Histogram\"\n"
    "dump result nir_median.tif\n"
    "dump band 6 thermal.tif\n"
    "state\n";

// In the launcher: runs the program with this process's arguments after its first, waits for
// it, appends its peak resident memory in KiB as a line to the log the variable names, and
// exits with its status.
[[maybe_unused]] const bool g_peakLauncher = [] {
  const char* log = std::getenv(kPeakLogVariable);
  if (log == nullptr) return false;
  std::ifstream commandLine("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> argv;
  for (std::string argument; std::getline(commandLine, argument, '\0');) argv.push_back(argument);
  argv.erase(argv.begin());
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::unsetenv(kPeakLogVariable);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) ::_exit(126);
  if (std::FILE* out = std::fopen(log, "a")) {
    std::fprintf(out, "%ld\n", usage.ru_maxrss);
    std::fclose(out);
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}();

// A folder of `count` scenes, scenes/K/ each, listed in scenes.txt, with the session script.
std::filesystem::path ManyScenesFolder(const LandsatScene& scene, int count) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("zandrel-bench-many-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream list(folder / "scenes.txt");
  for (int k = 1; k <= count; ++k) {
    const fs::path target = folder / "scenes" / std::to_string(k);
    fs::create_directories(target);
    for (const auto& entry : fs::directory_iterator(scene.Folder())) {
      if (entry.path().extension() != ".TIF" && entry.path().extension() != ".txt") continue;
      std::error_code linked;
      fs::create_hard_link(entry.path(), target / entry.path().filename(), linked);
      if (linked) fs::copy_file(entry.path(), target / entry.path().filename());
    }
    list << "scenes/" << k << "/" << fs::path(scene.Metadata()).filename().string() << "\n";
  }
  std::ofstream(folder / "enhance.txt") << kEnhanceScript;
  return folder;
}

// args: scenes, sessions at a time, --threads of each session (0: none given)
void BM_ScenesThroughParallel(benchmark::State& state) {
  namespace fs = std::filesystem;
  const int scenes = static_cast<int>(state.range(0));
  const int jobs = static_cast<int>(state.range(1));
  const int threads = static_cast<int>(state.range(2));
  if (std::system("parallel --version >/dev/null 2>&1") != 0) {
    state.SkipWithError("GNU parallel is not installed");
    return;
  }
  const fs::path folder = ManyScenesFolder(LandsatScene::Full(), scenes);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string task = "mkdir -p results/{} && cd results/{} && '" + self + "' '" + ZANDREL_BINARY +
                           "' --settings none " + (threads > 0 ? "--threads " + std::to_string(threads) + " " : "") +
                           "--script ../../enhance.txt --scene-list ../../scenes.txt --task {} > session.log";
  const std::string command = "cd '" + folder.string() + "' && seq " + std::to_string(scenes) + " | " +
                              kPeakLogVariable + "='" + (folder / "peaks.txt").string() + "' parallel --jobs " + std::to_string(jobs) + " \"" +
                              task + "\"";
  long peakKb = 0;
  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    fs::remove_all(folder / "results");
    fs::remove(folder / "peaks.txt");
    const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    if (status != 0) {
      state.SkipWithError("a session failed");
      break;
    }
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    std::ifstream peaks(folder / "peaks.txt");
    int measured = 0;
    for (long kb = 0; peaks >> kb; ++measured) peakKb = std::max(peakKb, kb);
    if (measured != scenes) {
      state.SkipWithError("a session's peak memory is missing");
      break;
    }
  }
  fs::remove_all(folder);
  if (seconds <= 0) return;
  const double runs = static_cast<double>(state.iterations());
  state.counters["scenes_per_min_per_core"] = scenes * runs * 60.0 / seconds / UsableCores();
  state.counters["cpu_s_per_scene"] = cpu / (scenes * runs);
  state.counters["peak_MiB_per_task"] = static_cast<double>(peakKb) / 1024.0;
}
// The README's GNU parallel recipe as typed, and each session held to two processors as a Slurm
// task of --cpus-per-task=2 is.
BENCHMARK(BM_ScenesThroughParallel)->ArgNames({"scenes", "jobs", "threads"})->Args({40, 8, 0})->Args({40, 8, 2})
    ->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

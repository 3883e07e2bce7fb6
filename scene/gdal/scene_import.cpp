// Scene loading through GDAL: the first pass (load_plan.h) on this thread, then the planes read
// by readers on as many of the program's workers as processors (kernels/parallel_tasks.h), which
// take pieces of every plane's work from one list (plane_load.h): the units of block rows of the planes read from their blocks, the parts of
// those read by GDAL, or the strips a zoom or pan step exposes, so that every processor stays busy
// to the end whatever their number. A GDAL dataset handle serves one thread at a time: each reader
// takes one of the plane's file from the pool (dataset_pool.h), which keeps them for the next load.
// GDAL's own decoding of a request's blocks on several threads (its NUM_THREADS) made a full
// Landsat load take three times as long here, so it is not used. (A pixel-interleaved multi-band
// file is thus decoded once per plane, on as many threads; the usual layouts, a file per band or
// band-interleaved, decode each sample once.) Every file is opened under the rule of safe_open.h.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "kernels/parallel_tasks.h"
#include "platform/control_characters.h"
#include "scene/gdal/dataset_pool.h"
#include "scene/gdal/gdal_setup.h"
#include "scene/gdal/import_entries.h"
#include "scene/gdal/load_checks.h"
#include "scene/gdal/load_plan.h"
#include "scene/gdal/plane_load.h"
#include "scene/gdal/quality_mask.h"
#include "scene/gdal/safe_open.h"
#include "scene/gdal/scene_probe_reader.h"

namespace zandrel::gdal {
namespace {

constexpr const char* kCancelled = "the load was cancelled";

// Every part opens its file; GDAL keeps some 700 bytes for each band of an open file, so that a
// file of a quarter of a million bands takes 180 MB an open. Planes of files with more bands than
// this are read whole, a reader each, as many opens as planes.
constexpr int kMostBandsToReadInParts = 64;

// The blocks under the window of the planes GDAL reads, in bytes: held in GDAL's block cache from
// one step to the next, the strips a step exposes find most of theirs there (a window of 1,900
// pixels over seven UInt16 bands of 256 x 256 tiles: 71 MiB). Planes read from their blocks here
// use no cache.
std::int64_t WindowBlockBytes(const LoadPlan& plan, const std::vector<std::unique_ptr<PlaneLoad>>& loads) {
  std::int64_t bytes = 0;
  for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
    if (!loads[i]->ReadByGdal()) continue;
    const InspectedBand& band = plan.bands[i];
    const SourceWindow& window = plan.jobs[i].window;
    const std::int64_t blockWidth = std::max(band.blockWidth, 1), blockHeight = std::max(band.blockHeight, 1);
    const std::int64_t across = static_cast<std::int64_t>(window.width) / blockWidth + 2;
    const std::int64_t down = static_cast<std::int64_t>(window.height) / blockHeight + 2;
    bytes += across * down * blockWidth * blockHeight * GDALGetDataTypeSizeBytes(band.type);
  }
  return bytes;
}

}  // namespace

bool OpensAsSceneRaster(const std::string& path) {
  StartGdal();
  const QuietGdalErrors quiet;
  const CheckedFiles::LoadScope checkedOnce;
  std::string reason;
  const std::optional<ChosenFile> chosen = CheckChosenFile(path, reason);
  if (!chosen) return false;
  const SceneFileScope scope(*chosen);
  const Dataset dataset = OpenSceneRaster(*chosen, "", reason);
  return dataset && GDALGetRasterCount(dataset.get()) > 0;
}

SceneLoadResult LoadScene(const SceneRequest& request, SceneLoadProgress* progress) {
  if (request.files.empty()) return SceneLoadError{"", "no file was given"};
  if (!request.bands.empty() && request.bands.size() != static_cast<std::size_t>(kBandCount))
    return SceneLoadError{request.files.front(), "the band list needs seven entries"};
  StartGdal();
  const QuietGdalErrors quiet;
  // Each file is checked under the rule once, however many of the load's stages open it.
  const CheckedFiles::LoadScope checkedOnce;
  std::variant<LoadPlan, SceneLoadError> planned = PlanLoad(request);
  if (SceneLoadError* error = std::get_if<SceneLoadError>(&planned)) return std::move(*error);
  const LoadPlan& plan = std::get<LoadPlan>(planned);
  const std::vector<PlaneJob>& jobs = plan.jobs;
  // A masked load decodes its quality band first: the mask's samples stay out of the percentiles.
  std::variant<LoadMask, SceneLoadError> masked = MaskOfLoad(request, plan, progress);
  if (SceneLoadError* error = std::get_if<SceneLoadError>(&masked)) return std::move(*error);
  const LoadMask& mask = std::get<LoadMask>(masked);
  // As many readers at once as the process may use processors: with processors to spare, each plane is read in parts
  // (where they give the samples of one read); with fewer processors than planes, the planes wait
  // their turn, holding no memory meanwhile.
  const int processors = std::max(1, request.readers);
  int wantedParts = std::max(1, processors / static_cast<int>(jobs.size()));
  for (const InspectedBand& band : plan.bands)
    if (band.fileBands > kMostBandsToReadInParts) wantedParts = 1;

  LoadedScene scene;
  if (plan.placed.planeTransform)
    scene.georeference = SceneGeoreference{plan.bands[plan.placed.finest].coordinateSystem, *plan.placed.planeTransform};
  // Only the planes left out are cleared: the readers write every sample of theirs.
  scene.planes.reset(new BandPlane[kBandCount]);
  std::array<bool, kBandCount> read{};
  for (const PlaneJob& job : jobs) read[job.plane] = true;
  for (int k = 0; k < kBandCount; ++k)
    if (!read[k]) scene.planes[k].fill(0);
  if (progress != nullptr) progress->Start(static_cast<int>(jobs.size()));
  KeptPlanes kept = TakeKeptPlanes();
  const auto stopped = [progress] { return progress != nullptr && progress->Cancelled(); };
  std::vector<std::unique_ptr<PlaneLoad>> loads;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const PlaneJob& job = jobs[i];
    {
      // The plane's file is opened to choose how it is read: under the scene's rule too.
      const SceneFileScope scope(job.source.chosen, stopped);
      loads.push_back(std::make_unique<PlaneLoad>(job, plan.bands[i], request.stretch, request.fixedStretch[job.plane],
                                                  scene.planes[job.plane].data(), std::move(kept[job.plane]),
                                                  ExactRowParts(job.window, wantedParts),
                                                  mask.plane ? mask.plane->data() : nullptr));
      if (!scope.Refusal().empty()) return SceneLoadError{job.source.File(), scope.Refusal()};
    }
    if (DebugReads())
      std::fprintf(stderr, "zandrel: plane %d (%s, band %d): %s\n", job.plane + 1,
                   EscapeControlCharacters(job.source.File()).c_str(), job.source.band, loads.back()->How().c_str());
  }
  // The long pieces (parts read by GDAL) first, then the units plane by plane: the planes then end
  // one after another, each stretched while the others are read, and only the last one's stretch
  // is left when the reading ends.
  std::vector<std::pair<std::size_t, int>> pieces;
  for (bool longOnes : {true, false})
    for (std::size_t i = 0; i < jobs.size(); ++i)
      for (int piece = 0; piece < loads[i]->Pieces(); ++piece)
        if (loads[i]->LongPiece(piece) == longOnes) pieces.emplace_back(i, piece);
  // As many readers at once as the memory of the load lets read; a band that one reader alone
  // would read past it is refused before anything is read.
  std::int64_t largestReader = 1;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const int parts = ExactRowParts(jobs[i].window, wantedParts);
    const std::int64_t bytes = ReaderBytes(plan, i, kPlaneSide / parts, loads[i]->SampleBytes());
    if (bytes > kReadersMemoryBytes)
      return SceneLoadError{jobs[i].source.File(), "reading it would take " + std::to_string(bytes >> 20) +
                                                       " MiB at once, more than the " +
                                                       std::to_string(kReadersMemoryBytes >> 20) + " MiB a load may"};
    largestReader = std::max(largestReader, bytes);
  }
  // A step that takes every sample from the last one reads nothing and starts no reader.
  const int readersAtOnce =
      std::min({processors, static_cast<int>(pieces.size()),
                std::max(1, static_cast<int>(std::min<std::int64_t>(kReadersMemoryBytes / largestReader, 1 << 20)))});
  SizeBlockCache(
      std::max(BlockCacheBytes(plan, wantedParts, std::max(readersAtOnce, 1)), WindowBlockBytes(plan, loads)));
  std::vector<std::string> reasons(jobs.size());
  std::mutex reasonsMutex;
  std::atomic<std::size_t> next{0};
  // A reader takes the next piece until none is left.
  const auto readPieces = [&] {
    for (std::size_t taken = next++; taken < pieces.size(); taken = next++) {
      const auto [i, piece] = pieces[taken];
      const ReadProgress report = [&, i = i](double fraction) {
        if (progress == nullptr) return true;
        progress->Report(static_cast<int>(i), fraction);
        return !progress->Cancelled();
      };
      if (stopped()) break;
      std::string reason;
      bool read = false;
      {
        // Every file GDAL opens while reading is the scene's, and a cancelled load's reads fail.
        const SceneFileScope scope(jobs[i].source.chosen, stopped);
        read = loads[i]->ReadPiece(piece, report, stopped, reason);
        if (!scope.Refusal().empty()) read = false, reason = scope.Refusal();
      }
      if (!read) {
        const std::lock_guard lock(reasonsMutex);
        if (reasons[i].empty()) reasons[i] = reason.empty() ? "reading it failed" : reason;
      }
    }
  };
  // The readers run on the program's workers (kernels/parallel_tasks.h), no more at once than the
  // load's processors; the first makes the readout's probe (which opens its own datasets) before it
  // reads, and a step that reads nothing makes the probe alone.
  RunTasksInParallel(std::max(readersAtOnce, 1), [&](int reader) {
    if (reader == 0)
      scene.probe =
          MakeSceneProbe(plan, mask.quality, plan.choice.quality ? plan.choice.quality->layout : QualityLayout{});
    readPieces();
  });
  if (progress != nullptr && progress->Cancelled()) return SceneLoadError{request.files.front(), kCancelled, true};
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (!reasons[i].empty()) return SceneLoadError{jobs[i].source.File(), reasons[i]};
  KeptPlanes keep;
  std::vector<SourceBand> sources;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    scene.loaded[jobs[i].plane] = 1;
    scene.stretches[jobs[i].plane] = loads[i]->Range();
    keep[jobs[i].plane] = loads[i]->Keep();
    sources.push_back(jobs[i].source);
  }
  KeepPlanes(std::move(keep));
  DatasetPool::Shared().KeepOnly(sources);
  scene.fileName = plan.choice.fileName;
  scene.summary = plan.choice.summary;
  const BandGrid& finest = plan.bands[plan.placed.finest].grid;
  scene.extent = {finest.width, finest.height};
  scene.window = plan.placed.square;
  if (plan.choice.quality) scene.qualityBand = plan.choice.quality->name;
  scene.mask = mask.plane;
  return scene;
}

}  // namespace zandrel::gdal

// Scene loading through GDAL: the first pass (load_plan.h) on this thread, then each plane read
// and stretched on a thread of its own, with a dataset of its own, since a GDAL dataset handle
// serves one thread at a time; with twice as many processors as planes or more, each plane in
// parts of its rows, a thread and a dataset each (band_reader.h). GDAL's own decoding of a
// request's blocks on several threads (its NUM_THREADS) made a full Landsat load take three
// times as long here, so it is not used. (A pixel-interleaved multi-band file is thus decoded once per
// plane, on as many threads; the usual layouts, a file per band or band-interleaved, decode each
// sample once.) Every file is opened under the rule of safe_open.h.
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>
#include <memory>
#include <thread>
#include <vector>

#include "scene/gdal/gdal_setup.h"
#include "scene/gdal/import_entries.h"
#include "scene/gdal/load_plan.h"
#include "scene/gdal/safe_open.h"
#include "scene/gdal/scene_probe_reader.h"

namespace zandrel::gdal {
namespace {

constexpr const char* kCancelled = "the load was cancelled";

// Every part opens its file; GDAL keeps some 700 bytes for each band of an open file, so that a
// file of a quarter of a million bands takes 180 MB an open. Planes of files with more bands than
// this are read whole, a reader each, as many opens as planes.
constexpr int kMostBandsToReadInParts = 64;

// The processors this process may run on.
int ProcessorsToUse() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

bool OpensAsSceneRaster(const std::string& path) {
  StartGdal();
  const QuietGdalErrors quiet;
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
  std::variant<LoadPlan, SceneLoadError> planned = PlanLoad(request);
  if (SceneLoadError* error = std::get_if<SceneLoadError>(&planned)) return std::move(*error);
  const LoadPlan& plan = std::get<LoadPlan>(planned);
  const std::vector<PlaneJob>& jobs = plan.jobs;
  // As many readers at once as processors: with processors to spare, each plane is read in parts
  // (where they give the samples of one read); with fewer processors than planes, the planes wait
  // their turn, holding no memory meanwhile.
  const int processors = ProcessorsToUse();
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
  std::vector<std::unique_ptr<PlaneRead>> reads;
  for (const PlaneJob& job : jobs)
    reads.push_back(std::make_unique<PlaneRead>(job, request.stretch, request.fixedStretch[job.plane],
                                                scene.planes[job.plane].data(), ExactRowParts(job.window, wantedParts)));
  // The parts in plane order, so that a plane's parts run together and its samples are let go soon.
  std::vector<std::pair<std::size_t, int>> parts;
  for (std::size_t i = 0; i < jobs.size(); ++i)
    for (int part = 0; part < reads[i]->Parts(); ++part) parts.emplace_back(i, part);
  // As many readers at once as the memory of the load lets read; a band that one reader alone
  // would read past it is refused before anything is read.
  std::int64_t largestReader = 0;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const std::int64_t bytes = ReaderBytes(plan, i, kPlaneSide / reads[i]->Parts(), reads[i]->SampleBytes());
    if (bytes > kReadersMemoryBytes)
      return SceneLoadError{jobs[i].source.File(), "reading it would take " + std::to_string(bytes >> 20) +
                                                       " MiB at once, more than the " +
                                                       std::to_string(kReadersMemoryBytes >> 20) + " MiB a load may"};
    largestReader = std::max(largestReader, bytes);
  }
  const int readersAtOnce = std::max(
      1, std::min({processors, static_cast<int>(parts.size()), static_cast<int>(kReadersMemoryBytes / largestReader)}));
  SizeBlockCache(BlockCacheBytes(plan, wantedParts, readersAtOnce));
  std::vector<std::array<std::string, kMostPlaneParts>> reasons(jobs.size());
  {
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> readers;
    for (int r = 0; r < readersAtOnce; ++r)
      readers.emplace_back([&] {
        for (std::size_t taken = next++; taken < parts.size(); taken = next++) {
          const auto [i, part] = parts[taken];
          const ReadProgress report = [&, i = i](double fraction) {
            if (progress == nullptr) return true;
            progress->Report(static_cast<int>(i), fraction);
            return !progress->Cancelled();
          };
          const auto stopped = [&] { return progress != nullptr && progress->Cancelled(); };
          if (stopped()) break;
          std::string& reason = reasons[i][part];
          if (!reads[i]->ReadPart(part, report, stopped, reason) && reason.empty()) reason = "reading it failed";
        }
      });
  }
  if (progress != nullptr && progress->Cancelled()) return SceneLoadError{request.files.front(), kCancelled, true};
  for (std::size_t i = 0; i < jobs.size(); ++i)
    for (const std::string& reason : reasons[i])
      if (!reason.empty()) return SceneLoadError{jobs[i].source.File(), reason};
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    scene.loaded[jobs[i].plane] = 1;
    scene.stretches[jobs[i].plane] = reads[i]->Range();
  }
  scene.fileName = plan.choice.fileName;
  scene.summary = plan.choice.summary;
  const BandGrid& finest = plan.bands[plan.placed.finest].grid;
  scene.extent = {finest.width, finest.height};
  scene.window = plan.placed.square;
  scene.probe = MakeSceneProbe(plan);
  return scene;
}

}  // namespace zandrel::gdal

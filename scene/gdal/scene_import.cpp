// Scene loading through GDAL: the first pass (load_plan.h) on this thread, then each plane read
// and stretched on a thread of its own, with a dataset of its own, since a GDAL dataset handle
// serves one thread at a time. (A pixel-interleaved multi-band file is thus decoded once per
// plane, on as many threads; the usual layouts, a file per band or band-interleaved, decode each
// sample once.) Every file is opened under the rule of safe_open.h.
#include <array>
#include <thread>
#include <vector>

#include "scene/gdal/gdal_setup.h"
#include "scene/gdal/import_entries.h"
#include "scene/gdal/load_plan.h"
#include "scene/gdal/safe_open.h"

namespace zandrel::gdal {
namespace {

constexpr const char* kCancelled = "the load was cancelled";

}  // namespace

bool OpensAsSceneRaster(const std::string& path) {
  StartGdal();
  const QuietGdalErrors quiet;
  std::string reason;
  const std::optional<ChosenFile> chosen = CheckChosenFile(path, reason);
  if (!chosen) return false;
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
  SizeBlockCache(BlockCacheBytes(plan));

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
  std::vector<std::string> reasons(jobs.size());
  {
    std::vector<std::jthread> readers;
    for (std::size_t i = 0; i < jobs.size(); ++i)
      readers.emplace_back([&, i] {
        const ReadProgress report = [&, i](double fraction) {
          if (progress == nullptr) return true;
          progress->Report(static_cast<int>(i), fraction);
          return !progress->Cancelled();
        };
        if (!ReadPlane(jobs[i], request.stretch, report, scene.planes[jobs[i].plane].data(), reasons[i]) &&
            reasons[i].empty())
          reasons[i] = "reading it failed";
      });
  }
  if (progress != nullptr && progress->Cancelled()) return SceneLoadError{request.files.front(), kCancelled, true};
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (!reasons[i].empty()) return SceneLoadError{jobs[i].source.File(), reasons[i]};
  for (const PlaneJob& job : jobs) scene.loaded[job.plane] = 1;
  scene.fileName = plan.choice.fileName;
  scene.summary = plan.choice.summary;
  return scene;
}

}  // namespace zandrel::gdal

// Scene loading through GDAL. Two passes: first every chosen band is opened on this thread to
// learn its grid (size, geotransform, coordinate system, type) and to place the one
// georeferenced window on it; then each plane is read and stretched on a thread of its own,
// with a dataset of its own, since a GDAL dataset handle serves one thread at a time. (A
// pixel-interleaved multi-band file is thus decoded once per plane, on as many threads; the
// usual layouts, a file per band or band-interleaved, decode each sample once.) Every file is
// opened under the rule of safe_open.h.
#include "scene/scene_import.h"

#include <ogr_srs_api.h>

#include <thread>
#include <vector>

#include "scene/gdal/band_choice.h"
#include "scene/gdal/band_reader.h"
#include "scene/gdal/gdal_setup.h"
#include "scene/window_placement.h"

namespace zandrel {
namespace {

using namespace gdal;

constexpr const char* kCancelled = "the load was cancelled";

// What the first pass learns of a band.
struct InspectedBand {
  BandGrid grid;
  std::string coordinateSystem;
  GDALDataType type = GDT_Unknown;
};

std::string BandLabel(const SourceBand& source, int bandCount) {
  return bandCount > 1 ? "its band " + std::to_string(source.band) : "its band";
}

std::optional<SceneLoadError> InspectBand(const SourceBand& source, InspectedBand& inspected) {
  std::string reason;
  const Dataset dataset = OpenSceneRaster(source.chosen, source.named, reason);
  if (!dataset) return SceneLoadError{source.File(), reason};
  if (GDALGetRasterCount(dataset.get()) < 1) return SceneLoadError{source.File(), "it holds no raster band"};
  if (source.band > GDALGetRasterCount(dataset.get()))
    return SceneLoadError{source.File(), "it has no band " + std::to_string(source.band)};
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), source.band);
  BandGrid& grid = inspected.grid;
  grid.width = GDALGetRasterXSize(dataset.get());
  grid.height = GDALGetRasterYSize(dataset.get());
  inspected.type = GDALGetRasterDataType(band);
  grid.georeferenced = GDALGetGeoTransform(dataset.get(), grid.geoTransform.data()) == CE_None;
  const char* wkt = GDALGetProjectionRef(dataset.get());
  inspected.coordinateSystem = wkt != nullptr ? wkt : "";
  if (GDALDataTypeIsComplex(inspected.type))
    return SceneLoadError{source.File(), BandLabel(source, GDALGetRasterCount(dataset.get())) +
                                             " holds complex samples, which have no grey value"};
  if (std::optional<std::string> problem = GridProblem(grid)) return SceneLoadError{source.File(), *problem};
  return std::nullopt;
}

bool SameCoordinateSystem(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (a.empty() || b.empty()) return false;
  OGRSpatialReferenceH first = OSRNewSpatialReference(a.c_str());
  OGRSpatialReferenceH second = OSRNewSpatialReference(b.c_str());
  const bool same = first != nullptr && second != nullptr && OSRIsSame(first, second);
  OSRDestroySpatialReference(first);
  OSRDestroySpatialReference(second);
  return same;
}

// All bands georeferenced or none, and in one coordinate system.
std::optional<SceneLoadError> CheckGridsAgree(const std::vector<PlaneJob>& chosen,
                                              const std::vector<InspectedBand>& bands) {
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const bool georeferenced = bands[i].grid.georeferenced;
    if (georeferenced != bands[0].grid.georeferenced) {
      const std::size_t without = georeferenced ? 0 : i;
      const std::size_t with = georeferenced ? i : 0;
      return SceneLoadError{chosen[without].source.File(),
                            "it has no geotransform, while " + chosen[with].source.File() + " has one"};
    }
    if (georeferenced && !SameCoordinateSystem(bands[i].coordinateSystem, bands[0].coordinateSystem))
      return SceneLoadError{chosen[i].source.File(),
                            "its coordinate system differs from that of " + chosen[0].source.File()};
  }
  return std::nullopt;
}

}  // namespace

SceneLoadResult LoadScene(const SceneRequest& request, SceneLoadProgress* progress) {
  if (request.files.empty()) return SceneLoadError{"", "no file was given"};
  if (!request.bands.empty() && request.bands.size() != static_cast<std::size_t>(kBandCount))
    return SceneLoadError{request.files.front(), "the band list needs seven entries"};
  StartGdal();
  const QuietGdalErrors quiet;
  SourceChoice choice;
  if (std::optional<SceneLoadError> error = ChooseSceneBands(request, choice)) return *error;

  std::vector<PlaneJob> jobs;
  std::vector<InspectedBand> bands;
  for (int k = 0; k < kBandCount; ++k) {
    if (!choice.planes[k]) continue;
    PlaneJob job;
    job.plane = k;
    job.source = *choice.planes[k];
    InspectedBand band;
    if (std::optional<SceneLoadError> error = InspectBand(job.source, band)) return *error;
    job.type = band.type;
    jobs.push_back(std::move(job));
    bands.push_back(std::move(band));
  }
  if (jobs.empty()) return SceneLoadError{request.files.front(), "no band is chosen"};
  if (std::optional<SceneLoadError> error = CheckGridsAgree(jobs, bands)) return *error;
  std::vector<BandGrid> grids;
  for (const InspectedBand& band : bands) grids.push_back(band.grid);
  const std::variant<PlacedWindow, PlacementError> placement = PlaceSceneWindow(request.window, grids);
  if (const PlacementError* error = std::get_if<PlacementError>(&placement))
    return SceneLoadError{jobs[error->band].source.File(), error->reason};
  const PlacedWindow& placed = std::get<PlacedWindow>(placement);
  for (std::size_t i = 0; i < jobs.size(); ++i) jobs[i].window = placed.windows[i];

  LoadedScene scene;
  if (placed.planeTransform)
    scene.georeference = SceneGeoreference{bands[placed.finest].coordinateSystem, *placed.planeTransform};
  scene.planes.reset(new BandPlane[kBandCount]());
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
  scene.fileName = choice.fileName;
  scene.summary = choice.summary;
  return scene;
}

}  // namespace zandrel

// Reads a scene through GDAL into seven planes: a multi-band raster, several rasters in band
// order, or a Landsat metadata file and the band files it names. Every chosen band is read
// over the same georeferenced square and resampled to 2048 x 2048 (average when shrinking, the
// source pixel under each sample's centre when enlarging); Byte bands are taken as they are
// unless a stretch is asked for, other types are stretched between two percentiles of their
// valid samples (see percentile_stretch.h). The bands are
// read in parallel, one dataset per thread. What a load may open, and the bounds it keeps, are
// in scene/gdal/safe_open.h.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kernels/plane.h"
#include "scene/scene_georeference.h"
#include "scene/scene_probe.h"
#include "scene/scene_request.h"

namespace zandrel {

struct LoadedScene {
  std::unique_ptr<BandPlane[]> planes;  // seven; a plane left out is black
  std::array<std::uint8_t, kBandCount> loaded{};
  std::string fileName;  // the first file's name without its folder
  std::optional<SceneGeoreference> georeference;
  // Which planes the defaults filled, for a source of other than seven bands; empty otherwise.
  std::string summary;
  // The finest band's size in pixels, and the window the planes hold, in its pixels.
  std::array<long long, 2> extent{};
  SceneWindow window;
  // Each plane's stretch: the source values of grey 1 and grey 255; nothing for a plane taken as
  // it is (a Byte band without a stretch asked for) or not loaded.
  std::array<std::optional<StretchRange>, kBandCount> stretches{};
  // The source behind the planes, for the readout; nothing where the import gives none.
  std::shared_ptr<SceneProbe> probe;
  // The product's quality band ("QA_PIXEL", "BQA", "SCL"); empty when it has none.
  std::string qualityBand;
  // With the request's mask: 1 where a plane sample is masked, that is where more than half of
  // the weight of the quality band's pixels under it carries a flag of the mask (the load's
  // footprints, kernels/plane_footprints.h).
  std::shared_ptr<const std::vector<std::uint8_t>> mask;
};

// Why a scene could not be loaded: the file concerned and the reason.
struct SceneLoadError {
  std::string file;
  std::string reason;
  bool cancelled = false;  // the user stopped the load
};

// The loaded scene or the reason it could not be loaded.
class SceneLoadResult {
 public:
  SceneLoadResult(LoadedScene scene) : scene_(std::move(scene)) {}
  SceneLoadResult(SceneLoadError error) : error_(std::move(error)) {}

  explicit operator bool() const { return scene_.has_value(); }
  LoadedScene& Scene() { return *scene_; }
  const SceneLoadError& Error() const { return error_; }

 private:
  std::optional<LoadedScene> scene_;
  SceneLoadError error_;
};

// A load's progress, read by whoever shows it while the load runs on other threads, and its
// cancel: a cancelled load stops reading at its next block and gives back an error that says so.
class SceneLoadProgress {
 public:
  void Cancel() { cancelled_ = true; }
  bool Cancelled() const { return cancelled_; }
  // The part read, 0 to 1, over all the planes the load reads.
  double Fraction() const;

  // For the load: how many planes it reads, and how far plane i has come.
  void Start(int planes);
  void Report(int plane, double fraction);

 private:
  std::atomic<bool> cancelled_{false};
  std::atomic<int> planes_{0};
  std::array<std::atomic<double>, kBandCount> fractions_{};
};

// Nothing is left half-loaded: either every chosen plane is read, or none is given back.
SceneLoadResult LoadScene(const SceneRequest& request, SceneLoadProgress* progress = nullptr);

// Whether GDAL reads the file as a raster under the scene rule: a file to load as a scene.
bool OpensAsSceneRaster(const std::string& path);

// A kind of raster file GDAL reads here: its name and its files' extensions (without the dot, as
// GDAL's driver metadata gives them; none for files that take any name).
struct SceneFileType {
  std::string name;
  std::vector<std::string> extensions;
};
std::vector<SceneFileType> SceneFileTypes();

// "Cannot load the scene from "FILE":\nREASON", as the message box and the start-up error say it.
std::string SceneLoadMessage(const SceneLoadError& error);

}  // namespace zandrel

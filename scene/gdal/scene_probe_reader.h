// The readout's reader of a loaded scene: keeps each plane's source band open and reads, for a
// plane sample, the one source sample under its centre in every band, in the band's own type and,
// where the product gives its scale, in reflectance or kelvin. Also the sample's source pixel (of
// the finest band) and its place on the map and in longitude and latitude.
#pragma once
#include <memory>

#include "scene/gdal/load_plan.h"
#include "scene/scene_probe.h"

namespace zandrel::gdal {

// The probe of a planned load; the bands are opened again under the rule, on the calling thread.
// Called on any thread, a probe serves one thread at a time.
std::shared_ptr<SceneProbe> MakeSceneProbe(const LoadPlan& plan);

}  // namespace zandrel::gdal

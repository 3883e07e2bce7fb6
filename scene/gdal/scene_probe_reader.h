// The readout's reader of a loaded scene: keeps each plane's source band open and reads, for a
// plane sample, the one source sample under its centre in every band, in the band's own type and,
// where the product gives its scale, in reflectance or kelvin, and its physical value by the
// product's metadata. Also the sample's source pixel (of the finest band) and its place on the
// map and in longitude and latitude.
#pragma once
#include <memory>

#include "scene/gdal/grid_computation.h"
#include "scene/gdal/load_plan.h"
#include "scene/scene_probe.h"

namespace zandrel::gdal {

// The probe of a planned load; the bands are opened again under the rule, on the calling thread.
// Called on any thread, a probe serves one thread at a time.
// With a quality band (a masked load), the probe also says the flags of its pixel under a place.
std::shared_ptr<SceneProbe> MakeSceneProbe(const LoadPlan& plan, const std::optional<GridBand>& quality = {},
                                           QualityLayout layout = {});

}  // namespace zandrel::gdal

// Reads one plane: a band's part under the window, resampled by GDAL to 2048 x 2048 and, for
// any type but Byte, stretched to grey.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "scene/gdal/band_choice.h"
#include "scene/scene_request.h"
#include "scene/window_placement.h"

namespace zandrel::gdal {

// One plane's work for its thread.
struct PlaneJob {
  int plane = 0;  // 0-based
  SourceBand source;
  GDALDataType type = GDT_Unknown;
  SourceWindow window;
};

// Called as the read goes on with the part done (0 to 1); false stops the read.
using ReadProgress = std::function<bool(double)>;

// Reads one plane on the calling thread, with a dataset of its own; false with the reason.
bool ReadPlane(const PlaneJob& job, const SceneStretch& stretch, const ReadProgress& progress, std::uint8_t* plane,
               std::string& reason);

}  // namespace zandrel::gdal

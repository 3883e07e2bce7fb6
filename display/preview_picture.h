// The quick picture a zoom or pan step shows at once, while the exact planes of its window are
// read: what the planes in memory hold of the new window, moved and scaled into it. Each client
// pixel takes the plane sample its place falls in from the first layer that covers it (the planes
// shown now, then the kept home planes), and the background where none does. It is replaced by the
// exact picture once the read ends; nothing reads it as planes.
#pragma once
#include <vector>

#include "kernels/plane.h"
#include "scene/scene_request.h"

namespace zandrel {

class CWnd;

// Planes in memory and the window of the scene they hold.
struct PreviewLayer {
  SceneWindow window;
  const BandPlane* planes = nullptr;  // seven
};

// Bands red, green and blue (1..7) of the layers, as they would show over window `target`, in the
// layout of the moment. Changes no cursor.
void DrawPreviewPicture(CWnd& view, const std::vector<PreviewLayer>& layers, const SceneWindow& target, int red,
                        int green, int blue);

}  // namespace zandrel

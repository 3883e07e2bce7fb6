// Where the pictures of planes stand in the client area, and which plane sample a client pixel
// shows. By default a picture fills the client area, as it always has, by the mapping that the
// picture kernel draws with (kernels/plane_picture.h: sample (r, c) goes to
// ((c x (W - 4)) / 2048 + 2, (r x (H - 4)) / 2048 + 2)), and a pixel shows the last sample that
// maps to it. With the aspect ratio kept (View > Keep Aspect Ratio), the same mapping fills the
// largest square centred in the client area, and the background shows around it.
#pragma once
#include <optional>

#include "platform/geometry.h"

namespace zandrel {

// Whether pictures keep the planes' square aspect ratio; off by default.
bool KeepPictureAspect();
void SetPictureAspect(bool keep);

// The part of the client area that a picture fills.
CRect PictureRect(int width, int height, bool keepAspect);

struct PlaneSample {
  int column = 0;
  int row = 0;
};

// The sample the pixel at point shows: the last sample that maps to it, or, where the picture
// is larger than the plane and no sample maps to a pixel, the one before it. Nothing for a point
// off the picture.
std::optional<PlaneSample> SampleAt(CPoint point, int width, int height, bool keepAspect);

// The length of a picture's line of samples in pixels, for a part of the client area `side`
// pixels long: the inverse of its scale.
int PictureLength(int side);

// The client pixel that shows plane position (x, y) (0..2048 each, fractions allowed); nothing
// for a position off the planes.
std::optional<CPoint> ClientPointOf(double x, double y, int width, int height, bool keepAspect);

}  // namespace zandrel

#include "display/picture_layout.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "kernels/plane.h"
#include "kernels/plane_picture.h"

namespace zandrel {
namespace {

// The inverse of the kernel's PicturePixelOf: the last of the 2048 samples of a line of the
// picture that maps to offset (0 at the first pixel the picture draws) or before it, or -1 before
// it. length is the part's side less both insets.
int LastSampleAt(int offset, int length) {
  if (offset < 0) return -1;
  // A part too small for the insets: every sample that maps to a pixel maps to offset 0, the
  // quotient truncated toward zero as the picture's integer arithmetic does.
  if (length <= 0) return length == 0 ? kPlaneSide - 1 : std::min(kPlaneSide - 1, (kPlaneSide - length - 1) / -length - 1);
  // Sample c goes to (c x length) / 2048; the largest c whose pixel is at or before offset.
  const std::int64_t c = ((std::int64_t{offset} + 1) * kPlaneSide - 1) / length;
  return static_cast<int>(std::min<std::int64_t>(c, kPlaneSide - 1));
}

// The last pixel offset that a sample of the line reaches.
int LastOffset(int length) {
  return length <= 0 ? 0 : PicturePixelOf(kPlaneSide - 1, length + 2 * kPictureInset) - kPictureInset;
}

std::atomic<bool> g_keepAspect{false};

}  // namespace

bool KeepPictureAspect() { return g_keepAspect; }

void SetPictureAspect(bool keep) { g_keepAspect = keep; }

int PictureLength(int side) { return side - 2 * kPictureInset; }

CRect PictureRect(int width, int height, bool keepAspect) {
  if (!keepAspect) return {0, 0, width, height};
  const int side = std::min(width, height);
  const int left = (width - side) / 2, top = (height - side) / 2;
  return {left, top, left + side, top + side};
}

std::optional<CPoint> ClientPointOf(double x, double y, int width, int height, bool keepAspect) {
  if (!(x >= 0 && x < kPlaneSide && y >= 0 && y < kPlaneSide)) return std::nullopt;
  const CRect part = PictureRect(width, height, keepAspect);
  const int across = std::max(part.Width() - 2 * kPictureInset, 0), down = std::max(part.Height() - 2 * kPictureInset, 0);
  return CPoint{part.left + kPictureInset + static_cast<int>(x * across / kPlaneSide),
                part.top + kPictureInset + static_cast<int>(y * down / kPlaneSide)};
}

std::optional<PlaneSample> SampleAt(CPoint point, int width, int height, bool keepAspect) {
  const CRect part = PictureRect(width, height, keepAspect);
  // Off the part first: a point may be anywhere in 32 bits, and only one inside has an offset.
  if (!part.PtInRect(point)) return std::nullopt;
  const int across = part.Width() - 2 * kPictureInset, down = part.Height() - 2 * kPictureInset;
  const int x = point.x - part.left - kPictureInset, y = point.y - part.top - kPictureInset;
  if (x < 0 || y < 0 || x > LastOffset(across) || y > LastOffset(down)) return std::nullopt;
  return PlaneSample{LastSampleAt(x, across), LastSampleAt(y, down)};
}

}  // namespace zandrel

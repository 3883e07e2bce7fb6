// The left-button release on a plotted histogram: the click's x becomes a grey value by
// inverting the plot's x-axis, and the first armed pick is served, radiometric correction
// before the contrast minimum before the contrast maximum. Exactly one action per release.
#pragma once
#include <cstdint>

#include "platform/geometry.h"

namespace zandrel {

class CWnd;
class CZandrelDoc;

// The grey value under x on a client area `width` wide: ((x - 20) x 256) / (W - 40), truncated
// toward zero and not clamped to 0..255. 0 where the area is too narrow to pick on.
std::int32_t PickGreyValue(int x, int width);

// Serves the first armed pick for a release at point; a client area 40 pixels wide or narrower
// has no x-axis to pick on, and such a release is ignored.
void ServeHistogramPick(CWnd& view, CZandrelDoc& document, CPoint point, std::int32_t& pickedMin,
                        std::int32_t& pickedMax);

}  // namespace zandrel

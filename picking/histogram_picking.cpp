#include "picking/histogram_picking.h"

#include <algorithm>
#include <limits>

#include "display/plot_geometry.h"
#include "ops/operations.h"
#include "platform/window.h"
#include "document/zandrel_doc.h"

namespace zandrel {
namespace {

bool HasPlotWidth(int width) { return width > kPlotMargins; }

}  // namespace

// The product is formed in 64 bits and the quotient kept within 32 bits, so a position far off
// the window cannot overflow.
std::int32_t PickGreyValue(int x, int width) {
  if (!HasPlotWidth(width)) return 0;  // never served: such a release is ignored
  const std::int64_t g = (std::int64_t{x} - kPlotMargin) * kPlotGreyValues / (width - kPlotMargins);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(g, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

void ServeHistogramPick(CWnd& view, CZandrelDoc& document, CPoint point, std::int32_t& pickedMin,
                        std::int32_t& pickedMax) {
  CRect client;
  view.GetClientRect(&client);
  const int width = client.right;
  if (!HasPlotWidth(width)) return;
  // Each flag changes only once its action has drawn.
  if (document.m_waitRadMin == 1) {
    ApplyRadiometricCorrection(view, document, PickGreyValue(point.x, width));
    document.m_waitRadMin = 0;
  } else if (document.m_waitMin == 1) {
    PickContrastMinimum(view, document, PickGreyValue(point.x, width), point.x, pickedMin);
    document.m_waitMin = 0;
    document.m_waitMax = 1;
  } else if (document.m_waitMax == 1) {
    ApplyContrastStretch(view, document, PickGreyValue(point.x, width), pickedMin, pickedMax);
    document.m_waitMax = 0;
  }
}

}  // namespace zandrel

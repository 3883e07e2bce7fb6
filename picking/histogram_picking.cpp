// The left-button release on a plotted histogram: the click's x becomes a grey value by
// inverting the plot's x-axis, and the first armed pick is served, radiometric correction
// before the contrast minimum before the contrast maximum. Exactly one action per release.
#include <algorithm>
#include <limits>

#include "app/zandrel_view.h"

namespace zandrel {
namespace {

// A client area 40 pixels wide or narrower has no x-axis to pick on; such a release is ignored.
bool HasPlotWidth(int width) { return width > 40; }

}  // namespace

// g = ((x - 20) x 256) / (W - 40) with the width of the moment, truncated toward zero and not
// clamped to 0..255. The product is formed in 64 bits and the quotient kept within 32 bits,
// so a position far off the window cannot overflow.
std::int32_t CZandrelView::PickGreyValue(int x) const {
  CRect client;
  GetClientRect(&client);
  const int width = client.right;
  if (!HasPlotWidth(width)) return 0;  // never served: OnLButtonUp ignores such a release
  const std::int64_t g = (std::int64_t{x} - 20) * 256 / (width - 40);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(g, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

void CZandrelView::OnLButtonUp(unsigned flags, CPoint point) {
  CZandrelDoc* document = GetDocument();
  CRect client;
  GetClientRect(&client);
  if (HasPlotWidth(client.right)) {
    // Each flag changes only once its action has drawn.
    if (document->m_waitRadMin == 1) {
      ApplyRadiometricCorrection(PickGreyValue(point.x));
      document->m_waitRadMin = 0;
    } else if (document->m_waitMin == 1) {
      PickContrastMinimum(PickGreyValue(point.x), point.x);
      document->m_waitMin = 0;
      document->m_waitMax = 1;
    } else if (document->m_waitMax == 1) {
      ApplyContrastStretch(PickGreyValue(point.x));
      document->m_waitMax = 0;
    }
  }
  CView::OnLButtonUp(flags, point);
}

}  // namespace zandrel

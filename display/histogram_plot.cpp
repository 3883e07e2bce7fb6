// Histogram plots: two axes 20 pixels inside the client edges and a curve through one vertex
// per grey value. The band histogram gives every grey value a vertex; PlotHistogram skips the
// empty ones, bridging them with one segment. Nothing else is drawn and nothing is cleared.
#include "display/histogram_plot.h"

#include <limits>

#include "app/zandrel_view.h"
#include "platform/drawing.h"

namespace zandrel {
namespace {

constexpr COLORREF kAxisColour = 0x00000000;
constexpr COLORREF kCurveColour = 0x00C80000;

// x(i) is the running sum i x (W - 40), divided by 256 at each use.
int VertexXFromSum(int sum) { return sum / 256 + 20; }

void DrawAxes(CClientDC& dc, int width, int height) {
  dc.MoveTo(20, 20);
  dc.LineTo(20, height - 20);
  dc.LineTo(width - 20, height - 20);
}

// Steps 3 to 7 of the band histogram, on an open drawing context.
void DrawBandHistogramOn(CClientDC& dc, const CWnd& view, const Histogram256& counts) {
  CRect client;
  view.GetClientRect(&client);
  const int width = client.Width();
  const int height = client.Height();
  const CPen axisPen(PS_SOLID, 3, kAxisColour);
  const CPen curvePen(PS_SOLID, 1, kCurveColour);

  const CPen* previous = dc.SelectObject(&axisPen);
  DrawAxes(dc, width, height);

  dc.SelectObject(&curvePen);
  dc.MoveTo(20, height - 20);
  int sum = 0;
  for (int i = 0; i < 256; ++i, sum += width - 40)
    dc.LineTo(VertexXFromSum(sum), HistogramVertexY(counts[i], 0, counts.maxCount, height));
  dc.SelectObject(previous);
}

}  // namespace

int HistogramVertexX(int i, int width) { return VertexXFromSum(i * (width - 40)); }

int HistogramVertexY(std::int32_t count, std::int32_t minCount, std::int32_t maxCount, int height) {
  const std::int64_t divisor = static_cast<std::int64_t>(maxCount) - minCount;
  // Counting never gives maxCount = minCount; should a caller do so, the vertex stays on the
  // horizontal axis instead of dividing by zero.
  if (divisor == 0) return height - 20;
  const std::int64_t rise = (static_cast<std::int64_t>(count) - minCount) * (height - 40) / divisor;
  const std::int64_t y = static_cast<std::int64_t>(height) - 20 - rise;
  // Only counts outside minCount..maxCount reach beyond the int range; keep them representable.
  if (y < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (y > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(y);
}

void DrawBandHistogram(CWnd& view, const Histogram256& counts) {
  CClientDC dc(&view);
  DrawBandHistogramOn(dc, view, counts);
}

void CZandrelView::ShowBandHistogram(int k) {
  CClientDC dc(this);
  Histogram256 counts;
  CountPlane(GetDocument()->m_band[k - 1].data(), counts);
  DrawBandHistogramOn(dc, *this, counts);
}

void CZandrelView::PlotHistogram(const Histogram256& counts, std::int32_t minCount, std::int32_t maxCount) {
  CClientDC dc(this);
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  const int height = client.Height();
  const CPen axisPen(PS_SOLID, 3, kAxisColour);
  const CPen curvePen(PS_SOLID, 1, kCurveColour);

  const CPen* previous = dc.SelectObject(&axisPen);
  DrawAxes(dc, width, height);

  dc.SelectObject(&curvePen);
  dc.MoveTo(20, height - 20);
  int sum = 0;
  for (int i = 0; i < 256; ++i, sum += width - 40) {
    if (counts[i] == 0) continue;
    dc.LineTo(VertexXFromSum(sum), HistogramVertexY(counts[i], minCount, maxCount, height));
  }
  dc.SelectObject(previous);
}

void CZandrelView::PlotResultHistogram() {
  Histogram256 counts;
  std::int32_t minCount = 0;
  std::int32_t maxCount = 0;
  GetDocument()->ResultHistogram(counts, minCount, maxCount);
  PlotHistogram(counts, minCount, maxCount);
}

}  // namespace zandrel

#include "display/histogram_plot.h"

#include <limits>

#include "display/shown_content.h"
#include "display/plot_geometry.h"
#include "platform/drawing.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "document/zandrel_doc.h"

namespace zandrel {
namespace {

constexpr COLORREF kAxisColour = 0x00000000;
constexpr COLORREF kCurveColour = 0x00C80000;
constexpr int kAxisPenWidth = 3;

// x(i) is the running sum i x (W - 40), divided by 256 at each use.
int VertexXFromSum(int sum) { return sum / kPlotGreyValues + kPlotMargin; }

enum class EmptyGreyValues { Plotted, Skipped };

// Axes, then the curve from the origin through the vertex of every grey value that is plotted.
void DrawHistogram(CWnd& view, const Histogram256& counts, std::int32_t minCount, std::int32_t maxCount,
                   EmptyGreyValues empty) {
  CClientDC dc(&view);
  CRect client;
  view.GetClientRect(&client);
  const int width = client.Width();
  const int height = client.Height();
  const CPen axisPen(PS_SOLID, kAxisPenWidth, kAxisColour);
  const CPen curvePen(PS_SOLID, 1, kCurveColour);

  const CPen* previous = dc.SelectObject(&axisPen);
  dc.MoveTo(kPlotMargin, kPlotMargin);
  dc.LineTo(kPlotMargin, height - kPlotMargin);
  dc.LineTo(width - kPlotMargin, height - kPlotMargin);

  dc.SelectObject(&curvePen);
  dc.MoveTo(kPlotMargin, height - kPlotMargin);
  int sum = 0;
  for (int i = 0; i < kPlotGreyValues; ++i, sum += width - kPlotMargins) {
    if (empty == EmptyGreyValues::Skipped && counts[i] == 0) continue;
    dc.LineTo(VertexXFromSum(sum), HistogramVertexY(counts[i], minCount, maxCount, height));
  }
  dc.SelectObject(previous);
}

// The plotted counts are what the view shows now; the status bar says their figures.
constexpr int kResultPlane = 0;

// The plot drawn, noted as what the view shows, and kept for a redraw at another size (which
// the status bar has said already).
void PlotAndNote(CWnd& view, const Histogram256& counts, std::int32_t minCount, std::int32_t maxCount,
                 EmptyGreyValues empty, int band, bool zeroIsNoData) {
  DrawHistogram(view, counts, minCount, maxCount, empty);
  NoteShownHistogram(view, counts, band, zeroIsNoData);
  view.RetainDrawing(
      [counts, minCount, maxCount, empty, band, zeroIsNoData](CWnd& again) {
        PlotAndNote(again, counts, minCount, maxCount, empty, band, zeroIsNoData);
      },
      false);
}

void NoteHistogram(CWnd& view, const Histogram256& counts, std::int32_t minCount, std::int32_t maxCount,
                   EmptyGreyValues empty, int band, bool zeroIsNoData = false) {
  PlotAndNote(view, counts, minCount, maxCount, empty, band, zeroIsNoData);
  SetStatusText(HistogramFiguresText(counts, band, zeroIsNoData));
}

// A scene band stretched to grey holds its fill and nodata samples, and only those, at grey 0.
bool IsStretchedSceneBand(const CZandrelDoc& document, int k) {
  return document.m_scene && document.m_scene->stretches[k - 1].has_value();
}

}  // namespace

int HistogramVertexX(int i, int width) { return VertexXFromSum(i * (width - kPlotMargins)); }

int HistogramVertexY(std::int32_t count, std::int32_t minCount, std::int32_t maxCount, int height) {
  const std::int64_t divisor = static_cast<std::int64_t>(maxCount) - minCount;
  // Counting never gives maxCount = minCount; should a caller do so, the vertex stays on the
  // horizontal axis instead of dividing by zero.
  if (divisor == 0) return height - kPlotMargin;
  const std::int64_t rise = (static_cast<std::int64_t>(count) - minCount) * (height - kPlotMargins) / divisor;
  const std::int64_t y = static_cast<std::int64_t>(height) - kPlotMargin - rise;
  // Only counts outside minCount..maxCount reach beyond the int range; keep them representable.
  if (y < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (y > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(y);
}

void DrawBandHistogram(CWnd& view, const Histogram256& counts) {
  NoteHistogram(view, counts, 0, counts.maxCount, EmptyGreyValues::Plotted, kResultPlane);
}

void ShowBandHistogram(CWnd& view, const CZandrelDoc& document, int k) {
  const Histogram256& counts = document.BandCounts(k);
  NoteHistogram(view, counts, 0, counts.maxCount, EmptyGreyValues::Plotted, k, IsStretchedSceneBand(document, k));
}

void PlotHistogram(CWnd& view, const Histogram256& counts, std::int32_t minCount, std::int32_t maxCount) {
  NoteHistogram(view, counts, minCount, maxCount, EmptyGreyValues::Skipped, kResultPlane);
}

void PlotResultHistogram(CWnd& view, const CZandrelDoc& document) {
  Histogram256 counts;
  std::int32_t minCount = 0;
  std::int32_t maxCount = 0;
  document.ResultHistogram(counts, minCount, maxCount);
  PlotHistogram(view, counts, minCount, maxCount);
}

void PlotResultCounts(CWnd& view, const Histogram256& counts) { PlotHistogram(view, counts, counts.minCount, counts.maxCount); }

}  // namespace zandrel

#include "display/plot_texts.h"

#include <cmath>

#include "display/plot_geometry.h"
#include "platform/drawing.h"
#include "platform/raster.h"
#include "platform/window.h"

namespace zandrel {
namespace {

// An offset from an edge at the text scale: the given one at scale 1.
int Scaled(int offset) { return static_cast<int>(std::lround(offset * TextScale())); }

CRect Client(const CWnd& view) {
  CRect client;
  view.GetClientRect(&client);
  return client;
}

// Draws the text at the point that place gives for the client area, and keeps it for a redraw.
template <typename Place>
void DrawPlaced(CWnd& view, const std::string& text, Place place) {
  const CRect client = Client(view);
  const CPoint at = place(client);
  CClientDC dc(&view);
  dc.TextOut(at.x, at.y, text);
  view.RetainDrawing([text, place](CWnd& again) { DrawPlaced(again, text, place); }, false);
}

}  // namespace

void DrawPlotPrompt(CWnd& view, const std::string& text) {
  DrawPlaced(view, text, [](const CRect& client) {
    return CPoint{client.right - Scaled(kPromptLeftOfRight), kPlotMargin};
  });
}

void DrawPickedLabel(CWnd& view, int x, const std::string& text) {
  // The click's place along the plot's axis, as a fraction of the axis the width gives it.
  const int width = Client(view).Width();
  const double along = width > kPlotMargins ? static_cast<double>(x - kPlotMargin) / (width - kPlotMargins) : 0.0;
  const auto place = [x, width, along](const CRect& client) {
    const int at = client.Width() == width ? x : kPlotMargin + static_cast<int>(std::lround(along * (client.Width() - kPlotMargins)));
    return CPoint{at, client.bottom - Scaled(kLabelAboveBottom)};
  };
  DrawPlaced(view, text, place);
}

void DrawMinimumLabel(CWnd& view, const std::string& text) {
  DrawPlaced(view, text, [](const CRect& client) { return CPoint{kPlotMargin, client.bottom - Scaled(kLabelAboveBottom)}; });
}

void DrawMaximumLabel(CWnd& view, const std::string& text) {
  DrawPlaced(view, text, [](const CRect& client) {
    return CPoint{client.right - Scaled(kMaximumLabelLeftOfRight), client.bottom - Scaled(kLabelAboveBottom)};
  });
}

void FillView(CWnd& view, COLORREF colour) {
  const CRect client = Client(view);
  CClientDC dc(&view);
  const CBrush brush(colour);
  dc.FillRect(&client, &brush);
  view.RetainDrawing([colour](CWnd& again) { FillView(again, colour); }, true);
}

}  // namespace zandrel

// The texts and fills that the picking commands draw over a plot: the prompt at the top right,
// the picked grey values' labels along the bottom, the white fill under a result's plot. Each is
// placed from the client area's edges, so that a redraw at another size (View > Keep Picture)
// puts it where it belongs. Their offsets from the edges grow with the text scale (the window's
// screen scale; 1 in a session), so that larger texts still fit.
#pragma once
#include <string>

#include "platform/geometry.h"

namespace zandrel {

class CWnd;

// The picking prompt at (W - 240, 20).
void DrawPlotPrompt(CWnd& view, const std::string& text);
// A picked grey value's label at (x, H - 15), x the click's: at another width, the same place of
// the plot's horizontal axis.
void DrawPickedLabel(CWnd& view, int x, const std::string& text);
// The stretch's two labels: the minimum at (20, H - 15), the maximum at (W - 30, H - 15).
void DrawMinimumLabel(CWnd& view, const std::string& text);
void DrawMaximumLabel(CWnd& view, const std::string& text);
// The whole client area in one colour.
void FillView(CWnd& view, COLORREF colour);

}  // namespace zandrel

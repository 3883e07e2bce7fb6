// The plot geometry of a histogram: axes 20 pixels inside the client edges, grey value i at
// x = (i x (W - 40)) / 256 + 20, a count c at y = H - 20 - ((c - minCount) x (H - 40)) / (maxCount - minCount).
#pragma once
#include <cstdint>

#include "display/histogram.h"

namespace zandrel {

class CWnd;

// x of the vertex of grey value i on a client area W wide.
int HistogramVertexX(int i, int width);
// y of a count on a client area H high; the product is formed in 64 bits, the quotient truncated.
int HistogramVertexY(std::int32_t count, std::int32_t minCount, std::int32_t maxCount, int height);

// The band-histogram drawing: axes, then a curve through a vertex for every one of the 256
// grey values, empty ones included, with minCount 0 and the histogram's maxCount.
void DrawBandHistogram(CWnd& view, const Histogram256& counts);

}  // namespace zandrel

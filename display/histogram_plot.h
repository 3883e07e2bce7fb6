// Histogram plots: two axes kPlotMargin inside the client edges and a curve through one vertex
// per grey value, grey value i at x = (i x (W - 40)) / 256 + 20 and a count c at
// y = H - 20 - ((c - minCount) x (H - 40)) / (maxCount - minCount). Nothing else is drawn and
// nothing is cleared.
#pragma once
#include <cstdint>

#include "kernels/histogram.h"

namespace zandrel {

class CWnd;
class CZandrelDoc;

// x of the vertex of grey value i on a client area W wide.
int HistogramVertexX(int i, int width);
// y of a count on a client area H high; the product is formed in 64 bits, the quotient truncated.
int HistogramVertexY(std::int32_t count, std::int32_t minCount, std::int32_t maxCount, int height);

// The band-histogram drawing: every one of the 256 grey values gets a vertex, empty ones
// included, with minCount 0 and the histogram's maxCount.
void DrawBandHistogram(CWnd& view, const Histogram256& counts);
// Draws the counts of band k (1..7), which the document made when it was loaded, as
// DrawBandHistogram does.
void ShowBandHistogram(CWnd& view, const CZandrelDoc& document, int k);
// The result-histogram drawing: empty grey values get no vertex, the curve bridging them with
// one segment.
void PlotHistogram(CWnd& view, const Histogram256& counts, std::int32_t minCount, std::int32_t maxCount);
// Counts the result plane and plots it with PlotHistogram, as the filters do to show their
// result's histogram.
void PlotResultHistogram(CWnd& view, const CZandrelDoc& document);
// Plots the counts of the result plane, derived without counting it (from the band's counts
// through the operation's table), with PlotHistogram: minCount 0 and their maxCount.
void PlotResultCounts(CWnd& view, const Histogram256& counts);

}  // namespace zandrel

// What the view shows now, as the displays drew it: a picture of planes (which planes), a
// histogram (whose counts), or nothing. Drawing nothing is kept (the view's paint routine draws
// nothing), but the inspection must know what the pixels under the pointer mean; a repaint or a
// resize of the view ends what was drawn before it.
#pragma once
#include <string>

#include "kernels/histogram.h"

namespace zandrel {

class CWnd;

struct ShownContent {
  enum class Kind { Nothing, Picture, Histogram };
  Kind kind = Kind::Nothing;
  // A picture: the band (1..7) that drives red, green and blue; 0 for the result plane.
  int red = 0, green = 0, blue = 0;
  // A histogram: its counts, and the band (1..7) it counts, 0 for the result plane.
  Histogram256 counts;
  int band = 0;
  // A stretched scene band's histogram: its grey 0 holds the fill and nodata samples, which its
  // figures leave out.
  bool zeroIsNoData = false;
};

void NoteShownPicture(const CWnd& view, int red, int green, int blue);
void NoteShownHistogram(const CWnd& view, const Histogram256& counts, int band, bool zeroIsNoData = false);
// What the view shows: nothing once it has been repainted or resized since the last drawing.
ShownContent ShownOn(const CWnd& view);

// The figures of plotted counts, as the status bar says them: "Band 3: minimum 12, maximum 250,
// mean 101.52, standard deviation 40.31, median 100" ("Result" for the result plane); with
// zeroIsNoData, of the counts without grey 0, followed by "; 5210 fill or nodata samples left out".
std::string HistogramFiguresText(const Histogram256& counts, int band, bool zeroIsNoData = false);
// The counts whose figures are given: without grey 0 where it holds fill and nodata.
Histogram256 FiguredCounts(const Histogram256& counts, bool zeroIsNoData);

}  // namespace zandrel

/*
 * Remembers per view what was last drawn and answers whether it still stands. Note stores the
 * content with the view's repaint count of that moment, and ShownOn compares that count with the
 * present one, so a repaint needs no call here to end the content. A drawing must therefore be
 * noted after any repaint it causes. The text functions turn noted counts into figures.
 */
#include "display/shown_content.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "kernels/histogram_figures.h"
#include "platform/window.h"

namespace zandrel {
namespace {

struct Noted {
  ShownContent content;
  unsigned long repaints = 0;
};

std::mutex g_lock;
// Call it with g_lock held, and keep the lock while using the reference.
std::map<const CWnd*, Noted>& Shown() {
  static std::map<const CWnd*, Noted> shown;
  return shown;
}

void Note(const CWnd& view, const ShownContent& content) {
  const std::lock_guard lock(g_lock);
  Shown()[&view] = {content, view.RepaintCount()};
}

}  // namespace

void NoteShownPicture(const CWnd& view, int red, int green, int blue) {
  ShownContent content;
  content.kind = ShownContent::Kind::Picture;
  content.red = red, content.green = green, content.blue = blue;
  Note(view, content);
}

void NoteShownHistogram(const CWnd& view, const Histogram256& counts, int band, bool zeroIsNoData) {
  ShownContent content;
  content.kind = ShownContent::Kind::Histogram;
  content.counts = counts;
  content.band = band;
  content.zeroIsNoData = zeroIsNoData;
  Note(view, content);
}

ShownContent ShownOn(const CWnd& view) {
  const std::lock_guard lock(g_lock);
  const auto found = Shown().find(&view);
  // Content noted at count 5 is gone at count 6; the empty result has Kind::Nothing.
  if (found == Shown().end() || found->second.repaints != view.RepaintCount()) return {};
  return found->second.content;
}

Histogram256 FiguredCounts(const Histogram256& counts, bool zeroIsNoData) {
  Histogram256 figured = counts;
  if (zeroIsNoData) figured[0] = 0;
  return figured;
}

std::string HistogramFiguresText(const Histogram256& counts, int band, bool zeroIsNoData) {
  // The figures leave out grey 0, but the number left out comes from the untouched counts below.
  const HistogramFigures figures = FiguresOf(FiguredCounts(counts, zeroIsNoData));
  char text[200];
  // The temporary band name lives until the call ends, so its c_str() stays valid.
  std::snprintf(text, sizeof text, "%s: minimum %d, maximum %d, mean %.2f, standard deviation %.2f, median %g",
                band == 0 ? "Result" : ("Band " + std::to_string(band)).c_str(), figures.minimum, figures.maximum,
                figures.mean, figures.standardDeviation, figures.median);
  if (!zeroIsNoData) return text;
  return text + ("; " + std::to_string(counts[0]) + " fill or nodata samples left out");
}

}  // namespace zandrel

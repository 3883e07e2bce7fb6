#include "inspect/profile_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/drawing.h"
#include "platform/window.h"

namespace zandrel {
namespace {

constexpr int kLeft = 70, kRight = 16, kTop = 14, kBottom = 50;
constexpr int kLegendRow = 16;
// The cursor's place in black, the pins in five colours that stay apart (0x00BBGGRR).
constexpr COLORREF kColours[] = {0x00000000, 0x000000D0, 0x00B06000, 0x00008000, 0x00A000A0, 0x00008CD0};

// A window of its own to draw the plot in, with the drawing context of the views.
class Canvas : public CWnd {
 public:
  Canvas() { ResizeClient(kProfileWidth, kProfileHeight); }
  bool OnCmdMsg(unsigned, CommandAction) override { return false; }
};

}  // namespace

COLORREF PinColour(int number) {
  return number >= 0 && number < static_cast<int>(std::size(kColours)) ? kColours[number] : kColours[0];
}

namespace {

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

}  // namespace

ProfileAxes AxesOf(const std::vector<ProfilePlace>& places) {
  ProfileAxes axes;
  std::map<std::string, int> units;
  bool allHaveWavelengths = true;
  bool any = false;
  for (const ProfilePlace& place : places)
    for (const ProbedValue& value : place.place.values) {
      if (!value.valid) continue;
      any = true;
      ++units[value.unit];
      allHaveWavelengths = allHaveWavelengths && value.centreMicrometres > 0;
    }
  axes.wavelengths = any && allHaveWavelengths;
  int most = 0;
  for (const auto& [unit, count] : units)
    if (count > most) most = count, axes.unit = unit;
  return axes;
}

std::vector<ProfilePoint> PointsOf(const ProbedPlace& place, const ProfileAxes& axes) {
  std::vector<ProfilePoint> points;
  for (const ProbedValue& value : place.values)
    if (value.valid && value.unit == axes.unit)
      points.push_back({axes.wavelengths ? value.centreMicrometres : static_cast<double>(value.plane), value.value});
  std::sort(points.begin(), points.end(), [](const ProfilePoint& a, const ProfilePoint& b) { return a.x < b.x; });
  return points;
}

ClientPicture ProfilePlot(const std::vector<ProfilePlace>& places) {
  Canvas canvas;
  CClientDC dc(&canvas);
  const ProfileAxes axes = AxesOf(places);
  std::vector<std::vector<ProfilePoint>> curves;
  double xLow = 1, xHigh = 7, yLow = 0, yHigh = 1;
  bool first = true;
  for (const ProfilePlace& place : places) {
    curves.push_back(PointsOf(place.place, axes));
    for (const ProfilePoint& point : curves.back()) {
      if (first) xLow = xHigh = point.x, yLow = yHigh = point.y, first = false;
      xLow = std::min(xLow, point.x), xHigh = std::max(xHigh, point.x);
      yLow = std::min(yLow, point.y), yHigh = std::max(yHigh, point.y);
    }
  }
  if (xHigh <= xLow) xHigh = xLow + 1;
  if (yHigh <= yLow) yHigh = yLow + 1;
  const int plotRight = kProfileWidth - kRight;
  const int plotBottom = kProfileHeight - kBottom;
  const auto px = [&](double x) { return kLeft + static_cast<int>(std::lround((x - xLow) / (xHigh - xLow) * (plotRight - kLeft))); };
  const auto py = [&](double y) { return plotBottom - static_cast<int>(std::lround((y - yLow) / (yHigh - yLow) * (plotBottom - kTop))); };
  // The axes, their ends' values and their names.
  dc.MoveTo(kLeft, kTop);
  dc.LineTo(kLeft, plotBottom);
  dc.LineTo(plotRight, plotBottom);
  dc.TextOut(kLeft, plotBottom + 4, Number(xLow));
  dc.TextOut(plotRight - 40, plotBottom + 4, Number(xHigh));
  dc.TextOut(4, plotBottom - 16, Number(yLow));
  dc.TextOut(4, kTop, Number(yHigh));
  dc.TextOut(kLeft + 60, plotBottom + 22, axes.wavelengths ? "wavelength (\xC2\xB5m)" : "plane");
  dc.TextOut(4, kTop + 20, axes.unit.empty() ? "value" : axes.unit);
  for (std::size_t i = 0; i < places.size(); ++i) {
    const CPen pen(PS_SOLID, places[i].number == 0 ? 1 : 2, PinColour(places[i].number));
    const CPen* previous = dc.SelectObject(&pen);
    const std::vector<ProfilePoint>& curve = curves[i];
    for (std::size_t j = 0; j < curve.size(); ++j) {
      if (j == 0) dc.MoveTo(px(curve[j].x), py(curve[j].y));
      else dc.LineTo(px(curve[j].x), py(curve[j].y));
    }
    // A short stroke of the curve's colour before its line of the legend.
    const int row = kTop + static_cast<int>(i) * kLegendRow;
    dc.MoveTo(plotRight - 150, row + 7);
    dc.LineTo(plotRight - 136, row + 7);
    dc.SelectObject(previous);
    dc.TextOut(plotRight - 132, row, places[i].label);
  }
  return canvas.Picture();
}

}  // namespace zandrel

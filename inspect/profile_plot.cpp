#include "inspect/profile_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/drawing.h"
#include "platform/raster.h"
#include "platform/window.h"

namespace zandrel {
namespace {

// The pointer's place in black, the pins in five colours that stay apart (0x00BBGGRR).
constexpr COLORREF kColours[] = {0x00000000, 0x000000D0, 0x00B06000, 0x00008000, 0x00A000A0, 0x00008CD0};
constexpr COLORREF kAxisColour = 0x00000000;
constexpr COLORREF kGridColour = 0x00DDDDDD;
// Bands of a centre beyond this are thermal: Landsat's B6 and B10/B11 at 10 to 12 µm, where the
// reflective bands end by 2.3 µm.
constexpr double kThermalFromMicrometres = 3.0;
constexpr int kTicksWanted = 5;

// A window of its own to draw the plot in, with the drawing context of the views.
class Canvas : public CWnd {
 public:
  Canvas(int width, int height) { ResizeClient(width, height); }
  bool OnCmdMsg(unsigned, CommandAction) override { return false; }
};

std::string Fixed(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value == 0 ? 0.0 : value);
  return text;
}

bool IsThermal(const ProfileBand& band) { return band.centreMicrometres > kThermalFromMicrometres; }

// The bands in wavelength order; those without one after, in plane order.
bool BandBefore(const ProfileBand& a, const ProfileBand& b) {
  const bool aKnown = a.centreMicrometres > 0, bKnown = b.centreMicrometres > 0;
  if (aKnown != bKnown) return aKnown;
  if (aKnown && a.centreMicrometres != b.centreMicrometres) return a.centreMicrometres < b.centreMicrometres;
  return a.plane < b.plane;
}

const ProbedValue* ValueOf(const ProbedPlace& place, int plane) {
  for (const ProbedValue& value : place.values)
    if (value.plane == plane) return &value;
  return nullptr;
}

// The unit that most of the part's valid values share, and their range.
void FillRange(ProfilePart& part, const std::vector<ProfilePlace>& places) {
  std::map<std::string, int> units;
  for (const ProfilePlace& place : places)
    for (const ProfileBand& band : part.bands)
      if (const ProbedValue* value = ValueOf(place.place, band.plane); value != nullptr && value->valid) ++units[value->unit];
  int most = 0;
  for (const auto& [unit, count] : units)
    if (count > most) most = count, part.unit = unit;
  bool first = true;
  for (const ProfilePlace& place : places)
    for (const ProfileBand& band : part.bands) {
      const ProbedValue* value = ValueOf(place.place, band.plane);
      if (value == nullptr || !value->valid || value->unit != part.unit) continue;
      if (first) part.low = part.high = value->value, first = false;
      part.low = std::min(part.low, value->value);
      part.high = std::max(part.high, value->value);
    }
  // Some room above and below the curves; a flat part a range about its value.
  const double span = part.high - part.low;
  const double pad = span > 0 ? span * 0.08 : std::max(std::abs(part.high) * 0.05, 1e-6);
  part.low -= pad;
  part.high += pad;
  int decimals = 0;
  part.ticks = ProfileTicks(part.low, part.high, decimals);
}

struct Geometry {
  double scale = 1;
  int Px(double length) const { return static_cast<int>(std::lround(length * scale)); }
};

}  // namespace

COLORREF PinColour(int number) {
  return number >= 0 && number < static_cast<int>(std::size(kColours)) ? kColours[number] : kColours[0];
}

std::vector<double> ProfileTicks(double low, double high, int& decimals) {
  decimals = 0;
  if (!(high > low) || !std::isfinite(low) || !std::isfinite(high)) return {};
  const double raw = (high - low) / kTicksWanted;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double step = magnitude;
  for (const double factor : {1.0, 2.0, 5.0, 10.0})
    if (factor * magnitude >= raw) {
      step = factor * magnitude;
      break;
    }
  decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  std::vector<double> ticks;
  for (double k = std::ceil(low / step); k * step <= high + step * 1e-9; k += 1) ticks.push_back(k * step);
  return ticks;
}

std::vector<ProfilePart> ProfileParts(const std::vector<ProfilePlace>& places) {
  std::map<int, ProfileBand> bands;
  for (const ProfilePlace& place : places)
    for (const ProbedValue& value : place.place.values)
      if (value.valid) bands[value.plane] = {value.plane, value.name, value.centreMicrometres};
  ProfilePart reflective, thermal;
  for (const auto& [plane, band] : bands) (IsThermal(band) ? thermal : reflective).bands.push_back(band);
  std::vector<ProfilePart> parts;
  for (ProfilePart* part : {&reflective, &thermal}) {
    if (part->bands.empty()) continue;
    std::sort(part->bands.begin(), part->bands.end(), BandBefore);
    FillRange(*part, places);
    parts.push_back(std::move(*part));
  }
  return parts;
}

ClientPicture ProfilePlot(const std::vector<ProfilePlace>& places) {
  const Geometry g{TextScale()};
  const std::vector<ProfilePart> parts = ProfileParts(places);
  const bool thermal = parts.size() == 2;
  const int lineHeight = MeasureText("Bg").height + g.Px(3);
  const int width = g.Px(kProfileWidth);
  const int top = lineHeight + g.Px(6);           // room for the units above the axes
  const int bottom = top + g.Px(kProfilePlotHeight - 90);
  const int left = g.Px(64), right = width - (thermal ? g.Px(64) : g.Px(14));
  const int legendTop = bottom + 2 * lineHeight + g.Px(10);
  const int legendRows = static_cast<int>(places.size());
  Canvas canvas(width, legendTop + std::max(legendRows, 1) * lineHeight + g.Px(6));
  CClientDC dc(&canvas);
  const CPen axisPen(PS_SOLID, std::max(1, g.Px(1)), kAxisColour);
  const CPen gridPen(PS_SOLID, 1, kGridColour);
  if (parts.empty()) {
    dc.TextOut(left, top, "No source values under the pointer or pinned.");
    return canvas.Picture();
  }
  // Each part's share of the axis, by its count of bands, the break between them.
  const int gap = thermal ? g.Px(28) : 0;
  const std::size_t allBands = parts[0].bands.size() + (thermal ? parts[1].bands.size() : 0);
  const double perBand = static_cast<double>(right - left - gap) / static_cast<double>(allBands);
  struct Span {
    int from = 0, to = 0;
  };
  std::vector<Span> spans;
  int at = left;
  for (const ProfilePart& part : parts) {
    const int to = at + static_cast<int>(std::lround(perBand * static_cast<double>(part.bands.size())));
    spans.push_back({at, to});
    at = to + gap;
  }
  spans.back().to = right;
  const auto py = [&](const ProfilePart& part, double value) {
    return bottom - static_cast<int>(std::lround((value - part.low) / (part.high - part.low) * (bottom - top)));
  };
  const auto px = [&](std::size_t partIndex, std::size_t band) {
    const Span& span = spans[partIndex];
    const double step = static_cast<double>(span.to - span.from) / static_cast<double>(parts[partIndex].bands.size());
    return span.from + static_cast<int>(std::lround((static_cast<double>(band) + 0.5) * step));
  };
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const ProfilePart& part = parts[p];
    const Span& span = spans[p];
    int decimals = 0;
    const std::vector<double> ticks = ProfileTicks(part.low, part.high, decimals);
    // Grid lines and tick labels: on the left for the first part, on the right for the thermal one.
    for (const double tick : ticks) {
      const int y = py(part, tick);
      dc.SelectObject(&gridPen);
      dc.MoveTo(span.from, y);
      dc.LineTo(span.to, y);
      const std::string label = Fixed(tick, decimals);
      const int labelWidth = MeasureText(label).width;
      dc.TextOut(p == 0 ? span.from - labelWidth - g.Px(4) : span.to + g.Px(4), y - lineHeight / 2, label);
    }
    dc.SelectObject(&axisPen);
    dc.MoveTo(span.from, top);
    dc.LineTo(span.from, bottom);
    dc.LineTo(span.to, bottom);
    if (p == 1) dc.LineTo(span.to, top - 1);
    // The unit above its axis.
    const std::string unit = part.unit.empty() ? "value" : part.unit;
    dc.TextOut(p == 0 ? g.Px(4) : width - MeasureText(unit).width - g.Px(4), g.Px(2), unit);
    // Each band's name and centre wavelength below the axis.
    for (std::size_t b = 0; b < part.bands.size(); ++b) {
      const ProfileBand& band = part.bands[b];
      const int x = px(p, b);
      dc.MoveTo(x, bottom);
      dc.LineTo(x, bottom + g.Px(4));
      const std::string name = band.name.empty() ? "plane " + std::to_string(band.plane) : band.name;
      dc.TextOut(x - MeasureText(name).width / 2, bottom + g.Px(5), name);
      if (band.centreMicrometres > 0) {
        const std::string centre = Fixed(band.centreMicrometres, band.centreMicrometres >= 10 ? 1 : 2);
        dc.TextOut(x - MeasureText(centre).width / 2, bottom + g.Px(5) + lineHeight, centre);
      }
    }
  }
  if (thermal) {
    // The break: two slanted strokes across the axis between the parts.
    const int x = spans[0].to + gap / 2;
    for (const int offset : {-g.Px(3), g.Px(3)}) {
      dc.MoveTo(x + offset - g.Px(3), bottom + g.Px(5));
      dc.LineTo(x + offset + g.Px(3), bottom - g.Px(5));
    }
  }
  const std::string micrometres = "\xC2\xB5m";
  if (parts[0].bands.front().centreMicrometres > 0)
    dc.TextOut(g.Px(4), bottom + g.Px(5) + lineHeight, micrometres);
  // The curves: each place in its colour, the pointer's thin, the pins' wide, a mark at each value.
  for (const ProfilePlace& place : places) {
    const CPen pen(PS_SOLID, place.number == 0 ? std::max(1, g.Px(1)) : std::max(2, g.Px(2)), PinColour(place.number));
    dc.SelectObject(&pen);
    for (std::size_t p = 0; p < parts.size(); ++p) {
      bool drawing = false;
      for (std::size_t b = 0; b < parts[p].bands.size(); ++b) {
        const ProbedValue* value = ValueOf(place.place, parts[p].bands[b].plane);
        if (value == nullptr || !value->valid || value->unit != parts[p].unit) {
          drawing = false;
          continue;
        }
        const int x = px(p, b), y = py(parts[p], value->value);
        if (drawing) dc.LineTo(x, y);
        else dc.MoveTo(x, y);
        drawing = true;
        const CBrush mark(PinColour(place.number));
        const CRect square{x - g.Px(2), y - g.Px(2), x + g.Px(3), y + g.Px(3)};
        dc.FillRect(&square, &mark);
        dc.MoveTo(x, y);
      }
    }
  }
  // The legend, below the plot: a stroke of each place's colour and its name.
  for (std::size_t i = 0; i < places.size(); ++i) {
    const int row = legendTop + static_cast<int>(i) * lineHeight;
    const CPen pen(PS_SOLID, places[i].number == 0 ? std::max(1, g.Px(1)) : std::max(2, g.Px(2)), PinColour(places[i].number));
    dc.SelectObject(&pen);
    dc.MoveTo(left, row + lineHeight / 2);
    dc.LineTo(left + g.Px(22), row + lineHeight / 2);
    dc.TextOut(left + g.Px(28), row, places[i].label);
  }
  dc.SelectObject(static_cast<const CPen*>(nullptr));
  return canvas.Picture();
}

}  // namespace zandrel

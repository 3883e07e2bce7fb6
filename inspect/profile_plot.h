// The spectral profile: the source values of the place under the pointer, and of up to kMostPins
// pinned places, drawn as one picture for the profile's dock. The bands stand along the
// horizontal axis one after another in wavelength order, those the sensor table gives no
// wavelength after them in plane order, each named with its band name and centre wavelength; the thermal bands (past
// 3 µm) stand apart, after a break in the axis, with a vertical axis of their own, since their
// values (kelvin, or DN of another range) share no scale with the reflective bands'. Each part's
// vertical axis is in the unit most of its values share, with ticks at plain round numbers;
// values in another unit and those that are not valid are left out. Each place has its colour
// and line of its own, whatever the others do; the legend stands below the plot.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/client_picture.h"
#include "scene/scene_probe.h"

namespace zandrel {

inline constexpr int kMostPins = 5;
// At text scale 1, the picture's width and the height of its plot with the axes' labels; the
// legend below adds a line for each place. All grow with the text scale (platform/raster.h).
inline constexpr int kProfileWidth = 480;
inline constexpr int kProfilePlotHeight = 300;

struct ProfilePlace {
  std::string label;  // "pointer", "1: 512345.5, 4187654.5"
  ProbedPlace place;
  int number = 0;  // 0 for the pointer's place, else the pin's number, which gives its colour
};

// The colour of pin number (1..kMostPins), or of the pointer's place for 0; the view's marks
// and the profile dock's list show it too.
COLORREF PinColour(int number);

// One band along the horizontal axis.
struct ProfileBand {
  int plane = 0;
  std::string name;
  double centreMicrometres = 0;  // 0 where unknown
};

// One part of the plot: its bands in order, its unit and its range of values.
struct ProfilePart {
  std::vector<ProfileBand> bands;
  std::string unit;
  double low = 0, high = 1;
  std::vector<double> ticks;  // plain round numbers within low..high
};

// The reflective part, then the thermal part where there is one; parts without bands are left out.
std::vector<ProfilePart> ProfileParts(const std::vector<ProfilePlace>& places);

// Round tick values over low..high, at most about six of them (steps of 1, 2 or 5 times a power of ten),
// and the decimals that write each of them plainly.
std::vector<double> ProfileTicks(double low, double high, int& decimals);

// The picture: the cursor's place first, then the pins.
ClientPicture ProfilePlot(const std::vector<ProfilePlace>& places);

}  // namespace zandrel

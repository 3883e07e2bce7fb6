// The spectral profile: the source values of the place under the pointer, and of up to five
// pinned places, against the bands' centre wavelengths (for a known sensor) or the plane
// numbers, drawn as one picture for the profile's dock. The vertical axis is in the unit that
// most of the values share (reflectance, kelvin, or the source's numbers); values in another
// unit, and those that are not valid, are left out. Each place has a colour of its own and a line
// in the legend.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/client_picture.h"
#include "scene/scene_probe.h"

namespace zandrel {

inline constexpr int kMostPins = 5;
inline constexpr int kProfileWidth = 480;
inline constexpr int kProfileHeight = 320;

struct ProfilePlace {
  std::string label;  // "pointer", "1: 512345.5, 4187654.5"
  ProbedPlace place;
  int number = 0;  // 0 for the pointer's place, else the pin's number, which gives its colour
};

// The colour of pin number (1..kMostPins), or of the pointer's place for 0; the view's marks
// and the profile dock's list show it too.
COLORREF PinColour(int number);

// One point of a place's curve.
struct ProfilePoint {
  double x = 0;  // micrometres, or the plane number
  double y = 0;  // in the plot's unit
};

// The points the plot draws of a place, and the axes' meaning, for all places together.
struct ProfileAxes {
  bool wavelengths = false;  // x in micrometres; else plane numbers
  std::string unit;          // of y
};
ProfileAxes AxesOf(const std::vector<ProfilePlace>& places);
std::vector<ProfilePoint> PointsOf(const ProbedPlace& place, const ProfileAxes& axes);

// The picture: the cursor's place first, then the pins.
ClientPicture ProfilePlot(const std::vector<ProfilePlace>& places);

}  // namespace zandrel

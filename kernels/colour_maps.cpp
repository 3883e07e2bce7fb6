/*
 * Builds two 256-entry colour tables and maps planes through them. Both builders compute each
 * entry in double and round it through Component, one from a polynomial, the other by joining
 * neighbouring anchor colours. ColourMapTable keeps the finished tables, and ApplyColourMap takes
 * one by reference, so no colour arithmetic runs per sample.
 */
#include "kernels/colour_maps.h"

#include <algorithm>
#include <cmath>

#include "kernels/plane.h"

namespace zandrel {
namespace {

// Viridis as the sixth-degree polynomial in t (0..1) fitted to matplotlib's table, one per
// component: c0 + t (c1 + t (c2 + ...)).
constexpr double kViridis[7][3] = {
    {0.2777273272234177, 0.005407344544966578, 0.3340998053353061},
    {0.1050930431085774, 1.404613529898575, 1.384590162594685},
    {-0.3308618287255563, 0.214847559468213, 0.09509516302823659},
    {-4.634230498983486, -5.799100973351585, -19.33244095627987},
    {6.228269936347081, 14.17993336680509, 56.69055260068105},
    {4.776384997670288, -13.74514537774601, -65.35303263337234},
    {-5.435455855934631, 4.645852612178535, 26.3124352495832},
};

// ColorBrewer BrBG, seven classes: 8c510a d8b365 f6e8c3 f5f5f5 c7eae5 5ab4ac 01665e.
constexpr MapColour kBrownBlueGreen[7] = {{0x8c, 0x51, 0x0a}, {0xd8, 0xb3, 0x65}, {0xf6, 0xe8, 0xc3}, {0xf5, 0xf5, 0xf5},
                                          {0xc7, 0xea, 0xe5}, {0x5a, 0xb4, 0xac}, {0x01, 0x66, 0x5e}};

// Rounds to nearest, halves upward; the clamp keeps a fraction outside 0..1 from leaving the byte
// range before the cast.
std::uint8_t Component(double fraction) {
  return static_cast<std::uint8_t>(std::clamp(std::floor(fraction * 255.0 + 0.5), 0.0, 255.0));
}

ColourTable MakeViridis() {
  ColourTable table;
  for (int g = 0; g < 256; ++g) {
    const double t = g / 255.0;
    double part[3];
    for (int c = 0; c < 3; ++c) {
      double value = kViridis[6][c];
      // Horner's scheme: starting from the highest coefficient, each step multiplies by t and adds
      // the next lower one.
      for (int k = 5; k >= 0; --k) value = kViridis[k][c] + t * value;
      part[c] = value;
    }
    table[g] = {Component(part[0]), Component(part[1]), Component(part[2])};
  }
  return table;
}

ColourTable MakeDiverging() {
  ColourTable table;
  constexpr int kSteps = 6;  // between the seven colours
  for (int g = 0; g < 256; ++g) {
    const double position = g * kSteps / 255.0;
    // Grey 255 gives position 6; capping low at 5 makes t 1 there, so low + 1 stays on the last
    // colour.
    const int low = std::min(static_cast<int>(position), kSteps - 1);
    const double t = position - low;
    const MapColour& a = kBrownBlueGreen[low];
    const MapColour& b = kBrownBlueGreen[low + 1];
    // The difference is an int and may be negative. Grey 100 has position 2.353, so blue is 195 +
    // 0.353 x 50, stored as 213.
    const auto mix = [t](std::uint8_t x, std::uint8_t y) { return Component((x + t * (y - x)) / 255.0); };
    table[g] = {mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue)};
  }
  return table;
}

}  // namespace

const ColourTable& ColourMapTable(ColourMap map) {
  // Both tables are built once, on the first call, and the returned reference stays valid
  // afterwards.
  static const ColourTable viridis = MakeViridis();
  static const ColourTable diverging = MakeDiverging();
  return map == ColourMap::Viridis ? viridis : diverging;
}

void ApplyColourMap(const ColourTable& table, const std::uint8_t* plane, const std::uint8_t* invalid,
                    MapColour missing, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue) {
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    // The null test comes first, so absent marks are never indexed.
    const MapColour colour = invalid != nullptr && invalid[i] != 0 ? missing : table[plane[i]];
    red[i] = colour.red;
    green[i] = colour.green;
    blue[i] = colour.blue;
  }
}

}  // namespace zandrel

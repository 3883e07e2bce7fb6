// Colour maps for a plane of index values: a perceptual one, viridis (its published polynomial
// fit, so that lightness rises evenly from dark blue to yellow), and a diverging one, brown to
// white to blue-green (the seven colours of ColorBrewer's BrBG scheme, joined linearly), whose
// middle grey 127.5 is the ratio index's 0 on the fixed scale. Grey g takes entry g.
#pragma once
#include <array>
#include <cstdint>

namespace zandrel {

enum class ColourMap { Viridis, Diverging };

struct MapColour {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const MapColour&, const MapColour&) = default;
};

using ColourTable = std::array<MapColour, 256>;

const ColourTable& ColourMapTable(ColourMap map);

// Splits a plane through the table into three planes of the colours' parts; a sample that
// `invalid` marks (nonzero; no marks when null) takes `missing` instead.
void ApplyColourMap(const ColourTable& table, const std::uint8_t* plane, const std::uint8_t* invalid,
                    MapColour missing, std::uint8_t* red, std::uint8_t* green, std::uint8_t* blue);

}  // namespace zandrel

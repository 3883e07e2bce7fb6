// Draws planes scaled to the client area: sample (r, c) goes to client pixel
// ((c x (W - 4)) / 2048 + 2, (r x (H - 4)) / 2048 + 2), every sample in row-major order, so
// that a pixel shows the last sample that maps to it and pixels that no sample maps to keep
// what they showed.
#pragma once
#include <cstdint>

#include "platform/client_picture.h"

namespace zandrel {

// The colour of each sample is red + 256 green + 65536 blue, from the three planes; a grey
// picture passes the same plane three times.
void DrawPlanePicture(ClientPicture& picture, const std::uint8_t* red, const std::uint8_t* green,
                      const std::uint8_t* blue);

// The client coordinate that sample index i (row or column) maps to along a side of the
// client area of the given length.
inline int PlaneToClient(int i, int side) { return (i * (side - 4)) / 2048 + 2; }

}  // namespace zandrel

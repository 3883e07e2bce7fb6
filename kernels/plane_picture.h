// Draws planes scaled to the client area: sample (r, c) goes to client pixel
// (PicturePixelOf(c, W), PicturePixelOf(r, H)), every sample in row-major order, so that a pixel
// shows the last sample that maps to it and pixels that no sample maps to keep what they showed.
// The view reads the sample under the pointer by the same mapping (display/picture_layout.h).
#pragma once
#include <cstdint>

#include "kernels/plane.h"

namespace zandrel {

// A picture leaves this many pixels blank at every edge of the part it fills.
inline constexpr int kPictureInset = 2;

// The pixel of a part `side` pixels long (across or down) that sample i (0..2047) of a line goes
// to: (i x (side - 2 x kPictureInset)) / 2048 + kPictureInset, the quotient truncated toward zero.
constexpr int PicturePixelOf(int sample, int side) {
  return static_cast<int>(std::int64_t{sample} * (side - 2 * kPictureInset) / kPlaneSide) + kPictureInset;
}

// A picture as the kernel fills it: width x height pixels of 0x00BBGGRR, row after row with no
// gap between rows.
struct PicturePixels {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// The largest side the kernel draws; a larger picture is left as it is.
inline constexpr int kMaxPictureSide = 8192;

// The colour of each sample is red + 256 green + 65536 blue, from the three planes; a grey
// picture passes the same plane three times.
void DrawPlanePicture(PicturePixels picture, const std::uint8_t* red, const std::uint8_t* green,
                      const std::uint8_t* blue);

}  // namespace zandrel

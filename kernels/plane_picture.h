// Draws planes scaled to the client area: sample (r, c) goes to client pixel
// ((c x (W - 4)) / 2048 + 2, (r x (H - 4)) / 2048 + 2), every sample in row-major order, so
// that a pixel shows the last sample that maps to it and pixels that no sample maps to keep
// what they showed.
#pragma once
#include <cstdint>

namespace zandrel {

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

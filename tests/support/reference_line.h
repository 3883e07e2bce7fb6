// The textbook error-term line walk, one pixel at a time, each pixel painted as a size x size
// square whose extra pixel, for an even size, lies right and below; every paint is clipped on its
// own and the end pixel is excluded. The tests and the drawing fuzzer hold the rasteriser to it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zandrel::testing {

inline void ReferenceLine(std::vector<std::uint32_t>& pixels, int width, int height, int x0, int y0, int x1, int y1,
                          int pen, std::uint32_t colour) {
  const int size = std::max(pen, 1);
  const int before = (size - 1) / 2;
  const long long dx = std::llabs(static_cast<long long>(x1) - x0);
  const long long dy = -std::llabs(static_cast<long long>(y1) - y0);
  const int stepX = x0 < x1 ? 1 : -1;
  const int stepY = y0 < y1 ? 1 : -1;
  long long error = dx + dy;
  long long x = x0;
  long long y = y0;
  while (x != x1 || y != y1) {
    for (long long py = y - before; py < y - before + size; ++py)
      for (long long px = x - before; px < x - before + size; ++px)
        if (px >= 0 && py >= 0 && px < width && py < height) pixels[static_cast<std::size_t>(py * width + px)] = colour;
    const long long twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y += stepY;
    }
  }
}

}  // namespace zandrel::testing

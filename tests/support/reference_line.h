// The textbook error-term line walk over every step of the whole line, one pixel at a time, each
// pixel painted as a size x size square whose extra pixel, for an even size, lies right and
// below; every paint is clipped on its own and the end pixel is excluded. The tests and the
// drawing fuzzer hold the rasteriser to it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zandrel::testing {

// Calls put(x, y) for every pixel inside a width x height area that the line paints.
template <class Put>
void ReferenceLineWalk(long long width, long long height, int x0, int y0, int x1, int y1, int pen, Put put) {
  const long long size = std::max(pen, 1);
  const long long before = (size - 1) / 2;
  const long long dx = std::llabs(static_cast<long long>(x1) - x0);
  const long long dy = -std::llabs(static_cast<long long>(y1) - y0);
  const int stepX = x0 < x1 ? 1 : -1;
  const int stepY = y0 < y1 ? 1 : -1;
  long long error = dx + dy;
  long long x = x0;
  long long y = y0;
  while (x != x1 || y != y1) {
    const long long left = x - before;
    const long long top = y - before;
    // The walk never turns back on either axis: once a square lies past the area's far side,
    // so does every later one.
    if (stepX > 0 ? left >= width : left + size <= 0) break;
    if (stepY > 0 ? top >= height : top + size <= 0) break;
    if (left < width && left + size > 0 && top < height && top + size > 0) {
      for (long long py = std::max(top, 0LL); py < std::min(top + size, height); ++py)
        for (long long px = std::max(left, 0LL); px < std::min(left + size, width); ++px) put(px, py);
    }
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

inline void ReferenceLine(std::vector<std::uint32_t>& pixels, int width, int height, int x0, int y0, int x1, int y1,
                          int pen, std::uint32_t colour) {
  ReferenceLineWalk(width, height, x0, y0, x1, y1, pen,
                    [&](long long x, long long y) { pixels[static_cast<std::size_t>(y * width + x)] = colour; });
}

}  // namespace zandrel::testing

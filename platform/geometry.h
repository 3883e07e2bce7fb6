// Client coordinates, rectangles and colours as the drawing code sees them.
#pragma once
#include <cstdint>

namespace zandrel {

// A colour laid out 0x00BBGGRR: red in the low byte.
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int red, int green, int blue) {
  return static_cast<COLORREF>(red & 0xFF) | (static_cast<COLORREF>(green & 0xFF) << 8) |
         (static_cast<COLORREF>(blue & 0xFF) << 16);
}

// What a repaint shows: a fixed white window background.
constexpr COLORREF kBackgroundColour = 0x00FFFFFF;

struct CPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const CPoint&, const CPoint&) = default;
};

// Right and bottom edges are excluded.
struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // Whether the point lies inside, the right and bottom edges excluded.
  bool PtInRect(CPoint point) const { return point.x >= left && point.x < right && point.y >= top && point.y < bottom; }
  friend bool operator==(const CRect&, const CRect&) = default;
};

}  // namespace zandrel

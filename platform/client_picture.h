// The client area of the view as a picture of 0x00BBGGRR pixels. Both the window and the
// headless mode draw into this picture; the window only shows it.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace zandrel {

class ClientPicture {
 public:
  // Largest client width or height the program accepts (a bigger window is refused, not faulted).
  static constexpr int kMaxSide = 8192;

  ClientPicture() = default;
  ClientPicture(int width, int height) { Resize(width, height); }

  // Changes the size; the whole picture becomes the background, as after a repaint.
  void Resize(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  CRect Rect() const { return {0, 0, width_, height_}; }

  bool Contains(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }
  COLORREF At(int x, int y) const { return pixels_[Index(x, y)]; }
  // Callers must clip: (x, y) lies inside the picture.
  void Put(int x, int y, COLORREF colour) { pixels_[Index(x, y)] = colour; }
  COLORREF* Row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const COLORREF* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const std::vector<COLORREF>& Pixels() const { return pixels_; }

  // Fills the part of rect that lies inside the picture.
  void Fill(const CRect& rect, COLORREF colour);

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }

  int width_ = 0;
  int height_ = 0;
  std::vector<COLORREF> pixels_;
};

}  // namespace zandrel

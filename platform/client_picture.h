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
  void Put(int x, int y, COLORREF colour) {
    pixels_[Index(x, y)] = colour;
    NoteChanged({x, y, x + 1, y + 1});
  }
  // A row to write into: the whole row counts as changed.
  COLORREF* Row(int y) {
    NoteChanged({0, y, width_, y + 1});
    return pixels_.data() + static_cast<std::size_t>(y) * width_;
  }
  const COLORREF* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  // The whole picture to write into, its rows one after another: all of it counts as changed.
  COLORREF* Rows() {
    NoteChanged(Rect());
    return pixels_.data();
  }
  const std::vector<COLORREF>& Pixels() const { return pixels_; }

  // Fills the part of rect that lies inside the picture.
  void Fill(const CRect& rect, COLORREF colour);

  // The bounding rectangle of what was written since the last call (empty when nothing was), so
  // that the window shows only what changed.
  CRect TakeChanged();

 private:
  void NoteChanged(const CRect& rect) {
    if (changed_.IsEmpty()) {
      changed_ = rect;
      return;
    }
    if (rect.left < changed_.left) changed_.left = rect.left;
    if (rect.top < changed_.top) changed_.top = rect.top;
    if (rect.right > changed_.right) changed_.right = rect.right;
    if (rect.bottom > changed_.bottom) changed_.bottom = rect.bottom;
  }
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }

  int width_ = 0;
  int height_ = 0;
  std::vector<COLORREF> pixels_;
  CRect changed_;
};

}  // namespace zandrel

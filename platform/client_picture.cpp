#include "platform/client_picture.h"

#include <algorithm>

namespace zandrel {

void ClientPicture::Resize(int width, int height) {
  // Sizes beyond the limit are cut to it, so that no caller can ask for a picture too large to hold.
  width_ = std::clamp(width, 0, kMaxSide);
  height_ = std::clamp(height, 0, kMaxSide);
  pixels_.assign(static_cast<std::size_t>(width_) * height_, kBackgroundColour);
  changed_ = Rect();
}

void ClientPicture::Fill(const CRect& rect, COLORREF colour) {
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min(rect.right, width_);
  const int bottom = std::min(rect.bottom, height_);
  if (left >= right || top >= bottom) return;
  COLORREF* first = pixels_.data() + static_cast<std::size_t>(top) * width_;
  for (int y = top; y < bottom; ++y, first += width_) std::fill(first + left, first + right, colour);
  NoteChanged({left, top, right, bottom});
}

CRect ClientPicture::TakeChanged() {
  const CRect changed = changed_;
  changed_ = {};
  return changed;
}

}  // namespace zandrel

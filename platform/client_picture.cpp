#include "platform/client_picture.h"

#include <algorithm>

namespace zandrel {

void ClientPicture::Resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(static_cast<std::size_t>(width_) * height_, kBackgroundColour);
}

void ClientPicture::Fill(const CRect& rect, COLORREF colour) {
  const int left = std::max(rect.left, 0);
  const int top = std::max(rect.top, 0);
  const int right = std::min(rect.right, width_);
  const int bottom = std::min(rect.bottom, height_);
  if (left >= right || top >= bottom) return;
  for (int y = top; y < bottom; ++y) std::fill(Row(y) + left, Row(y) + right, colour);
}

}  // namespace zandrel

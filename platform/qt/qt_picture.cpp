#include "platform/qt/qt_picture.h"

#include <algorithm>

namespace zandrel {
namespace {

// 0x00BBGGRR to RGB32's 0xFFRRGGBB.
QRgb ToRgb(COLORREF colour) {
  return qRgb(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
              static_cast<int>((colour >> 16) & 0xFF));
}

}  // namespace

QImage PicturePart(const ClientPicture& picture, const QRect& rect) {
  QImage image(rect.size(), QImage::Format_RGB32);
  if (image.isNull()) return image;
  image.fill(ToRgb(kBackgroundColour));
  const int left = std::max(rect.left(), 0);
  const int right = std::min(rect.left() + rect.width(), picture.Width());
  const int top = std::max(rect.top(), 0);
  const int bottom = std::min(rect.top() + rect.height(), picture.Height());
  for (int y = top; y < bottom; ++y) {
    const COLORREF* source = picture.Row(y);
    QRgb* target = reinterpret_cast<QRgb*>(image.scanLine(y - rect.top()));
    for (int x = left; x < right; ++x) target[x - rect.left()] = ToRgb(source[x]);
  }
  return image;
}

ClientPicture ImageToPicture(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  ClientPicture picture(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y) {
    const QRgb* source = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    COLORREF* target = picture.Row(y);
    for (int x = 0; x < rgb.width(); ++x) target[x] = RGB(qRed(source[x]), qGreen(source[x]), qBlue(source[x]));
  }
  return picture;
}

}  // namespace zandrel

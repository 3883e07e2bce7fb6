#include "platform/qt/qt_picture.h"

#include <QPainter>
#include <algorithm>
#include <bit>
#include <cmath>

namespace zandrel {

static_assert(std::endian::native == std::endian::little, "COLORREF pixels are read as the bytes R, G, B, X");

namespace {

QColor Colour(COLORREF colour) {
  return {static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour >> 16 & 0xFF)};
}

}  // namespace

QImage PictureImage(const ClientPicture& picture, const CRect& part, qreal devicePixelRatio) {
  const auto* bits = reinterpret_cast<const uchar*>(picture.Row(part.top) + part.left);
  // The const constructor keeps the picture's memory: the image never writes into it.
  QImage image(bits, part.Width(), part.Height(), static_cast<qsizetype>(picture.Width()) * 4, QImage::Format_RGBX8888);
  image.setDevicePixelRatio(devicePixelRatio);
  return image;
}

void PaintPicture(QPainter& painter, const ClientPicture& picture, const QRect& rect, qreal devicePixelRatio) {
  if (rect.isEmpty()) return;
  // The device pixels that the logical rectangle touches.
  const int left = std::max(static_cast<int>(std::floor(rect.left() * devicePixelRatio)), 0);
  const int top = std::max(static_cast<int>(std::floor(rect.top() * devicePixelRatio)), 0);
  const int right = static_cast<int>(std::ceil((rect.left() + rect.width()) * devicePixelRatio));
  const int bottom = static_cast<int>(std::ceil((rect.top() + rect.height()) * devicePixelRatio));
  if (right > picture.Width() || bottom > picture.Height()) painter.fillRect(rect, Colour(kBackgroundColour));
  const CRect shown{left, top, std::min(right, picture.Width()), std::min(bottom, picture.Height())};
  if (shown.IsEmpty()) return;
  const QPointF at(left / devicePixelRatio, top / devicePixelRatio);
  if (shown.Width() == 1 && shown.Height() == 1) {
    // Qt draws a one-pixel image as a fill of that pixel's colour, and would take the X byte
    // (0) for its alpha: the pixel is filled here, opaque.
    painter.fillRect(QRectF(at, QSizeF(1 / devicePixelRatio, 1 / devicePixelRatio)), Colour(picture.At(left, top)));
    return;
  }
  // Drawn at its place with the device's own ratio, the image maps 1:1 onto device pixels and
  // takes Qt's plain blit, not its scaled path.
  painter.drawImage(at, PictureImage(picture, shown, devicePixelRatio));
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

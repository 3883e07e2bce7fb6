#include "platform/qt/qt_picture.h"

#include <QPainter>
#include <algorithm>
#include <bit>
#include <cmath>

namespace zandrel {

static_assert(std::endian::native == std::endian::little, "COLORREF pixels are read as the bytes R, G, B, X");

QImage PictureImage(const ClientPicture& picture, qreal devicePixelRatio) {
  const auto* bits = reinterpret_cast<const uchar*>(picture.Pixels().data());
  // The const constructor keeps the picture's memory: the image never writes into it.
  QImage image(bits, picture.Width(), picture.Height(), static_cast<qsizetype>(picture.Width()) * 4,
               QImage::Format_RGBX8888);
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
  if (right > picture.Width() || bottom > picture.Height())
    painter.fillRect(rect, QColor(static_cast<int>(kBackgroundColour & 0xFF), static_cast<int>(kBackgroundColour >> 8 & 0xFF),
                                  static_cast<int>(kBackgroundColour >> 16 & 0xFF)));
  const int shownRight = std::min(right, picture.Width());
  const int shownBottom = std::min(bottom, picture.Height());
  if (left >= shownRight || top >= shownBottom) return;
  const QRectF source(left, top, shownRight - left, shownBottom - top);
  const QRectF target(source.x() / devicePixelRatio, source.y() / devicePixelRatio,
                      source.width() / devicePixelRatio, source.height() / devicePixelRatio);
  if (source.width() == 1 && source.height() == 1) {
    // Qt draws a one-pixel source as a fill of that pixel's colour, and would take the X byte
    // (0) for its alpha: the pixel is filled here, opaque.
    const COLORREF colour = picture.At(left, top);
    painter.fillRect(target, QColor(static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                                    static_cast<int>(colour >> 16 & 0xFF)));
    return;
  }
  // An image over just that part of the picture's memory, drawn at its place: drawn 1:1 in
  // device pixels, it takes Qt's plain blit, not its scaled path.
  const auto* bits = reinterpret_cast<const uchar*>(picture.Row(top) + left);
  QImage part(bits, shownRight - left, shownBottom - top, static_cast<qsizetype>(picture.Width()) * 4,
              QImage::Format_RGBX8888);
  part.setDevicePixelRatio(devicePixelRatio);
  painter.drawImage(target.topLeft(), part);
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

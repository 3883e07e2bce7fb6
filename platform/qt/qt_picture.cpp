#include "platform/qt/qt_picture.h"

#include <QPainter>
#include <QThreadPool>
#include <algorithm>
#include <bit>
#include <cmath>
#include <latch>

namespace zandrel {

static_assert(std::endian::native == std::endian::little, "COLORREF pixels are read as the bytes R, G, B, X");

namespace {

// Pixels per strip: 128 KiB, which the strip's copy onto the device still finds in the cache.
constexpr int kStripPixels = 32 * 1024;
// A copy is shared out among threads from this many pixels per thread on, and among four at
// most: it reads and writes memory past the caches, which four threads already fill (a
// 1920 x 1100 part of a 2052-wide picture: 1.36 ms on one thread, 0.76 on two, 0.65 on four,
// 0.65 on eight).
constexpr qsizetype kPixelsPerThread = 256 * 1024;
constexpr int kMostThreads = 4;

QColor Colour(COLORREF colour) {
  return {static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour >> 16 & 0xFF)};
}

QRgb Rgb32(COLORREF colour) { return 0xFF000000u | (colour & 0xFFu) << 16 | (colour & 0xFF00u) | (colour >> 16 & 0xFFu); }

// Callers give whole blocks only; the fixed count and the unaliased rows let the compiler
// vectorise the loop.
void BlocksToRgb32(const COLORREF* __restrict from, int blocks, QRgb* __restrict to) {
  constexpr int kBlock = 8;
  for (int b = 0; b < blocks; ++b, from += kBlock, to += kBlock)
    for (int i = 0; i < kBlock; ++i) to[i] = Rgb32(from[i]);
}

}  // namespace

void PictureRowToRgb32(const COLORREF* from, int count, QRgb* to) {
  const int whole = count / 8 * 8;
  BlocksToRgb32(from, whole / 8, to);
  for (int i = whole; i < count; ++i) to[i] = Rgb32(from[i]);
}

void CopyPictureToRgb32(const ClientPicture& picture, const CRect& part, uchar* to, qsizetype bytesPerLine) {
  if (part.IsEmpty()) return;
  const auto copyRows = [&](int first, int end) {
    for (int y = first; y < end; ++y)
      PictureRowToRgb32(picture.Row(y) + part.left, part.Width(),
                        reinterpret_cast<QRgb*>(to + static_cast<qsizetype>(y - part.top) * bytesPerLine));
  };
  const qsizetype pixels = static_cast<qsizetype>(part.Width()) * part.Height();
  const int threads = static_cast<int>(std::clamp<qsizetype>(pixels / kPixelsPerThread, 1, kMostThreads));
  if (threads == 1) {
    copyRows(part.top, part.bottom);
    return;
  }
  // The other threads take the first parts, this one the last; each part is whole rows.
  const auto boundary = [&](int k) { return part.top + static_cast<int>(static_cast<qsizetype>(part.Height()) * k / threads); };
  std::latch done(threads - 1);
  for (int k = 0; k + 1 < threads; ++k)
    QThreadPool::globalInstance()->start([&, k] {
      copyRows(boundary(k), boundary(k + 1));
      done.count_down();
    });
  copyRows(boundary(threads - 1), part.bottom);
  done.wait();
}

void PicturePainter::Paint(QPainter& painter, const ClientPicture& picture, const QRect& rect, qreal devicePixelRatio) {
  if (rect.isEmpty()) return;
  // The device pixels that the logical rectangle touches.
  const int left = std::max(static_cast<int>(std::floor(rect.left() * devicePixelRatio)), 0);
  const int top = std::max(static_cast<int>(std::floor(rect.top() * devicePixelRatio)), 0);
  const int right = static_cast<int>(std::ceil((rect.left() + rect.width()) * devicePixelRatio));
  const int bottom = static_cast<int>(std::ceil((rect.top() + rect.height()) * devicePixelRatio));
  if (right > picture.Width() || bottom > picture.Height()) painter.fillRect(rect, Colour(kBackgroundColour));
  const CRect shown{left, top, std::min(right, picture.Width()), std::min(bottom, picture.Height())};
  if (shown.IsEmpty()) return;
  const int width = shown.Width();
  const int rows = std::clamp(kStripPixels / width, 1, shown.Height());
  strip_.resize(static_cast<std::size_t>(width) * rows);
  for (int y = shown.top; y < shown.bottom; y += rows) {
    const int height = std::min(rows, shown.bottom - y);
    for (int r = 0; r < height; ++r)
      PictureRowToRgb32(picture.Row(y + r) + shown.left, width, strip_.data() + static_cast<std::size_t>(r) * width);
    QImage strip(reinterpret_cast<const uchar*>(strip_.data()), width, height, static_cast<qsizetype>(width) * 4,
                 QImage::Format_RGB32);
    // Drawn at its place with the device's own ratio, the strip maps 1:1 onto device pixels and
    // takes Qt's plain copy, not its scaled path.
    strip.setDevicePixelRatio(devicePixelRatio);
    painter.drawImage(QPointF(shown.left / devicePixelRatio, y / devicePixelRatio), strip);
  }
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

// The client-area picture on Qt devices. Its 0x00BBGGRR pixels are, on a little-endian machine,
// the bytes R, G, B, X; Qt's windows, pixmaps and screenshots hold B, G, R, A (Format_RGB32 and
// its premultiplied kin), and Qt draws an image of any other format through its generic path,
// converting one pixel at a time. So the picture's pixels are swapped by a loop the compiler
// vectorises: straight into the window's store (CopyPictureToRgb32), or, on any other device,
// into Format_RGB32 strips small enough to stay in the cache, each taking Qt's plain copy.
// Screenshots convert back exactly, since a window screenshot must equal the headless picture.
#pragma once
#include <QImage>
#include <QRect>
#include <vector>

#include "platform/client_picture.h"

class QPainter;

namespace zandrel {

// The pixels as Format_RGB32 values, opaque: count pixels from `from` into `to`.
void PictureRowToRgb32(const COLORREF* from, int count, QRgb* to);
// The part of the picture (inside it) as Format_RGB32 pixels into the rows at `to`, which holds
// the part's top-left pixel, bytesPerLine apart. A large part is shared out among threads.
void CopyPictureToRgb32(const ClientPicture& picture, const CRect& part, uchar* to, qsizetype bytesPerLine);

class PicturePainter {
 public:
  // Paints the part of the view inside rect (in the painter's logical coordinates): the picture
  // one picture pixel to one device pixel, and the background where the view reaches past it.
  void Paint(QPainter& painter, const ClientPicture& picture, const QRect& rect, qreal devicePixelRatio);

 private:
  std::vector<QRgb> strip_;
};

// An image back as a picture of 0x00BBGGRR pixels.
ClientPicture ImageToPicture(const QImage& image);

}  // namespace zandrel

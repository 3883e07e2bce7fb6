// The client-area picture as Qt images. The window shows the picture's own memory: its
// 0x00BBGGRR pixels are, on a little-endian machine, the bytes R, G, B, X that
// QImage::Format_RGBX8888 reads, so nothing is copied or converted before Qt draws it.
// Screenshots convert back exactly, since a window screenshot must equal the headless picture.
#pragma once
#include <QImage>
#include <QRect>

#include "platform/client_picture.h"

class QPainter;

namespace zandrel {

// An image over the memory of a part of the picture (inside it), one picture pixel to one
// device pixel; valid while the picture keeps its size.
QImage PictureImage(const ClientPicture& picture, const CRect& part, qreal devicePixelRatio);
// Paints the part of the view inside rect (in the painter's logical coordinates): the picture
// one picture pixel to one device pixel, and the background where the view reaches past it.
void PaintPicture(QPainter& painter, const ClientPicture& picture, const QRect& rect, qreal devicePixelRatio);
// An image back as a picture of 0x00BBGGRR pixels.
ClientPicture ImageToPicture(const QImage& image);

}  // namespace zandrel

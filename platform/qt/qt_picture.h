// The client-area picture as Qt images: exact conversions both ways, since a window screenshot
// must equal the headless picture pixel for pixel.
#pragma once
#include <QImage>
#include <QRect>

#include "platform/client_picture.h"

namespace zandrel {

// The part of the picture inside rect as an opaque RGB32 image; pixels of rect that lie outside
// the picture show the background.
QImage PicturePart(const ClientPicture& picture, const QRect& rect);
// An image back as a picture of 0x00BBGGRR pixels.
ClientPicture ImageToPicture(const QImage& image);

}  // namespace zandrel

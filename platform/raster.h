// Rasterising primitives on a client picture. Each one clips to the picture itself.
#pragma once
#include <string_view>

#include "platform/client_picture.h"

namespace zandrel {

// Integer Bresenham line from (x0, y0) to (x1, y1), the end pixel excluded; with width above 1,
// every pixel of the line is painted as a width x width square centred on it.
void RasterLine(ClientPicture& picture, int x0, int y0, int x1, int y1, int width, COLORREF colour);

// Texts are drawn at this scale of the program's font (1 to 4; 1 by default): the window draws
// them at its screen's scale, so that a text of the view stays as large as the window's own.
void SetTextScale(double scale);
double TextScale();

// The size of a text in the program's font.
struct TextExtent {
  int width = 0;
  int height = 0;
};
TextExtent MeasureText(std::string_view text);

// Black glyphs on an opaque white box of MeasureText's size, top-left corner at (x, y).
void RasterText(ClientPicture& picture, int x, int y, std::string_view text);

}  // namespace zandrel

#include "platform/raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace zandrel {

extern const std::uint8_t kEmbeddedFont[];
extern const std::size_t kEmbeddedFontSize;

namespace {

using Wide = __int128;

// Fills the part of the rectangle [left, right) x [top, bottom) that lies inside the picture;
// the bounds may lie anywhere.
void FillClipped(ClientPicture& picture, long long left, long long top, long long right, long long bottom,
                 COLORREF colour) {
  left = std::max(left, 0LL);
  top = std::max(top, 0LL);
  right = std::min(right, static_cast<long long>(picture.Width()));
  bottom = std::min(bottom, static_cast<long long>(picture.Height()));
  if (left >= right || top >= bottom) return;
  picture.Fill({static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)},
               colour);
}

Wide CeilDiv(Wide numerator, Wide denominator) {  // denominator > 0
  Wide quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator > 0) ++quotient;
  return quotient;
}

// The integer Bresenham line in closed form. Over `length` steps of the major axis the minor
// axis moves `rise` steps in all: at step n (0 <= n < length) it has moved
// floor((2 rise n + length) / (2 length)), which is where the usual error-term walk puts it.
// The products need more than 64 bits for coordinates far apart.
struct BresenhamSteps {
  long long length;  // > 0
  long long rise;    // 0 <= rise <= length

  long long Minor(long long n) const {
    return static_cast<long long>((2 * static_cast<Wide>(rise) * n + length) / (2 * static_cast<Wide>(length)));
  }
  // The first step whose minor offset is t or more; `length` when there is none.
  long long FirstAtLeast(long long t) const {
    if (rise == 0) return t <= 0 ? 0 : length;
    const Wide n = CeilDiv(static_cast<Wide>(length) * (2 * static_cast<Wide>(t) - 1), 2 * static_cast<Wide>(rise));
    return static_cast<long long>(std::clamp<Wide>(n, 0, length));
  }
  // The last step whose minor offset is t or less; -1 when there is none.
  long long LastAtMost(long long t) const {
    if (rise == 0) return t >= 0 ? length - 1 : -1;
    const Wide n =
        CeilDiv(static_cast<Wide>(length) * (2 * static_cast<Wide>(t) + 1), 2 * static_cast<Wide>(rise)) - 1;
    return static_cast<long long>(std::clamp<Wide>(n, -1, length - 1));
  }
};

// Text height in pixels: close to the system font of a desktop of the program's kind.
constexpr int kFontPixelSize = 13;

struct Glyph {
  int left = 0;     // offset of the bitmap from the pen position
  int top = 0;      // rows of the bitmap above the baseline
  int width = 0;
  int rows = 0;
  int advance = 0;
  std::vector<std::uint8_t> ink;  // width x rows, 1 where the glyph is black
};

class Font {
 public:
  Font() {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;
    if (FT_New_Memory_Face(library, kEmbeddedFont, static_cast<FT_Long>(kEmbeddedFontSize), 0, &face) == 0 &&
        FT_Set_Pixel_Sizes(face, 0, kFontPixelSize) == 0) {
      ascent_ = static_cast<int>(face->size->metrics.ascender >> 6);
      height_ = ascent_ - static_cast<int>(face->size->metrics.descender >> 6);
      for (int code = 0; code < 128; ++code) LoadGlyph(face, code, glyphs_[code]);
    }
    if (face != nullptr) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }

  int Ascent() const { return ascent_; }
  int Height() const { return height_; }
  // Characters outside printable ASCII show as '?'.
  const Glyph& Get(char c) const {
    const auto code = static_cast<unsigned char>(c);
    return code >= 32 && code < 127 ? glyphs_[code] : glyphs_['?'];
  }

 private:
  static void LoadGlyph(FT_Face face, int code, Glyph& glyph) {
    // Monochrome rendering, so that every machine gets the very same pixels.
    if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.advance = static_cast<int>(slot->advance.x >> 6);
    glyph.ink.assign(static_cast<std::size_t>(glyph.width) * glyph.rows, 0);
    for (int row = 0; row < glyph.rows; ++row) {
      const unsigned char* bits = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      for (int column = 0; column < glyph.width; ++column) {
        const bool set = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (bits[column >> 3] >> (7 - (column & 7))) & 1
                                                                  : bits[column] >= 128;
        glyph.ink[static_cast<std::size_t>(row) * glyph.width + column] = set ? 1 : 0;
      }
    }
  }

  int ascent_ = 0;
  int height_ = 0;
  std::array<Glyph, 128> glyphs_{};
};

const Font& TheFont() {
  static const Font font;
  return font;
}

}  // namespace

void RasterLine(ClientPicture& picture, int x0, int y0, int x1, int y1, int width, COLORREF colour) {
  const long long pictureWidth = picture.Width();
  const long long pictureHeight = picture.Height();
  const long long dx = std::llabs(static_cast<long long>(x1) - x0);
  const long long dy = std::llabs(static_cast<long long>(y1) - y0);
  if (pictureWidth <= 0 || pictureHeight <= 0 || (dx == 0 && dy == 0)) return;
  const bool xMajor = dx >= dy;
  const BresenhamSteps steps{std::max(dx, dy), std::min(dx, dy)};
  const long long stepX = x0 < x1 ? 1 : -1;
  const long long stepY = y0 < y1 ? 1 : -1;
  // Offsets from (x0, y0) of the pixel at step n; steps 0 .. length-1 are painted, the end is not.
  const auto offsetX = [&](long long n) { return xMajor ? n : steps.Minor(n); };
  const auto offsetY = [&](long long n) { return xMajor ? steps.Minor(n) : n; };
  // Every pixel of the line is painted as a size x size square covering before pixels to the
  // left and above it and after pixels to the right and below it.
  const long long size = std::max(width, 1);
  const long long before = (size - 1) / 2;
  const long long after = size - 1 - before;

  // Only the rows of the picture are visited: row r gets the squares of the pixels whose row lies
  // in [r - after, r + before]. Those pixels are consecutive steps, and their columns are
  // consecutive, so their squares cover one run of the row.
  const long long lastY = y0 + stepY * offsetY(steps.length - 1);
  const long long top = std::max(std::min<long long>(y0, lastY) - before, 0LL);
  const long long bottom = std::min(std::max<long long>(y0, lastY) + after, pictureHeight - 1);
  for (long long r = top; r <= bottom; ++r) {
    // The same rows as offsets from y0, in the direction the line runs.
    const long long low = stepY > 0 ? r - after - y0 : y0 - r - before;
    const long long high = stepY > 0 ? r + before - y0 : y0 - r + after;
    const long long first = xMajor ? steps.FirstAtLeast(low) : std::max(low, 0LL);
    const long long last = xMajor ? steps.LastAtMost(high) : std::min(high, steps.length - 1);
    if (first > last) continue;
    const long long xFirst = x0 + stepX * offsetX(first);
    const long long xLast = x0 + stepX * offsetX(last);
    FillClipped(picture, std::min(xFirst, xLast) - before, r, std::max(xFirst, xLast) + after + 1, r + 1, colour);
  }
}

TextExtent MeasureText(std::string_view text) {
  const Font& font = TheFont();
  long long width = 0;
  for (char c : text) width += font.Get(c).advance;
  return {static_cast<int>(std::min<long long>(width, std::numeric_limits<int>::max())), font.Height()};
}

void RasterText(ClientPicture& picture, int x, int y, std::string_view text) {
  const Font& font = TheFont();
  const TextExtent extent = MeasureText(text);
  FillClipped(picture, x, y, static_cast<long long>(x) + extent.width, static_cast<long long>(y) + extent.height,
              kBackgroundColour);
  // Ink is clipped to the box as well as to the picture: a glyph that overhangs its cell (the
  // hook of a leading 'J' reaches one column left of it) must not paint outside the white box.
  const long long left = std::max<long long>(x, 0);
  const long long top = std::max<long long>(y, 0);
  const long long right = std::min<long long>(static_cast<long long>(x) + extent.width, picture.Width());
  const long long bottom = std::min<long long>(static_cast<long long>(y) + extent.height, picture.Height());
  long long penX = x;
  const long long baseline = static_cast<long long>(y) + font.Ascent();
  for (char c : text) {
    const Glyph& glyph = font.Get(c);
    for (int row = 0; row < glyph.rows; ++row) {
      const long long py = baseline - glyph.top + row;
      if (py < top || py >= bottom) continue;
      for (int column = 0; column < glyph.width; ++column) {
        const long long px = penX + glyph.left + column;
        if (glyph.ink[static_cast<std::size_t>(row) * glyph.width + column] != 0 && px >= left && px < right)
          picture.Put(static_cast<int>(px), static_cast<int>(py), 0x00000000);
      }
    }
    penX += glyph.advance;
  }
}

}  // namespace zandrel

#include "platform/raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zandrel {

extern const std::uint8_t kEmbeddedFont[];
extern const std::size_t kEmbeddedFontSize;

namespace {

// Paints a size x size square whose centre pixel is (x, y); callers need not clip.
void Stamp(ClientPicture& picture, int x, int y, int size, COLORREF colour) {
  if (size <= 1) {
    if (picture.Contains(x, y)) picture.Put(x, y, colour);
    return;
  }
  const int before = (size - 1) / 2;
  picture.Fill({x - before, y - before, x - before + size, y - before + size}, colour);
}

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
  const int size = std::max(width, 1);
  // Straight lines are filled as one rectangle each; the end pixel is excluded.
  if (y0 == y1 || x0 == x1) {
    if (x0 == x1 && y0 == y1) return;
    const int before = (size - 1) / 2;
    CRect span;
    if (y0 == y1) {
      span = x0 < x1 ? CRect{x0, y0, x1, y0 + 1} : CRect{x1 + 1, y0, x0 + 1, y0 + 1};
    } else {
      span = y0 < y1 ? CRect{x0, y0, x0 + 1, y1} : CRect{x0, y1 + 1, x0 + 1, y0 + 1};
    }
    picture.Fill({span.left - before, span.top - before, span.right - before + size - 1,
                  span.bottom - before + size - 1},
                 colour);
    return;
  }
  // The general line: integer Bresenham, stepping along the major axis.
  const long long dx = std::llabs(static_cast<long long>(x1) - x0);
  const long long dy = -std::llabs(static_cast<long long>(y1) - y0);
  const int stepX = x0 < x1 ? 1 : -1;
  const int stepY = y0 < y1 ? 1 : -1;
  long long error = dx + dy;
  int x = x0;
  int y = y0;
  while (x != x1 || y != y1) {
    Stamp(picture, x, y, size, colour);
    const long long twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += stepX;
    }
    if (twice <= dx) {
      error += dx;
      y += stepY;
    }
  }
}

TextExtent MeasureText(std::string_view text) {
  const Font& font = TheFont();
  int width = 0;
  for (char c : text) width += font.Get(c).advance;
  return {width, font.Height()};
}

void RasterText(ClientPicture& picture, int x, int y, std::string_view text) {
  const Font& font = TheFont();
  const TextExtent extent = MeasureText(text);
  picture.Fill({x, y, x + extent.width, y + extent.height}, kBackgroundColour);
  int penX = x;
  const int baseline = y + font.Ascent();
  for (char c : text) {
    const Glyph& glyph = font.Get(c);
    for (int row = 0; row < glyph.rows; ++row) {
      const int py = baseline - glyph.top + row;
      for (int column = 0; column < glyph.width; ++column) {
        const int px = penX + glyph.left + column;
        if (glyph.ink[static_cast<std::size_t>(row) * glyph.width + column] != 0 && picture.Contains(px, py))
          picture.Put(px, py, 0x00000000);
      }
    }
    penX += glyph.advance;
  }
}

}  // namespace zandrel

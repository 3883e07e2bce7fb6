#include "platform/raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <cstdint>
#include <limits>
#include <vector>

namespace zandrel {

extern const std::uint8_t kEmbeddedFont[];
extern const std::size_t kEmbeddedFontSize;

namespace {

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

constexpr FT_ULong kMicroSign = 0x00B5;
constexpr std::string_view kMicroSignUtf8 = "\xC2\xB5";

class Font {
 public:
  explicit Font(int pixelSize) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) return;
    if (FT_New_Memory_Face(library, kEmbeddedFont, static_cast<FT_Long>(kEmbeddedFontSize), 0, &face) == 0 &&
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0) {
      ascent_ = static_cast<int>(face->size->metrics.ascender >> 6);
      height_ = ascent_ - static_cast<int>(face->size->metrics.descender >> 6);
      for (int code = 0; code < 128; ++code) LoadGlyph(face, code, glyphs_[code]);
      LoadGlyph(face, kMicroSign, micro_);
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
  // The glyphs of a text, one per byte, but for the micro sign's two bytes in UTF-8 (the unit µm
  // of the spectral profile's axis), which are one glyph.
  template <typename Each>
  void ForEachGlyph(std::string_view text, const Each& each) const {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, kMicroSignUtf8.size(), kMicroSignUtf8) == 0) {
        each(micro_);
        ++i;
      } else {
        each(Get(text[i]));
      }
    }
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
  Glyph micro_;
};

// The largest text scale: texts of 52 pixels.
constexpr double kLargestTextScale = 4;

std::atomic<double> g_textScale{1.0};

// The font at the text scale of the moment, rendered once a size.
const Font& TheFont() {
  static std::mutex lock;
  static std::map<int, std::unique_ptr<Font>> fonts;
  const int size = static_cast<int>(std::lround(kFontPixelSize * g_textScale.load()));
  const std::lock_guard<std::mutex> held(lock);
  std::unique_ptr<Font>& font = fonts[size];
  if (!font) font = std::make_unique<Font>(size);
  return *font;
}

}  // namespace

void SetTextScale(double scale) { g_textScale = std::clamp(std::isfinite(scale) ? scale : 1.0, 1.0, kLargestTextScale); }

double TextScale() { return g_textScale; }

TextExtent MeasureText(std::string_view text) {
  const Font& font = TheFont();
  long long width = 0;
  font.ForEachGlyph(text, [&](const Glyph& glyph) { width += glyph.advance; });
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
  font.ForEachGlyph(text, [&](const Glyph& glyph) {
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
  });
}

}  // namespace zandrel

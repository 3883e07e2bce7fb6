// The drawing surface: random pens, brushes, lines, texts, rectangles and pixels at any
// coordinates, on a CClientDC of a window of any client size up to ClientPicture::kMaxSide,
// most of them small (0 x 0 and sides up to 40). On small pictures every operation is checked
// pixel by pixel: SetPixel and FillRect against plain loops, LineTo against the usual
// error-term Bresenham walk that stamps the pen's square on every pixel (for short lines), and
// otherwise against the box that the line or the text may touch.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/drawing.h"
#include "platform/raster.h"
#include "platform/window.h"
#include "tests/support/reference_line.h"

namespace {

using namespace zandrel;
using fuzzing::Expect;

// This window handles no command and answers false to each one; the target needs it only for its
// client area and the picture that a CClientDC draws on.
class FakeWindow : public CWnd {
 public:
  bool OnCmdMsg(unsigned, CommandAction) override { return false; }
};

// 1 << 14 is 16384 pixels, for instance 128 x 128. The limit keeps the cost down, as a checked
// picture is copied before every step and compared after most of them.
constexpr long long kCheckedArea = 1 << 14;  // pictures up to this size are checked pixel by pixel
// Together with kReferencePen this bounds the slow walk: 512 steps with a 24 x 24 square are about
// 295,000 pixel writes. Longer lines or wider pens get only the box check.
constexpr long long kReferenceSteps = 512;   // lines up to this length are compared with the walk
constexpr int kReferencePen = 24;

// One case in eight is any int, one is an extreme, and the other six stay near the picture: for a
// side of 40 they give -48 to 88, so that shapes often cross an edge.
int Coordinate(FuzzedDataProvider& input, int side) {
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0: return input.ConsumeIntegral<int>();
    case 1: return input.ConsumeBool() ? INT_MAX : INT_MIN;
    default: return input.ConsumeIntegralInRange(-48, side + 48);
  }
}

// Clearing the top byte keeps a colour from ever equaling static_cast<COLORREF>(-1), which
// SetPixel returns for a point outside; the two results could not be told apart otherwise.
COLORREF Colour(FuzzedDataProvider& input) { return input.ConsumeIntegral<COLORREF>() & 0x00FFFFFF; }

// Mostly 0 to 9, which the exact walk can check. The range up to 200 passes kReferencePen and so
// reaches the box check too, and zero or negative widths are drawn as one pixel.
int PenWidth(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0: return input.ConsumeIntegral<int>();
    case 1: return input.ConsumeIntegralInRange(-3, 200);
    default: return input.ConsumeIntegralInRange(0, 9);
  }
}

using zandrel::testing::ReferenceLine;

// Every pixel that differs from before lies in [left, right] x [top, bottom] and has one of the
// given colours.
void ExpectChangesWithin(const ClientPicture& picture, const std::vector<COLORREF>& before, long long left,
                         long long top, long long right, long long bottom, COLORREF a, COLORREF b, const char* what) {
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const COLORREF now = picture.At(x, y);
      // before is a row-by-row copy taken at the same picture size. A pixel repainted in its old
      // colour counts as unchanged, so this proves that nothing strayed, not that something was
      // painted.
      if (now == before[static_cast<std::size_t>(y) * picture.Width() + x]) continue;
      Expect(x >= left && x <= right && y >= top && y <= bottom, what);
      Expect(now == a || now == b, what);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::QuietOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  int width = 0;
  int height = 0;
  // Of the 16 modes, 0 to 11 give small pictures, 12 a wide strip, 13 the same strip turned
  // upright, and 14 and 15 sides up to 1024.
  const int sizeMode = input.ConsumeIntegralInRange(0, 15);
  if (sizeMode < 12) {
    width = input.ConsumeIntegralInRange(0, 40);
    height = input.ConsumeIntegralInRange(0, 40);
  } else if (sizeMode < 14) {
    width = input.ConsumeIntegralInRange(0, ClientPicture::kMaxSide);
    height = input.ConsumeIntegralInRange(0, 40);
    if (sizeMode == 13) std::swap(width, height);
  } else {
    width = input.ConsumeIntegralInRange(0, 1024);
    height = input.ConsumeIntegralInRange(0, 1024);
  }
  // One window for the whole run: a new one would start at the start-up size each time.
  static FakeWindow window;
  // The window outlives the input, so no check relies on what the picture holds at first: each
  // step compares with a copy taken just before it.
  window.ResizeClient(width, height);
  CRect client;
  window.GetClientRect(&client);
  Expect(client == CRect{0, 0, width, height}, "the client rectangle is the size given");

  // The context is new for each input, so pen, brush and position below can start from its
  // defaults. They model its state and must change with every call that changes it.
  CClientDC dc(&window);
  ClientPicture& picture = dc.Picture();
  // The product is taken in long long so that it cannot overflow. An empty picture counts as
  // checked, and its loops simply run over nothing.
  const bool checked = static_cast<long long>(width) * height <= kCheckedArea;
  // A deque keeps its elements in place when it grows at the end, so the pointers to the selected
  // pen and brush stay valid; a vector could move them.
  std::deque<CPen> pens;
  std::deque<CBrush> brushes;
  // Null stands for the defaults: a black pen one pixel wide, and a brush of kBackgroundColour.
  const CPen* pen = nullptr;
  const CBrush* brush = nullptr;
  CPoint position;
  // Input may run out in the middle of a step; the provider then returns the lowest value of each
  // range, and the step still finishes.
  for (int step = 0; step < 48 && input.remaining_bytes() > 0; ++step) {
    const std::vector<COLORREF> before = checked ? picture.Pixels() : std::vector<COLORREF>();
    switch (input.ConsumeIntegralInRange(0, 6)) {
      case 0: {
        const int x = Coordinate(input, width);
        const int y = Coordinate(input, height);
        const COLORREF colour = Colour(input);
        const COLORREF result = dc.SetPixel(x, y, colour);
        if (picture.Contains(x, y)) {
          Expect(result == colour && picture.At(x, y) == colour, "SetPixel paints a pixel inside");
        } else {
          Expect(result == static_cast<COLORREF>(-1), "SetPixel outside reports that it painted nothing");
        }
        // For a point outside, this one-pixel box lies off the picture, so any change at all
        // fails.
        if (checked) ExpectChangesWithin(picture, before, x, y, x, y, colour, colour, "SetPixel paints one pixel");
        break;
      }
      case 1: {
        if (input.ConsumeBool()) {
          pens.emplace_back(PS_SOLID, PenWidth(input), Colour(input));
          pen = &pens.back();
        } else {
          pen = nullptr;  // back to the default pen
        }
        dc.SelectObject(pen);
        break;
      }
      case 2: {
        brushes.emplace_back(Colour(input));
        brush = input.ConsumeBool() ? &brushes.back() : nullptr;
        dc.SelectObject(brush);
        break;
      }
      case 3: {
        // Braces evaluate from left to right, so x is read from the input before y and a saved
        // input replays the same way.
        const CPoint to{Coordinate(input, width), Coordinate(input, height)};
        const CPoint previous = dc.MoveTo(to.x, to.y);
        Expect(previous == position, "MoveTo gives the previous position");
        position = to;
        break;
      }
      case 4: {
        const int x = Coordinate(input, width);
        const int y = Coordinate(input, height);
        const int penWidth = pen != nullptr ? pen->Width() : 1;
        const COLORREF colour = pen != nullptr ? pen->Colour() : 0;
        dc.LineTo(x, y);
        const CPoint from = position;
        position = {x, y};
        // Moving to the point where the position should already be reads it without changing it.
        // This and the update above come before the break, so the model stays right on unchecked
        // pictures too.
        Expect(dc.MoveTo(x, y) == position, "LineTo moves the current position to its end");
        if (!checked) break;
        // The longer axis gives the number of steps. From INT_MIN to INT_MAX that is 4294967295,
        // which needs long long.
        const long long steps = std::max(std::llabs(static_cast<long long>(x) - from.x),
                                         std::llabs(static_cast<long long>(y) - from.y));
        const long long penSize = std::max(penWidth, 1);
        if (steps <= kReferenceSteps && penSize <= kReferencePen) {
          std::vector<COLORREF> expected = before;
          ReferenceLine(expected, width, height, from.x, from.y, x, y, penWidth, colour);
          Expect(picture.Pixels() == expected, "LineTo paints the pixels of the Bresenham walk");
        } else {
          // An even pen has its extra pixel on the right and bottom. Width 4 gives 1 ahead and 2
          // behind, so at x = 10 it covers 9 to 12; width 5 gives 2 and 2.
          const long long ahead = (penSize - 1) / 2;
          const long long behind = penSize - 1 - ahead;
          ExpectChangesWithin(picture, before, std::min<long long>(from.x, x) - ahead, std::min<long long>(from.y, y) - ahead,
                              std::max<long long>(from.x, x) + behind, std::max<long long>(from.y, y) + behind, colour,
                              colour, "LineTo paints only around the line, in the pen's colour");
        }
        // A wider pen's square on a neighbouring pixel may cover the end, so only one-pixel lines
        // are held to this, and only when they have some length.
        if (penSize == 1 && picture.Contains(x, y) && (from.x != x || from.y != y))
          Expect(picture.At(x, y) == before[static_cast<std::size_t>(y) * width + x], "LineTo leaves its end pixel");
        break;
      }
      case 5: {
        const int x = Coordinate(input, width);
        const int y = Coordinate(input, height);
        const std::string text = input.ConsumeRandomLengthString(48);
        // The length may be shorter than the text, zero or negative, so TextOut must go by it and
        // not by the string's end.
        const int length = input.ConsumeBool() ? static_cast<int>(text.size())
                                               : input.ConsumeIntegralInRange(-2, static_cast<int>(text.size()));
        dc.TextOut(x, y, text.data(), length);
        // This must precede MeasureText: a negative length cast to size_t would make a huge view.
        if (!checked || length <= 0) break;
        const TextExtent extent = MeasureText(std::string_view(text.data(), static_cast<std::size_t>(length)));
        // The last column is included: x = 5 and a width of 12 end at 16. long long holds the sum
        // even when x is INT_MAX.
        const long long right = static_cast<long long>(x) + extent.width - 1;
        const long long bottom = static_cast<long long>(y) + extent.height - 1;
        ExpectChangesWithin(picture, before, x, y, right, bottom, 0x00000000, kBackgroundColour,
                            "TextOut paints black on white inside its box");
        // The check above skips unchanged pixels, so an old red pixel showing through between the
        // letters would pass it; here every visible pixel of the box must be black or background.
        // Clamping to the picture also makes the casts to int lossless.
        for (long long py = std::max<long long>(y, 0); py <= std::min<long long>(bottom, height - 1); ++py)
          for (long long px = std::max<long long>(x, 0); px <= std::min<long long>(right, width - 1); ++px) {
            const COLORREF now = picture.At(static_cast<int>(px), static_cast<int>(py));
            Expect(now == 0 || now == kBackgroundColour, "the text box is opaque");
          }
        break;
      }
      default: {
        // The corners are independent, so left may exceed right or top exceed bottom; the plain
        // loops below then run zero times and expect no change.
        const CRect rect{Coordinate(input, width), Coordinate(input, height), Coordinate(input, width),
                         Coordinate(input, height)};
        const bool own = input.ConsumeBool();
        brushes.emplace_back(Colour(input));
        const CBrush* given = own ? &brushes.back() : nullptr;
        // The brush passed in wins, then the selected one, then the background colour.
        const COLORREF colour = given != nullptr ? given->Colour() : brush != nullptr ? brush->Colour() : kBackgroundColour;
        const bool withRect = input.ConsumeBool();
        dc.FillRect(withRect ? &rect : nullptr, given);
        if (!checked) break;
        std::vector<COLORREF> expected = before;
        // Without a rectangle the expected picture stays equal to before: FillRect must paint
        // nothing.
        if (withRect) {
          // Clamping first keeps the loops short for huge rectangles. Left -5 and right 3 paint
          // columns 0, 1 and 2.
          for (int py = std::max(rect.top, 0); py < std::min(rect.bottom, height); ++py)
            for (int px = std::max(rect.left, 0); px < std::min(rect.right, width); ++px)
              expected[static_cast<std::size_t>(py) * width + px] = colour;
        }
        Expect(picture.Pixels() == expected, "FillRect fills the rectangle, its right and bottom edges excluded");
        break;
      }
    }
  }
  return 0;
}

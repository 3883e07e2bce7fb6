// The drawing surface: lines (end pixel excluded, wide pens centred, clipped for any
// coordinates), rectangle fills, text and single pixels, checked pixel by pixel against
// straightforward references, over many random shapes and off the picture on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/client_picture.h"
#include "platform/drawing.h"
#include "platform/raster.h"
#include "platform/window.h"
#include "tests/support/reference_line.h"

namespace zandrel {
namespace {

constexpr COLORREF kInk = 0x00123456;
constexpr COLORREF kPaper = 0x00ABCDEF;

// The textbook walk of the whole line (tests/support/reference_line.h) on a picture.
void ReferenceLine(ClientPicture& picture, int x0, int y0, int x1, int y1, int width, COLORREF colour) {
  testing::ReferenceLineWalk(picture.Width(), picture.Height(), x0, y0, x1, y1, width, [&](long long x, long long y) {
    picture.Put(static_cast<int>(x), static_cast<int>(y), colour);
  });
}

ClientPicture Filled(int width, int height, COLORREF colour) {
  ClientPicture picture(width, height);
  picture.Fill(picture.Rect(), colour);
  return picture;
}

// '#' for kInk, '.' for anything else, one string per row.
std::vector<std::string> Art(const ClientPicture& picture) {
  std::vector<std::string> rows;
  for (int y = 0; y < picture.Height(); ++y) {
    std::string row;
    for (int x = 0; x < picture.Width(); ++x) row += picture.At(x, y) == kInk ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// A window whose client area tests can draw on through a CClientDC.
class TestWindow : public CWnd {
 public:
  bool OnCmdMsg(unsigned, CommandAction) override { return false; }
};

struct LineCase {
  const char* name;
  int width, height;
  int x0, y0, x1, y1, penWidth;
  std::vector<std::string> expected;
};

const LineCase kLineCases[] = {
    {"Horizontal", 7, 3, 1, 1, 5, 1, 1, {".......", ".####..", "......."}},
    {"HorizontalLeftwards", 7, 3, 5, 1, 1, 1, 1, {".......", "..####.", "......."}},
    {"Vertical", 3, 5, 1, 0, 1, 3, 1, {".#.", ".#.", ".#.", "...", "..."}},
    {"VerticalUpwards", 3, 5, 1, 4, 1, 1, 1, {"...", "...", ".#.", ".#.", ".#."}},
    {"Diagonal", 4, 4, 0, 0, 3, 3, 1, {"#...", ".#..", "..#.", "...."}},
    {"AntiDiagonal", 4, 4, 3, 0, 0, 3, 1, {"...#", "..#.", ".#..", "...."}},
    {"ShallowRight", 6, 3, 0, 0, 5, 2, 1, {"##....", "..##..", "....#."}},
    {"ShallowLeft", 6, 3, 5, 2, 0, 0, 1, {".#....", "..##..", "....##"}},
    // A tie: the minor step is taken at the halfway point, in the direction the line runs.
    {"TieRight", 5, 2, 0, 0, 4, 1, 1, {"##...", "..##."}},
    {"TieLeft", 5, 2, 4, 1, 0, 0, 1, {".##..", "...##"}},
    {"Steep", 3, 6, 0, 0, 2, 5, 1, {"#..", "#..", ".#.", ".#.", "..#", "..."}},
    {"ZeroLength", 3, 3, 1, 1, 1, 1, 3, {"...", "...", "..."}},
    {"WideHorizontal", 7, 5, 1, 2, 4, 2, 3, {".......", "#####..", "#####..", "#####..", "......."}},
    {"WideDiagonal", 5, 5, 1, 1, 3, 3, 3, {"###..", "####.", "####.", ".###.", "....."}},
    {"EvenWidthExtraRightAndBelow", 5, 4, 1, 1, 3, 1, 2, {".....", ".###.", ".###.", "....."}},
    {"ZeroWidthIsOnePixel", 5, 2, 0, 0, 3, 0, 0, {"###..", "....."}},
    {"NegativeWidthIsOnePixel", 5, 2, 0, 1, 3, 1, -7, {".....", "###.."}},
    {"StartsLeftOfPicture", 4, 3, -2, 1, 3, 1, 1, {"....", "###.", "...."}},
    {"EndsBelowPicture", 3, 3, 1, 1, 1, 9, 1, {"...", ".#.", ".#."}},
    {"WideClippedAtCorner", 3, 3, -1, -1, -1, 5, 3, {"#..", "#..", "#.."}},
    {"HugeWidthCoversPicture", 4, 3, 100, 100, 101, 100, 1000, {"####", "####", "####"}},
    {"EntirelyOutside", 4, 3, -5, -5, -1, 9, 1, {"....", "....", "...."}},
    {"OnePixelPicture", 1, 1, -3, -3, 3, 3, 1, {"#"}},
    {"OnePixelPictureMissed", 1, 1, 1, 0, 1, 3, 1, {"."}},
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class LinePixels : public ::testing::TestWithParam<LineCase> {};

TEST_P(LinePixels, EveryPixel) {
  const LineCase& c = GetParam();
  ClientPicture picture = Filled(c.width, c.height, kPaper);
  RasterLine(picture, c.x0, c.y0, c.x1, c.y1, c.penWidth, kInk);
  EXPECT_EQ(Art(picture), c.expected);
  ClientPicture reference = Filled(c.width, c.height, kPaper);
  ReferenceLine(reference, c.x0, c.y0, c.x1, c.y1, c.penWidth, kInk);
  EXPECT_EQ(Art(reference), c.expected) << "the reference walk disagrees with the hand-drawn pixels";
}

INSTANTIATE_TEST_SUITE_P(Raster, LinePixels, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RasterLine, MatchesTheWalkOnRandomLines) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> side(1, 40);
  std::uniform_int_distribution<int> coordinate(-60, 100);
  std::uniform_int_distribution<int> pen(0, 6);
  for (int i = 0; i < 20000; ++i) {
    const int width = side(random), height = side(random);
    const int x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random), y1 = coordinate(random);
    const int penWidth = pen(random);
    ClientPicture picture = Filled(width, height, kPaper);
    ClientPicture reference = Filled(width, height, kPaper);
    RasterLine(picture, x0, y0, x1, y1, penWidth, kInk);
    ReferenceLine(reference, x0, y0, x1, y1, penWidth, kInk);
    ASSERT_EQ(picture.Pixels(), reference.Pixels())
        << width << "x" << height << " line (" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ") pen " << penWidth;
  }
}

// On a picture large enough to hold the whole line: the line has one pixel per step of its
// longer axis, starts at its first point, never reaches its end point, stays within half a pixel
// of the true line and is 8-connected.
TEST(RasterLine, InvariantsOnRandomLines) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(0, 199);
  for (int i = 0; i < 3000; ++i) {
    const int x0 = coordinate(random), y0 = coordinate(random), x1 = coordinate(random), y1 = coordinate(random);
    ClientPicture picture = Filled(200, 200, kPaper);
    RasterLine(picture, x0, y0, x1, y1, 1, kInk);
    std::vector<std::pair<int, int>> painted;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        if (picture.At(x, y) == kInk) painted.emplace_back(x, y);
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    ASSERT_EQ(static_cast<int>(painted.size()), std::max(dx, dy));
    if (painted.empty()) continue;
    EXPECT_EQ(picture.At(x0, y0), kInk);
    EXPECT_NE(picture.At(x1, y1), kInk);
    const bool xMajor = dx >= dy;
    std::set<std::pair<int, int>> set(painted.begin(), painted.end());
    for (const auto& [x, y] : painted) {
      // Distance from the true line along the minor axis, times the major length, times 2.
      const long long major = xMajor ? x - x0 : y - y0;
      const long long minor = xMajor ? y - y0 : x - x0;
      const long long majorLength = xMajor ? x1 - x0 : y1 - y0;
      const long long minorLength = xMajor ? y1 - y0 : x1 - x0;
      EXPECT_LE(std::llabs(2 * (minor * majorLength - major * minorLength)), std::llabs(majorLength));
      bool neighbour = false;
      for (int ny = -1; ny <= 1; ++ny)
        for (int nx = -1; nx <= 1; ++nx)
          if ((nx != 0 || ny != 0) && set.count({x + nx, y + ny})) neighbour = true;
      EXPECT_TRUE(neighbour || painted.size() == 1);
    }
  }
}

// Floor of n / d for d != 0.
long long FloorDiv(long long n, long long d) {
  long long q = n / d;
  if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
  return q;
}

// A line from anchor - before * step to anchor + after * step is the short line anchor to
// anchor + step repeated: its pixels at steps n and n + |step| differ by step. So far-off lines
// are checked against walks of the short segments that reach the picture.
TEST(RasterLine, FarOffLinesMatchTheirRepeatedShortSegments) {
  std::mt19937 random(99);
  std::uniform_int_distribution<int> side(1, 48);
  std::uniform_int_distribution<int> delta(-9, 9);
  std::uniform_int_distribution<int> pen(1, 4);
  for (int i = 0; i < 2000; ++i) {
    const int width = side(random), height = side(random);
    const int stepX = delta(random), stepY = delta(random);
    if (stepX == 0 && stepY == 0) continue;
    const int anchorX = std::uniform_int_distribution<int>(-5, width + 5)(random);
    const int anchorY = std::uniform_int_distribution<int>(-5, height + 5)(random);
    const long long longest = std::max(std::abs(stepX), std::abs(stepY));
    const long long reach = (INT_MAX - 64) / longest;
    const long long before = std::uniform_int_distribution<long long>(0, reach)(random);
    const long long after = std::uniform_int_distribution<long long>(1, reach)(random);
    const int penWidth = pen(random);
    ClientPicture picture = Filled(width, height, kPaper);
    RasterLine(picture, static_cast<int>(anchorX - before * stepX), static_cast<int>(anchorY - before * stepY),
               static_cast<int>(anchorX + after * stepX), static_cast<int>(anchorY + after * stepY), penWidth, kInk);

    // Segments -before .. after-1; only those whose box, widened by the pen, meets the picture.
    long long first = -before, last = after - 1;
    const auto narrow = [&](long long anchor, long long step, long long sideLength) {
      if (step == 0) return;
      const long long low = -penWidth - anchor, high = sideLength + penWidth - anchor;
      long long a = FloorDiv(low, step), b = FloorDiv(high, step);
      if (a > b) std::swap(a, b);
      first = std::max(first, a - 1);
      last = std::min(last, b + 1);
    };
    narrow(anchorX, stepX, width);
    narrow(anchorY, stepY, height);
    ClientPicture reference = Filled(width, height, kPaper);
    for (long long k = first; k <= last; ++k) {
      const int sx = static_cast<int>(anchorX + k * stepX), sy = static_cast<int>(anchorY + k * stepY);
      ReferenceLine(reference, sx, sy, sx + stepX, sy + stepY, penWidth, kInk);
    }
    ASSERT_EQ(picture.Pixels(), reference.Pixels())
        << width << "x" << height << " step (" << stepX << "," << stepY << ") anchor (" << anchorX << "," << anchorY
        << ") before " << before << " after " << after << " pen " << penWidth;
  }
}

TEST(RasterLine, ExtremeCoordinatesFinishWithTheExpectedPixels) {
  // Through the middle: y reaches 6 halfway between x = -2e9 and 0 and 7 halfway between 0 and 2e9.
  ClientPicture picture = Filled(64, 16, kPaper);
  RasterLine(picture, -2000000000, 5, 2000000000, 7, 1, kInk);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(picture.At(x, y) == kInk, y == 6) << x << "," << y;

  picture = Filled(16, 64, kPaper);
  RasterLine(picture, 5, -2000000000, 7, 2000000000, 3, kInk);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(picture.At(x, y) == kInk, x >= 5 && x <= 7) << x << "," << y;

  picture = Filled(20, 10, kPaper);
  RasterLine(picture, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1, kInk);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(picture.At(x, y) == kInk, x == y) << x << "," << y;

  picture = Filled(20, 10, kPaper);
  RasterLine(picture, INT_MAX, -1000000000, INT_MIN, -1000000000, INT_MAX, kInk);  // far above, the pen reaches down
  for (COLORREF pixel : picture.Pixels()) ASSERT_EQ(pixel, kInk);

  picture = Filled(20, 10, kPaper);
  RasterLine(picture, INT_MIN, -5, INT_MAX, -1, 1, kInk);
  RasterLine(picture, INT_MAX, INT_MAX, INT_MIN, INT_MAX, 9, kInk);
  for (COLORREF pixel : picture.Pixels()) ASSERT_EQ(pixel, kPaper);
}

// Lines that start far off a 6 x 4 picture, checked against their hand-drawn pixels and, where
// the pen is narrow enough for the walk to stamp its squares, against the textbook walk over
// every step of the line from its true start. A few span the whole int range and reach the
// picture about 2^31 steps from their start, where the error term must still be exact (walking
// there takes seconds, so the others start 2^24 pixels out). Several only graze a corner, and on a
// tie the side the line steps to decides whether the corner shows.
constexpr int kWalkedPen = 8;
constexpr int kFar = 1 << 24;

const LineCase kFarLineCases[] = {
    // y lags x by just under one pixel halfway along, so the pixels sit one row above the diagonal.
    {"NearDiagonalOverTheWholeRange", 6, 4, INT_MIN, INT_MIN, INT_MAX, INT_MAX - 2, 1,
     {".#....", "..#...", "...#..", "....#."}},
    {"AntiDiagonalOverTheWholeRangeGrazesTheBottomRightCorner", 6, 4, INT_MAX, -2147483639, -2147483639, INT_MAX, 1,
     {"......", "......", "......", ".....#"}},
    // One column of run over 2^32 - 8 rows: the tie falls on row 3.
    {"SteepTieOverTheWholeRangeReachesTheBottomRightCorner", 6, 4, 6, -2147483641, 5, INT_MAX, 1,
     {"......", "......", "......", ".....#"}},
    {"SteepTieLeavesTheBottomRightCornerGoingUp", 6, 4, 5, 3 + kFar, 6, 3 - kFar, 1,
     {"......", "......", "......", "......"}},
    {"AntiDiagonalGrazesTheTopLeftCorner", 6, 4, -kFar, kFar, kFar, -kFar, 1,
     {"#.....", "......", "......", "......"}},
    {"AntiDiagonalMissesTheTopLeftCorner", 6, 4, -kFar - 1, kFar, kFar, -kFar - 1, 1,
     {"......", "......", "......", "......"}},
    {"WidePenAroundTheTopLeftCorner", 6, 4, -kFar, kFar, kFar, -kFar, 3,
     {"###...", "##....", "#.....", "......"}},
    // One row of rise over 2 kFar - 2 columns: the tie falls on column 0.
    {"ShallowTieStepsDownOntoTheCorner", 6, 4, kFar - 1, -1, -kFar + 1, 0, 1,
     {"#.....", "......", "......", "......"}},
    {"ShallowTieStepsUpOffTheCorner", 6, 4, -kFar + 1, 0, kFar - 1, -1, 1,
     {"......", "......", "......", "......"}},
    // y is -1 over the picture: a one-pixel pen stays above it, a two-pixel one reaches row 0.
    {"ThinPenStaysAboveTheTop", 6, 4, -kFar, -2, kFar, 0, 1, {"......", "......", "......", "......"}},
    {"EvenPenReachesDownFromAboveTheTop", 6, 4, -kFar, -2, kFar, 0, 2,
     {"######", "......", "......", "......"}},
    // Pens about 2^31 wide on the diagonal y = x - 2^31: only the corners of the squares of a few
    // steps reach the picture, painting y <= x - 2 (odd width: 2^30 - 1 on either side) or
    // y <= x - 3 (even width: one pixel less above and to the left), in either direction.
    {"HugePenCornerFromFarAbove", 6, 4, 0, INT_MIN, INT_MAX, -1, INT_MAX,
     {"..####", "...###", "....##", ".....#"}},
    {"HugeEvenPenCornerFromFarAbove", 6, 4, 0, INT_MIN, INT_MAX, -1, INT_MAX - 1,
     {"...###", "....##", ".....#", "......"}},
    {"HugeEvenPenCornerFromFarAboveBackwards", 6, 4, INT_MAX, -1, 0, INT_MIN, INT_MAX - 1,
     {"...###", "....##", ".....#", "......"}},
    // A vertical line 2^30 - 3 columns left of the picture: the pen's square reaches column 2.
    {"HugePenFromFarLeft", 6, 4, -1073741821, INT_MAX, -1073741821, INT_MIN, INT_MAX,
     {"###...", "###...", "###...", "###..."}},
};

class FarLinePixels : public ::testing::TestWithParam<LineCase> {};

TEST_P(FarLinePixels, EveryPixel) {
  const LineCase& c = GetParam();
  ClientPicture picture = Filled(c.width, c.height, kPaper);
  RasterLine(picture, c.x0, c.y0, c.x1, c.y1, c.penWidth, kInk);
  EXPECT_EQ(Art(picture), c.expected);
  if (c.penWidth > kWalkedPen) return;
  ClientPicture reference = Filled(c.width, c.height, kPaper);
  ReferenceLine(reference, c.x0, c.y0, c.x1, c.y1, c.penWidth, kInk);
  EXPECT_EQ(Art(reference), c.expected) << "the reference walk disagrees with the hand-drawn pixels";
}

INSTANTIATE_TEST_SUITE_P(Raster, FarLinePixels, ::testing::ValuesIn(kFarLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Random lines through a point on or just around the picture (its corners included), from up to
// 2^20 pixels away on either side, or ending at that point: the pixels that reach the picture
// are those of the textbook walk from the line's true start.
TEST(RasterLine, MatchesTheWholeWalkOnLinesThroughThePicture) {
  std::mt19937 random(515);
  std::uniform_int_distribution<int> side(1, 24);
  std::uniform_int_distribution<int> magnitude(0, 20);
  std::uniform_int_distribution<int> beyond(0, 3);
  std::uniform_int_distribution<int> pen(1, 5);
  const auto component = [&] {
    const int reach = 1 << magnitude(random);
    return std::uniform_int_distribution<int>(-reach, reach)(random);
  };
  for (int i = 0; i < 2000; ++i) {
    const int width = side(random), height = side(random);
    const int throughX = std::uniform_int_distribution<int>(-3, width + 2)(random);
    const int throughY = std::uniform_int_distribution<int>(-3, height + 2)(random);
    const int stepX = component(), stepY = component();
    const int times = beyond(random);  // 0: the line ends at the point, which it does not paint
    const int x0 = throughX - stepX, y0 = throughY - stepY;
    const int x1 = throughX + times * stepX, y1 = throughY + times * stepY;
    const int penWidth = pen(random);
    ClientPicture picture = Filled(width, height, kPaper);
    ClientPicture reference = Filled(width, height, kPaper);
    RasterLine(picture, x0, y0, x1, y1, penWidth, kInk);
    ReferenceLine(reference, x0, y0, x1, y1, penWidth, kInk);
    ASSERT_EQ(picture.Pixels(), reference.Pixels())
        << width << "x" << height << " line (" << x0 << "," << y0 << ")-(" << x1 << "," << y1 << ") pen " << penWidth;
  }
}

TEST(RasterLine, EmptyPicturesAreLeftAlone) {
  for (const auto& [width, height] : {std::pair{0, 0}, std::pair{0, 5}, std::pair{5, 0}}) {
    ClientPicture picture(width, height);
    RasterLine(picture, -10, -10, 10, 10, 3, kInk);
    RasterText(picture, 0, 0, "Text");
    picture.Fill({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, kInk);
    EXPECT_TRUE(picture.Pixels().empty());
  }
}

TEST(RasterPicture, SizesStayWithinTheLimit) {
  const struct {
    int width, height, expectedWidth, expectedHeight;
  } cases[] = {{-5, 3, 0, 3}, {3, INT_MIN, 3, 0}, {9000, 2, ClientPicture::kMaxSide, 2},
               {1, INT_MAX, 1, ClientPicture::kMaxSide}, {ClientPicture::kMaxSide, 1, ClientPicture::kMaxSide, 1}};
  for (const auto& c : cases) {
    const ClientPicture picture(c.width, c.height);
    EXPECT_EQ(picture.Width(), c.expectedWidth);
    EXPECT_EQ(picture.Height(), c.expectedHeight);
    EXPECT_EQ(picture.Pixels().size(), static_cast<std::size_t>(c.expectedWidth) * c.expectedHeight);
  }
}

struct FillCase {
  const char* name;
  CRect rect;
  std::vector<std::string> expected;
};

const FillCase kFillCases[] = {
    {"RightAndBottomExcluded", {1, 1, 3, 2}, {".....", ".##..", ".....", "....."}},
    {"Whole", {0, 0, 5, 4}, {"#####", "#####", "#####", "#####"}},
    {"ClippedOnAllSides", {-3, -2, 9, 9}, {"#####", "#####", "#####", "#####"}},
    {"ClippedLeftTop", {-3, -3, 2, 1}, {"##...", ".....", ".....", "....."}},
    {"ClippedRightBottom", {3, 2, 100, 100}, {".....", ".....", "...##", "...##"}},
    {"Empty", {2, 2, 2, 3}, {".....", ".....", ".....", "....."}},
    {"Inverted", {3, 3, 1, 1}, {".....", ".....", ".....", "....."}},
    {"Outside", {5, 0, 9, 4}, {".....", ".....", ".....", "....."}},
    {"ExtremeBounds", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {"#####", "#####", "#####", "#####"}},
};

void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

class FillPixels : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillPixels, EveryPixel) {
  TestWindow window;
  window.ResizeClient(5, 4);
  CClientDC dc(&window);
  const CBrush brush(kInk);
  dc.FillRect(&GetParam().rect, &brush);
  EXPECT_EQ(Art(window.Picture()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Raster, FillPixels, ::testing::ValuesIn(kFillCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RasterFill, RandomRectanglesCoverExactlyTheirInside) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> coordinate(-20, 40);
  for (int i = 0; i < 2000; ++i) {
    ClientPicture picture = Filled(23, 17, kPaper);
    const CRect rect{coordinate(random), coordinate(random), coordinate(random), coordinate(random)};
    picture.Fill(rect, kInk);
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 23; ++x) {
        const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
        ASSERT_EQ(picture.At(x, y) == kInk, inside) << x << "," << y;
      }
  }
}

TEST(RasterPixel, SetPixelPaintsInsideOnly) {
  TestWindow window;
  window.ResizeClient(3, 2);
  CClientDC dc(&window);
  EXPECT_EQ(dc.SetPixel(2, 1, kInk), kInk);
  EXPECT_EQ(dc.SetPixel(-1, 0, kInk), static_cast<COLORREF>(-1));
  EXPECT_EQ(dc.SetPixel(3, 0, kInk), static_cast<COLORREF>(-1));
  EXPECT_EQ(dc.SetPixel(0, 2, kInk), static_cast<COLORREF>(-1));
  EXPECT_EQ(dc.SetPixel(INT_MIN, INT_MAX, kInk), static_cast<COLORREF>(-1));
  EXPECT_EQ(Art(window.Picture()), (std::vector<std::string>{"...", "..#"}));
}

// LineTo draws from the current position with the selected pen and moves there, so a poly-line's
// inner corners are painted by the segment that starts at them.
TEST(RasterContext, PolylineWithSelectedPens) {
  TestWindow window;
  window.ResizeClient(6, 5);
  window.Picture().Fill(window.Picture().Rect(), kPaper);
  CClientDC dc(&window);
  const CPen thin(PS_SOLID, 1, kInk);
  const CPen thick(PS_SOLID, 3, kInk);
  dc.SelectObject(&thin);
  EXPECT_EQ(dc.MoveTo(0, 0), (CPoint{0, 0}));
  dc.LineTo(4, 0);
  dc.LineTo(4, 3);
  EXPECT_EQ(dc.MoveTo(0, 4), (CPoint{4, 3}));
  dc.LineTo(2, 4);
  EXPECT_EQ(Art(window.Picture()), (std::vector<std::string>{"#####.", "....#.", "....#.", "......", "##...."}));
  EXPECT_EQ(dc.SelectObject(&thick), &thin);
  dc.MoveTo(1, 2);
  dc.LineTo(2, 2);
  EXPECT_EQ(Art(window.Picture()), (std::vector<std::string>{"#####.", "###.#.", "###.#.", "###...", "##...."}));
}

// The pixels of a text as '#' (black), '-' (white) and '.' (untouched).
std::vector<std::string> TextArt(const ClientPicture& picture) {
  std::vector<std::string> rows;
  for (int y = 0; y < picture.Height(); ++y) {
    std::string row;
    for (int x = 0; x < picture.Width(); ++x) {
      const COLORREF pixel = picture.At(x, y);
      row += pixel == 0 ? '#' : pixel == kBackgroundColour ? '-' : '.';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(RasterText, BlackGlyphsOnAnOpaqueWhiteBox) {
  const std::string text = "Value: 127";
  const TextExtent extent = MeasureText(text);
  ASSERT_GT(extent.height, 8);
  ASSERT_GT(extent.width, 5 * static_cast<int>(text.size()));
  ClientPicture picture = Filled(extent.width + 20, extent.height + 20, kPaper);
  RasterText(picture, 7, 9, text);
  int ink = 0;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const bool inBox = x >= 7 && x < 7 + extent.width && y >= 9 && y < 9 + extent.height;
      const COLORREF pixel = picture.At(x, y);
      if (!inBox) {
        ASSERT_EQ(pixel, kPaper) << x << "," << y;
      } else {
        ASSERT_TRUE(pixel == 0 || pixel == kBackgroundColour) << x << "," << y;
        ink += pixel == 0;
      }
    }
  EXPECT_GT(ink, 20);
  EXPECT_LT(ink, extent.width * extent.height / 2);
}

// No character paints outside the box, not even a glyph that overhangs its cell (a leading 'J').
TEST(RasterText, EveryCharacterStaysOnItsBox) {
  for (int code = 1; code < 256; ++code) {
    const std::string text = std::string(1, static_cast<char>(code)) + "x";
    const TextExtent extent = MeasureText(text);
    ClientPicture picture = Filled(extent.width + 20, extent.height + 20, kPaper);
    RasterText(picture, 10, 10, text);
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const bool inBox = x >= 10 && x < 10 + extent.width && y >= 10 && y < 10 + extent.height;
        if (!inBox) {
          ASSERT_EQ(picture.At(x, y), kPaper) << "character " << code << " at " << x << "," << y;
        }
      }
  }
}

TEST(RasterText, RealGlyphs) {
  // Every digit has a shape of its own, and text grows with its characters.
  std::set<std::vector<std::string>> shapes;
  for (char digit = '0'; digit <= '9'; ++digit) {
    const std::string text(1, digit);
    const TextExtent extent = MeasureText(text);
    ClientPicture picture = Filled(extent.width, extent.height, kPaper);
    RasterText(picture, 0, 0, text);
    shapes.insert(TextArt(picture));
  }
  EXPECT_EQ(shapes.size(), 10u);
  EXPECT_GT(MeasureText("WW").width, MeasureText("W").width);
  EXPECT_EQ(MeasureText("").width, 0);
  // A full stop sits low in the box, an apostrophe high.
  const auto inkRows = [](const std::string& text) {
    const TextExtent extent = MeasureText(text);
    ClientPicture picture = Filled(extent.width, extent.height, kPaper);
    RasterText(picture, 0, 0, text);
    std::vector<int> rows;
    for (int y = 0; y < extent.height; ++y)
      for (int x = 0; x < extent.width; ++x)
        if (picture.At(x, y) == 0) {
          rows.push_back(y);
          break;
        }
    return rows;
  };
  const std::vector<int> stop = inkRows("."), apostrophe = inkRows("'");
  ASSERT_FALSE(stop.empty());
  ASSERT_FALSE(apostrophe.empty());
  EXPECT_GT(stop.front(), apostrophe.back());
}

// A text drawn partly off the picture shows exactly the part that lies on it.
TEST(RasterText, ClippedTextIsTheVisiblePartOfTheWholeText) {
  const std::string text = "Min 12 Max 240";
  const TextExtent extent = MeasureText(text);
  const int margin = 30;
  ClientPicture whole = Filled(extent.width + 2 * margin, extent.height + 2 * margin, kPaper);
  RasterText(whole, margin, margin, text);
  const struct {
    int left, top, width, height;
  } windows[] = {{margin + 5, margin + 3, 20, 6}, {0, 0, margin + 4, margin + 4},
                 {margin + extent.width - 3, margin + extent.height - 2, 10, 10}, {margin + 1, margin + 1, 1, 1}};
  for (const auto& w : windows) {
    ClientPicture part = Filled(w.width, w.height, kPaper);
    RasterText(part, margin - w.left, margin - w.top, text);
    for (int y = 0; y < w.height; ++y)
      for (int x = 0; x < w.width; ++x) ASSERT_EQ(part.At(x, y), whole.At(w.left + x, w.top + y)) << x << "," << y;
  }
  ClientPicture picture = Filled(8, 8, kPaper);
  RasterText(picture, INT_MAX - 3, INT_MAX - 3, text);
  RasterText(picture, INT_MIN, INT_MIN, text);
  RasterText(picture, -extent.width, 0, text);
  for (COLORREF pixel : picture.Pixels()) EXPECT_EQ(pixel, kPaper);
}

TEST(RasterText, ContextTextOut) {
  TestWindow window;
  window.ResizeClient(80, 30);
  window.Picture().Fill(window.Picture().Rect(), kPaper);
  CClientDC dc(&window);
  EXPECT_TRUE(dc.TextOut(3, 4, "", 0));
  EXPECT_TRUE(dc.TextOut(3, 4, nullptr, 5));
  for (COLORREF pixel : window.Picture().Pixels()) ASSERT_EQ(pixel, kPaper);
  dc.TextOut(3, 4, "Ab", 1);  // only the given length is drawn
  ClientPicture expected = Filled(80, 30, kPaper);
  RasterText(expected, 3, 4, "A");
  EXPECT_EQ(window.Picture().Pixels(), expected.Pixels());
}

}  // namespace
}  // namespace zandrel

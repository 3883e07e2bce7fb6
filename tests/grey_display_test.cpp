// The grey display of a plane: the fast picture against the literal per-sample loop for client
// sizes from 1 x 1 to 5000 x 5000, the boundaries of the mapping, and the view's commands:
// the wait cursor around each picture, the non-retained model of repaints.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/zandrel_view.h"
#include "kernels/plane_picture.h"
#include "platform/client_picture.h"
#include "document/zandrel_doc.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

// Not a grey: shows which pixels a picture left alone.
constexpr COLORREF kMarker = 0x00FF0000;

// The display loop as written: every sample in row-major order, x and y from running sums,
// each pixel painted on its own and clipped to the client area.
void ReferencePicture(ClientPicture& picture, const std::uint8_t* plane) {
  const int a = picture.Width() - 4;
  const int b = picture.Height() - 4;
  int rowSum = 0;
  for (int r = 0; r < 2048; ++r) {
    const int y = rowSum / 2048 + 2;
    int columnSum = 0;
    for (int c = 0; c < 2048; ++c) {
      const int x = columnSum / 2048 + 2;
      if (picture.Contains(x, y)) picture.Put(x, y, plane[r * 2048 + c] * 0x010101u);
      columnSum += a;
    }
    rowSum += b;
  }
}

std::vector<std::uint8_t> RandomPlane(unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> plane(kPlaneSamples);
  for (std::uint8_t& sample : plane) sample = static_cast<std::uint8_t>(random());
  return plane;
}

// Earlier drawing: random colours, so that every pixel the picture must keep is recognisable.
void FillRandomly(ClientPicture& picture, unsigned seed) {
  std::mt19937 random(seed);
  for (int y = 0; y < picture.Height(); ++y) {
    COLORREF* row = picture.Row(y);
    for (int x = 0; x < picture.Width(); ++x) row[x] = random() & 0x00FFFFFF;
  }
}

void ExpectSameAsReference(int width, int height, const std::vector<std::uint8_t>& plane) {
  ClientPicture picture(width, height);
  FillRandomly(picture, static_cast<unsigned>(width * 8193 + height));
  ClientPicture reference = picture;
  DrawPlanePicture({picture.Row(0), picture.Width(), picture.Height()}, plane.data(), plane.data(), plane.data());
  ReferencePicture(reference, plane.data());
  ASSERT_TRUE(picture.Pixels() == reference.Pixels()) << "client area " << width << " x " << height;
}

TEST(GreyDisplay, SameAsThePerSampleLoop) {
  const std::vector<std::uint8_t> plane = RandomPlane(1);
  const std::pair<int, int> sizes[] = {
      {1004, 804}, {2052, 2052}, {2051, 2053}, {2053, 2051}, {3078, 3078}, {4100, 2052}, {2052, 4100},
      {1, 1},      {2, 2},       {3, 3},       {4, 4},       {5, 5},       {6, 7},       {1, 804},
      {2, 804},    {3, 804},     {1004, 1},    {1004, 2},    {1004, 3},    {5000, 3},    {3, 5000},
      {5000, 5000}, {2048, 2048}, {1025, 1023}, {40, 40},    {163, 117},
  };
  for (const auto& [width, height] : sizes) ExpectSameAsReference(width, height, plane);
}

TEST(GreyDisplay, SameAsThePerSampleLoopForRandomSizes) {
  const std::vector<std::uint8_t> plane = RandomPlane(2);
  std::mt19937 random(5);
  std::uniform_int_distribution<int> side(1, 5000);
  for (int i = 0; i < 16; ++i) ExpectSameAsReference(side(random), side(random), plane);
}

// A plane whose sample shows its column: c mod 251 (and the row does not matter).
std::vector<std::uint8_t> ColumnPlane() {
  std::vector<std::uint8_t> plane(kPlaneSamples);
  for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<std::uint8_t>((i % 2048) % 251);
  return plane;
}

ClientPicture DrawnOverMarker(int width, int height, const std::vector<std::uint8_t>& plane) {
  ClientPicture picture(width, height);
  picture.Fill(picture.Rect(), kMarker);
  DrawPlanePicture({picture.Row(0), picture.Width(), picture.Height()}, plane.data(), plane.data(), plane.data());
  return picture;
}

TEST(GreyDisplay, DefaultClientAreaKeepsTwoPixelMargins) {
  const ClientPicture picture = DrawnOverMarker(1004, 804, ColumnPlane());
  for (int y = 0; y < 804; ++y)
    for (int x = 0; x < 1004; ++x)
      ASSERT_EQ(picture.At(x, y) != kMarker, x >= 2 && x <= 1001 && y >= 2 && y <= 801) << x << "," << y;
  // Columns 0, 1 and 2 all map to x = 2; the last of them wins. The right edge shows column 2047.
  for (int y = 2; y <= 801; ++y) {
    ASSERT_EQ(picture.At(2, y), 2u * 0x010101u);
    ASSERT_EQ(picture.At(1001, y), (2047u % 251u) * 0x010101u);
  }
}

TEST(GreyDisplay, ExactSizeShowsEverySampleOnItsOwnPixel) {
  const std::vector<std::uint8_t> plane = RandomPlane(3);
  const ClientPicture picture = DrawnOverMarker(2052, 2052, plane);
  for (int y = 0; y < 2052; ++y)
    for (int x = 0; x < 2052; ++x) {
      const bool inside = x >= 2 && x < 2050 && y >= 2 && y < 2050;
      const COLORREF expected = inside ? plane[static_cast<std::size_t>(y - 2) * 2048 + (x - 2)] * 0x010101u : kMarker;
      ASSERT_EQ(picture.At(x, y), expected) << x << "," << y;
    }
}

// Wider or higher than 2052: each sample column (row) has a pixel of its own and the pixels
// between them keep what they showed, about one in three at 3078.
TEST(GreyDisplay, LargerThanThePlaneLeavesGaps) {
  const ClientPicture picture = DrawnOverMarker(3078, 3100, RandomPlane(4));
  int unpaintedColumns = 0, unpaintedRows = 0;
  for (int x = 0; x < picture.Width(); ++x) unpaintedColumns += picture.At(x, 2) == kMarker;
  for (int y = 0; y < picture.Height(); ++y) unpaintedRows += picture.At(2, y) == kMarker;
  EXPECT_EQ(unpaintedColumns, 3078 - 2048);
  EXPECT_EQ(unpaintedRows, 3100 - 2048);
  for (int y = 0; y < picture.Height(); ++y) {
    const bool rowPainted = picture.At(2, y) != kMarker;
    for (int x = 0; x < picture.Width(); ++x)
      ASSERT_EQ(picture.At(x, y) != kMarker, rowPainted && picture.At(x, 2) != kMarker) << x << "," << y;
  }
}

// Narrower than 4: the scale is negative, samples fall at x = 2 and to its left.
TEST(GreyDisplay, NarrowerThanFour) {
  const std::vector<std::uint8_t> plane = ColumnPlane();
  const struct {
    int width;
    std::vector<int> columnShown;  // per client column, the sample column it shows, -1 for none
  } cases[] = {
      {1, {2047}},            // x = 2 for c <= 682, 1 up to 1365, 0 from 1366 on
      {2, {-1, 2047}},        // x = 2 for c < 1024, then 1
      {3, {-1, -1, 2047}},    // every sample lands on x = 2
  };
  for (const auto& c : cases) {
    const ClientPicture picture = DrawnOverMarker(c.width, 10, plane);
    for (int x = 0; x < c.width; ++x) {
      const COLORREF expected =
          c.columnShown[x] < 0 ? kMarker : static_cast<COLORREF>(c.columnShown[x] % 251) * 0x010101u;
      for (int y = 2; y < 8; ++y) EXPECT_EQ(picture.At(x, y), expected) << c.width << ": " << x << "," << y;
    }
  }
}

// Through the view: the band commands, the cursor around each picture, the result's display
// command, and repaints that show only the background.
TEST(GreyDisplayView, BandPictureOverEarlierDrawing) {
  InProcessSession session;
  CZandrelDoc& document = session.Document();
  const std::vector<std::uint8_t> plane = RandomPlane(6);
  std::copy(plane.begin(), plane.end(), document.m_band[3].begin());
  ClientPicture& view = session.View().Picture();
  FillRandomly(view, 7);
  ClientPicture expected = view;
  ReferencePicture(expected, plane.data());
  const SessionRun run = session.Run("command \"Disp B/W > Show Pic no4\"\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), (std::vector<std::string>{"cursor wait", "cursor arrow"}));
  EXPECT_TRUE(view.Pixels() == expected.Pixels());
  EXPECT_EQ(document.m_selBand, 0);
  EXPECT_EQ(document.m_lastOp, OP_NONE);
}

// The whole program: before any File Open the planes are black, also for a picture drawn by a
// script's very first event (the start-up repaint has happened by then).
TEST(GreyDisplayView, BandsAreBlackBeforeAnyLoad) {
  std::string script = "command 32773\nscreenshot first.ppm\nsize 40 30\n";
  for (int k = 1; k <= 7; ++k)
    script += "command " + std::to_string(32772 + k) + "\nscreenshot band" + std::to_string(k) + ".ppm\n";
  TempFolder folder;
  const SessionRun run = RunSession(folder, script);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  std::vector<std::string> cursors;
  for (int k = 0; k < 8; ++k) cursors.insert(cursors.end(), {"cursor wait", "cursor arrow"});
  EXPECT_EQ(run.OutLines(), cursors);
  const Picture first = ReadPpm(folder / "first.ppm");
  ASSERT_EQ(first.width, 1004);
  EXPECT_EQ(first.At(2, 2), 0u);
  EXPECT_EQ(first.At(1001, 801), 0u);
  EXPECT_EQ(first.At(1002, 801), kBackgroundColour);
  for (int k = 1; k <= 7; ++k) {
    const Picture picture = ReadPpm(folder / ("band" + std::to_string(k) + ".ppm"));
    ASSERT_EQ(picture.width, 40);
    ASSERT_EQ(picture.height, 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool inside = x >= 2 && x < 38 && y >= 2 && y < 28;
        EXPECT_EQ(picture.At(x, y), inside ? 0u : kBackgroundColour) << k << ": " << x << "," << y;
      }
  }
}

TEST(GreyDisplayView, BandCommandsReadTheirOwnPlanes) {
  InProcessSession session;
  CZandrelDoc& document = session.Document();
  for (int k = 0; k < kBandCount; ++k) std::fill(document.m_band[k].begin(), document.m_band[k].end(), 10 + k);
  for (int k = 1; k <= 7; ++k) {
    ASSERT_EQ(session.Run("command " + std::to_string(32772 + k) + "\n").exitStatus, 0);
    EXPECT_EQ(session.View().Picture().At(500, 400), static_cast<COLORREF>(9 + k) * 0x010101u) << "band " << k;
  }
}

TEST(GreyDisplayView, DisplayPictureDrawsTheResultOnlyForItsOperation) {
  InProcessSession session;
  CZandrelDoc& document = session.Document();
  const std::vector<std::uint8_t> result = RandomPlane(8);
  std::copy(result.begin(), result.end(), document.m_result.begin());
  document.m_lastOp = OP_MEAN;
  ClientPicture& view = session.View().Picture();
  FillRandomly(view, 9);
  const ClientPicture before = view;
  // Other operations' display commands do nothing and say nothing.
  SessionRun run = session.Run("command 32815\ncommand 32827\ncommand 32855\ncommand 32809\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(view.Pixels() == before.Pixels());
  run = session.Run("command \"Image Processing > Filters > Mean > Display Picture\"\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), (std::vector<std::string>{"cursor wait", "cursor arrow"}));
  ClientPicture expected = before;
  ReferencePicture(expected, result.data());
  EXPECT_TRUE(view.Pixels() == expected.Pixels());
}

TEST(GreyDisplayView, RepaintsShowTheBackground) {
  InProcessSession session;
  std::fill(session.Document().m_band[0].begin(), session.Document().m_band[0].end(), 100);
  ClientPicture& view = session.View().Picture();
  const COLORREF grey = 100 * 0x010101u;

  // An expose blanks its rectangle only.
  ASSERT_EQ(session.Run("command 32773\nexpose 10 20 30 40\n").exitStatus, 0);
  for (int y = 0; y < view.Height(); ++y)
    for (int x = 0; x < view.Width(); ++x) {
      const bool exposed = x >= 10 && x < 40 && y >= 20 && y < 60;
      const bool inPicture = x >= 2 && x <= 1001 && y >= 2 && y <= 801;
      ASSERT_EQ(view.At(x, y), exposed || !inPicture ? kBackgroundColour : grey) << x << "," << y;
    }
  // Rectangles reaching off the client area, as far as the coordinates go, are clipped.
  ASSERT_EQ(session.Run("command 32773\nexpose 2147483647 0 10 10\nexpose -2147483648 -2147483648 2147483647 "
                        "2147483647\nexpose -5 -5 10 10\nexpose 1000 800 2147483647 2147483647\n")
                .exitStatus,
            0);
  for (int y = 0; y < view.Height(); ++y)
    for (int x = 0; x < view.Width(); ++x) {
      const bool exposed = (x < 5 && y < 5) || (x >= 1000 && y >= 800);
      const bool inPicture = x >= 2 && x <= 1001 && y >= 2 && y <= 801;
      ASSERT_EQ(view.At(x, y), exposed || !inPicture ? kBackgroundColour : grey) << x << "," << y;
    }
  // ResetWindow blanks the whole view once the command has returned, and changes no cursor.
  SessionRun run = session.Run("command 32773\npopup 5 5 \"ResetWindow\"\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), (std::vector<std::string>{"cursor wait", "cursor arrow"}));
  for (COLORREF pixel : view.Pixels()) ASSERT_EQ(pixel, kBackgroundColour);
  run = session.Run("command 32773\ncommand \"Reset Window > ResetWindow\"\n");
  for (COLORREF pixel : view.Pixels()) ASSERT_EQ(pixel, kBackgroundColour);
  // A resize blanks the whole view at its new size.
  ASSERT_EQ(session.Run("command 32773\nsize 300 200\n").exitStatus, 0);
  ASSERT_EQ(view.Width(), 300);
  ASSERT_EQ(view.Height(), 200);
  for (COLORREF pixel : view.Pixels()) ASSERT_EQ(pixel, kBackgroundColour);
}

}  // namespace
}  // namespace zandrel::testing

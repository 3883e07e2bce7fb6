// Histogram plots: the vertex formulas against hand-worked values, and the drawn pictures
// against the axes and curve drawn from an independent list of vertices.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "app/zandrel_view.h"
#include "display/histogram_plot.h"
#include "platform/raster.h"
#include "platform/window_system.h"
#include "document/zandrel_doc.h"

namespace zandrel {
namespace {

constexpr COLORREF kCurve = 0x00C80000;
constexpr COLORREF kBlack = 0x00000000;

struct VertexXCase {
  int i;
  int width;
  int x;
};

TEST(HistogramVertex, XTruncatesTowardZero) {
  const VertexXCase cases[] = {
      {0, 296, 20},   {1, 296, 21},    {255, 296, 275},  // one pixel per grey value
      {0, 1004, 20},  {1, 1004, 23},   {255, 1004, 980},  // 964 / 256 = 3.77 per grey value
      {128, 40, 20},  {255, 41, 20},   {1, 30, 20},       // -10 / 256 truncates to 0, not -1
      {255, 30, 11},  {255, 1, -18},   {255, 8192, 8140},
  };
  for (const VertexXCase& c : cases)
    EXPECT_EQ(HistogramVertexX(c.i, c.width), c.x) << "i=" << c.i << " W=" << c.width;
}

struct VertexYCase {
  std::int32_t count, minCount, maxCount;
  int height;
  int y;
};

TEST(HistogramVertex, YIsFormedIn64BitsAndTruncatesTowardZero) {
  const VertexYCase cases[] = {
      {4194304, 0, 4194304, 300, 20},    {0, 0, 4194304, 300, 280},
      {3000000, 0, 3000000, 1040, 20},   // 3e9 does not fit 32 bits
      {2999999, 0, 3000000, 1040, 21},   // 999.9997 truncates to 999
      {1500000, 0, 3000000, 1040, 520},  {1, 0, 3000000, 1040, 1020},
      {1, 0, 2, 30, 15},                 // H - 40 = -10: the curve drops below the axis
      {1, 0, 3, 30, 13},                 // -3.33 truncates to -3, not -4
      {16384, 0, 16384, 40, 20},         {16384, 0, 16384, 1, 20},   {0, 0, 16384, 1, -19},
      {2147483647, -2147483647 - 1, 2147483647, 1040, 20},  // differences beyond 32 bits
      {5, 7, 7, 100, 80},                // no span between the counts: on the axis, no fault
  };
  for (const VertexYCase& c : cases)
    EXPECT_EQ(HistogramVertexY(c.count, c.minCount, c.maxCount, c.height), c.y)
        << "count=" << c.count << " min=" << c.minCount << " max=" << c.maxCount << " H=" << c.height;
}

// Fails the test on any call: histogram plots change no cursor and show no box.
class SilentWindowSystem : public WindowSystem {
 public:
  std::optional<std::string> RunFileChooser(FileChooserMode, const std::string&) override { return Unexpected(), std::nullopt; }
  int RunDialog(CDialog&) override { return Unexpected(), IDCANCEL; }
  void ReportValidationFailure(CDialog&, const std::string&, int) override { Unexpected(); }
  int ShowMessageBox(const MessageBoxRequest&) override { return Unexpected(), IDOK; }
  void SetCursor(SystemCursor) override { Unexpected(); }
  unsigned TrackPopupMenu(const MenuItem&, CPoint) override { return Unexpected(), 0u; }
  bool PrintPicture(const std::string&, const ClientPicture&) override { return Unexpected(), false; }

 private:
  static void Unexpected() { ADD_FAILURE() << "a histogram plot used the window system"; }
};

// The view of a document, with no application around it.
struct PlotFixture {
  PlotFixture(int width, int height) {
    InstallWindowSystem(&windowSystem);
    view.AttachDocument(&document);
    view.ResizeClient(width, height);
  }
  ~PlotFixture() { InstallWindowSystem(nullptr); }
  SilentWindowSystem windowSystem;
  CZandrelDoc document;
  CZandrelView view;
};

// The plot drawn with the rasteriser from a list of vertices: axes, then the curve.
ClientPicture ExpectedPicture(int width, int height, COLORREF background, const std::vector<CPoint>& vertices) {
  ClientPicture picture(width, height);
  picture.Fill(picture.Rect(), background);
  RasterLine(picture, 20, 20, 20, height - 20, 3, kBlack);
  RasterLine(picture, 20, height - 20, width - 20, height - 20, 3, kBlack);
  CPoint from{20, height - 20};
  for (const CPoint& to : vertices) {
    RasterLine(picture, from.x, from.y, to.x, to.y, 1, kCurve);
    from = to;
  }
  return picture;
}

// The vertices written out from the formulas with 64-bit integers; empty grey values are
// left out when skipEmpty.
std::vector<CPoint> FormulaVertices(const Histogram256& h, int width, int height, bool skipEmpty) {
  std::vector<CPoint> vertices;
  for (int i = 0; i < 256; ++i) {
    if (skipEmpty && h.counts[i] == 0) continue;
    const long long x = static_cast<long long>(i) * (width - 40) / 256 + 20;
    const long long y = height - 20 - static_cast<long long>(h.counts[i]) * (height - 40) / h.maxCount;
    vertices.push_back({static_cast<int>(x), static_cast<int>(y)});
  }
  return vertices;
}

// A straightforward count, so that the expected vertices do not rest on the code under test.
Histogram256 CountByHand(const BandPlane& plane) {
  Histogram256 h;
  for (std::uint8_t sample : plane) ++h.counts[sample];
  for (std::int32_t count : h.counts) h.maxCount = std::max(h.maxCount, count);
  return h;
}

enum class Routine { BandHistogram, ResultHistogram, DrawBandHistogram };

struct PlotCase {
  const char* name;
  int width, height;
  Routine routine;
  void (*fill)(BandPlane& plane);
  // The expected vertices worked out by hand; empty: from the formulas.
  std::vector<CPoint> (*vertices)(int width, int height);
};

void FillBlack(BandPlane& p) { p.fill(0); }
void FillRandom(BandPlane& p) {
  std::mt19937 random(3);
  for (auto& sample : p) sample = static_cast<std::uint8_t>(random() % 200 + 20);
}
void FillBlackAndWhite(BandPlane& p) {  // three quarters 0, one quarter 255
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = i % 4 == 3 ? 255 : 0;
}
void FillThreeMillion(BandPlane& p) {
  FillRandom(p);
  for (std::size_t i = 0; i < 3000000; ++i) p[i] = 77;
}
void FillSparse(BandPlane& p) {  // runs of empty grey values between the filled ones
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i % 9) * 31);
}

const PlotCase kPlots[] = {
    // Black band: up the vertical axis, down to grey value 1 on the axis, along it to 255.
    {"BlackBand296", 296, 300, Routine::BandHistogram, FillBlack,
     [](int, int height) {
       std::vector<CPoint> v{{20, 20}};
       for (int i = 1; i < 256; ++i) v.push_back({i + 20, height - 20});
       return v;
     }},
    // The same plane as the result: the one segment up the vertical axis.
    {"BlackResult296", 296, 300, Routine::ResultHistogram, FillBlack,
     [](int, int) { return std::vector<CPoint>{{20, 20}}; }},
    // 0 and 255 only: up to count(0), then straight to grey value 255 at 280 - 260 / 3.
    {"OnlyZeroAnd255Result", 296, 300, Routine::ResultHistogram, FillBlackAndWhite,
     [](int, int) { return std::vector<CPoint>{{20, 20}, {275, 194}}; }},
    {"OnlyZeroAnd255Band", 296, 300, Routine::BandHistogram, FillBlackAndWhite, nullptr},
    {"ThreeMillionBand1040", 1004, 1040, Routine::BandHistogram, FillThreeMillion, nullptr},
    {"ThreeMillionResult1040", 1004, 1040, Routine::ResultHistogram, FillThreeMillion, nullptr},
    {"SparseResult", 1004, 804, Routine::ResultHistogram, FillSparse, nullptr},
    {"SparseBandDrawing", 1004, 804, Routine::DrawBandHistogram, FillSparse, nullptr},
    {"RandomBand", 1004, 804, Routine::BandHistogram, FillRandom, nullptr},
    {"Height40", 500, 40, Routine::BandHistogram, FillRandom, nullptr},
    {"Height30Band", 500, 30, Routine::BandHistogram, FillRandom, nullptr},
    {"Height30Result", 500, 30, Routine::ResultHistogram, FillSparse, nullptr},
    {"Width40", 40, 500, Routine::BandHistogram, FillRandom, nullptr},
    {"Width30Result", 30, 500, Routine::ResultHistogram, FillSparse, nullptr},
    {"OnePixelBand", 1, 1, Routine::BandHistogram, FillRandom, nullptr},
    {"OnePixelResult", 1, 1, Routine::ResultHistogram, FillBlack, nullptr},
    {"Wide5000x3", 5000, 3, Routine::ResultHistogram, FillRandom, nullptr},
};

std::ostream& operator<<(std::ostream& out, const PlotCase& c) { return out << c.name; }

class PlotTest : public ::testing::TestWithParam<PlotCase> {};

TEST_P(PlotTest, DrawsTheAxesAndTheCurveThroughItsVertices) {
  const PlotCase& c = GetParam();
  PlotFixture fixture(c.width, c.height);
  CZandrelDoc& doc = fixture.document;
  const bool band = c.routine != Routine::ResultHistogram;
  BandPlane& plane = band ? doc.m_band[3] : doc.m_result;
  c.fill(plane);
  if (band) doc.BandsChanged();
  doc.m_lastOp = OP_INVERT;
  doc.m_selBand = 2;
  // The plot goes over whatever the view shows.
  constexpr COLORREF kShown = 0x00404040;
  fixture.view.Picture().Fill(fixture.view.Picture().Rect(), kShown);

  auto draw = [&] {
    switch (c.routine) {
      case Routine::BandHistogram:
        ShowBandHistogram(fixture.view, fixture.document, 4);
        break;
      case Routine::DrawBandHistogram: {
        Histogram256 counts;
        CountPlane(plane.data(), counts);
        DrawBandHistogram(fixture.view, counts);
        break;
      }
      case Routine::ResultHistogram: {
        Histogram256 counts;
        std::int32_t minCount = -1, maxCount = -1;
        doc.ResultHistogram(counts, minCount, maxCount);
        PlotHistogram(fixture.view, counts, minCount, maxCount);
        break;
      }
    }
  };
  draw();

  const std::vector<CPoint> vertices =
      c.vertices != nullptr ? c.vertices(c.width, c.height) : FormulaVertices(CountByHand(plane), c.width, c.height, !band);
  const ClientPicture expected = ExpectedPicture(c.width, c.height, kShown, vertices);
  ASSERT_EQ(fixture.view.Picture().Pixels(), expected.Pixels());

  // Drawing again draws the same lines over them, and the document is left as it was.
  draw();
  EXPECT_EQ(fixture.view.Picture().Pixels(), expected.Pixels());
  EXPECT_EQ(doc.m_lastOp, OP_INVERT);
  EXPECT_EQ(doc.m_selBand, 2);
}

INSTANTIATE_TEST_SUITE_P(Plots, PlotTest, ::testing::ValuesIn(kPlots),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlotPixels, ColoursAndTheTallestBinAtTheTop) {
  PlotFixture fixture(1004, 1040);
  FillThreeMillion(fixture.document.m_band[0]);
  fixture.document.BandsChanged();
  ShowBandHistogram(fixture.view, fixture.document, 1);
  const ClientPicture& picture = fixture.view.Picture();
  // Grey value 77 holds the largest count: its vertex, x = 77 x 964 / 256 + 20 = 309, at y = 20.
  EXPECT_EQ(picture.At(309, 20), kCurve);
  // The axes, 3 pixels wide and black where the curve does not cross them.
  EXPECT_EQ(picture.At(19, 500), kBlack);
  EXPECT_EQ(picture.At(21, 500), kBlack);
  EXPECT_EQ(picture.At(982, 1019), kBlack);
  EXPECT_EQ(picture.At(982, 1021), kBlack);
  EXPECT_EQ(picture.At(22, 500), kBackgroundColour);
  // Every vertex lies between the two ends of the vertical axis.
  for (int y = 0; y < 1040; ++y) {
    if (y >= 20 && y <= 1020) continue;
    for (int x = 0; x < 1004; ++x) ASSERT_NE(picture.At(x, y), kCurve) << x << ", " << y;
  }
}

}  // namespace
}  // namespace zandrel

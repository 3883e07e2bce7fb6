// Contrast enhancement: the stretch table against the sample tables and an integer reference,
// and the two click actions' results, picks, OpCode and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/zandrel_view.h"
#include "display/histogram_plot.h"
#include "kernels/contrast_enhancement.h"
#include "kernels/plane.h"
#include "platform/drawing.h"
#include "document/zandrel_doc.h"
#include "tests/support/scene_fixture.h"

namespace zandrel {
namespace {

// Table checks feed picks straight to StretchTable and compare its entries with listed values and
// with ReferenceEntry. Click checks start from ArmedScene, whose document waits for a minimum: one
// OnLButtonUp records that pick and prompts for the maximum, the next records the maximum, writes
// the stretched band to m_result and plots its histogram. What a click means depends on the
// document's m_waitMin and m_waitMax flags, so the order of clicks matters. Expected pictures are
// drawn in a second Scene with the plotting functions and the labels, then compared pixel by
// pixel.
constexpr int kIdentity = -1;

// Entries first..last of the table hold value, or their own index for kIdentity.
struct Span {
  int first;
  // Inclusive, so a span with first equal to last checks a single entry.
  int last;
  // Real expectations lie in 0..255, so the -1 of kIdentity cannot be mistaken for one.
  int value;
};

struct TableCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::int32_t min;
  std::int32_t max;
  std::vector<Span> spans;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const TableCase& c, std::ostream* out) { *out << c.name; }

class StretchTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(StretchTableTest, SampleEntries) {
  const TableCase& c = GetParam();
  const LookupTable table = StretchTable(c.min, c.max);
  for (const Span& span : c.spans) {
    for (int i = span.first; i <= span.last; ++i) {
      const int expected = span.value == kIdentity ? i : span.value;
      EXPECT_EQ(table[static_cast<std::size_t>(i)], expected) << "picks " << c.min << ", " << c.max << ", entry " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Picks, StretchTableTest,
    ::testing::Values(
        TableCase{"min50_max150", 50, 150,
                  {{0, 50, 0}, {51, 51, 3}, {52, 52, 6}, {100, 100, 128}, {148, 148, 250}, {149, 149, 253},
                   {150, 255, 255}}},
        TableCase{"min0_max255", 0, 255, {{0, 255, kIdentity}}},
        TableCase{"min0_max256", 0, 256, {{0, 255, kIdentity}}},
        TableCase{"equal_picks", 100, 100, {{0, 99, 0}, {100, 255, 255}}},
        TableCase{"max_left_of_min", 150, 50, {{0, 49, 0}, {50, 255, 255}}},
        TableCase{"negative_min", -3, 200, {{0, 0, 4}, {1, 1, 6}, {199, 199, 254}, {200, 255, 255}}},
        TableCase{"both_below_range", -20, -10, {{0, 255, 255}}},
        TableCase{"both_above_range", 300, 400, {{0, 255, 0}}},
        TableCase{"one_below_max", 0, 300, {{0, 0, 0}, {255, 255, 217}}}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

// The rules in their order, with the rising part as an exact integer ceiling.
int ReferenceEntry(long long i, long long min, long long max) {
  // Tested before the minimum, which settles picks that are equal or reversed: with 150 and 50,
  // entry 50 is already 255 and entry 49 falls through to 0.
  if (i >= max) return 255;
  if (i < min) return 0;
  // Reached only when min <= i < max, so the divisor is at least 1. Adding the divisor less one
  // rounds up: picks 50 and 150 give entry 51 (255 + 99) / 100 = 3. The long long parameters hold
  // max - min even for the two int32 extremes, where it is 2^32 - 1.
  return static_cast<int>(((i - min) * 255 + (max - min) - 1) / (max - min));
}

TEST(StretchTable, MatchesIntegerCeilingForAnyPicks) {
  const std::int32_t picks[] = {std::numeric_limits<std::int32_t>::min(), -100000, -262, -6, -3, -1, 0, 1, 2, 50,
                                99, 100, 127, 128, 150, 200, 254, 255, 256, 262, 1000,
                                std::numeric_limits<std::int32_t>::max()};
  // Every ordered pair is tried, so equal and reversed picks are covered along with rising ones.
  for (std::int32_t min : picks) {
    for (std::int32_t max : picks) {
      const LookupTable table = StretchTable(min, max);
      for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[static_cast<std::size_t>(i)], ReferenceEntry(i, min, max))
            << "picks " << min << ", " << max << ", entry " << i;
    }
  }
}

// ---- The click actions ---------------------------------------------------------------------

using testing::Scene;

std::unique_ptr<BandPlane> TestBand(unsigned seed) {
  auto band = std::make_unique<BandPlane>();
  std::mt19937 random(seed);
  // The first 256 samples run through 0..255, so every table entry is used whatever the seed; the
  // rest are noise that repeats for the same seed.
  for (std::size_t i = 0; i < kPlaneSamples; ++i)
    (*band)[i] = static_cast<std::uint8_t>(i < 256 ? i : random());
  return band;
}

// Returns void because ASSERT_EQ needs it. A size mismatch ends only this helper, before the
// pixels are indexed, and the calling test goes on.
void ExpectSamePicture(const ClientPicture& actual, const ClientPicture& expected) {
  ASSERT_EQ(actual.Width(), expected.Width());
  ASSERT_EQ(actual.Height(), expected.Height());
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < actual.Pixels().size(); ++i) {
    // The count rises only at a differing pixel, and its old value of 0 marks the first one, whose
    // index is kept for the message.
    if (actual.Pixels()[i] != expected.Pixels()[i] && differing++ == 0) first = i;
  }
  const auto width = static_cast<std::size_t>(actual.Width());
  EXPECT_EQ(differing, 0u) << "first difference at (" << first % width << ", " << first / width << ")";
}

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr COLORREF kEarlierDrawing = RGB(0, 128, 0);

// Armed on band 4 over an earlier drawing, with an earlier result and OpCode.
std::unique_ptr<Scene> ArmedScene(const BandPlane& band) {
  auto scene = std::make_unique<Scene>(kWidth, kHeight);
  scene->document.m_band[3] = band;
  // The plane was assigned straight into m_band, so the document has to be told before its
  // histogram is plotted.
  scene->document.BandsChanged();
  scene->document.m_selBand = 4;
  scene->document.m_lastOp = OP_LOG;
  // A recognisable filler: a first click that wrote to the result would disturb the 33s.
  scene->document.m_result.fill(33);
  // Arms the next click as the minimum.
  scene->document.m_waitMin = 1;
  scene->view.Picture().Fill(scene->view.Picture().Rect(), kEarlierDrawing);
  return scene;
}

// W = 800: x = 400 picks 128, x = 0 picks -6, x = 799 picks 262. Two first clicks (re-armed in
// between), then the second click; each label is the pick as "%d".
TEST(ContrastClicks, MinimumTwiceThenMaximum) {
  const auto band = TestBand(21);
  const auto scene = ArmedScene(*band);
  CZandrelDoc& doc = scene->document;
  CZandrelView& view = scene->view;
  // Gets the same band and earlier drawing but no clicks; the test draws into it what each click
  // should leave behind.
  Scene reference(kWidth, kHeight);
  reference.document.m_band[3] = *band;
  reference.document.BandsChanged();
  reference.view.Picture().Fill(reference.view.Picture().Rect(), kEarlierDrawing);

  // The expected picks fit (x - 20) * 256 / 760 cut towards zero, the axis running from x = 20 to
  // 780: 400 gives 128, 0 gives -6 (from -6.7) and 799 gives 262 (from 262.5). The click's y plays
  // no part; the label sits at kHeight - 15 regardless.
  view.OnLButtonUp(0, CPoint{400, 30});
  EXPECT_EQ(view.m_pickedMin, 128);
  EXPECT_EQ(doc.m_lastOp, OP_LOG) << "the first click writes no OpCode";
  EXPECT_TRUE(std::all_of(doc.m_result.begin(), doc.m_result.end(), [](std::uint8_t v) { return v == 33; }));
  {
    ShowBandHistogram(reference.view, reference.document, 4);
    CClientDC dc(&reference.view);
    dc.TextOut(kWidth - 240, 20, "Click maximum point");
    dc.TextOut(400, kHeight - 15, "128");
  }
  ExpectSamePicture(view.Picture(), reference.view.Picture());

  // The first click left the document waiting for a maximum, so both flags are set back to make
  // the next click a minimum again.
  doc.m_waitMin = 1;
  doc.m_waitMax = 0;
  view.OnLButtonUp(0, CPoint{0, 590});
  EXPECT_EQ(view.m_pickedMin, -6);
  EXPECT_EQ(doc.m_lastOp, OP_LOG);
  {
    // Drawn over the reference's previous picture without a refill, just as the view draws its
    // second prompt over the first.
    ShowBandHistogram(reference.view, reference.document, 4);
    CClientDC dc(&reference.view);
    dc.TextOut(kWidth - 240, 20, "Click maximum point");
    dc.TextOut(0, kHeight - 15, "-6");
  }
  ExpectSamePicture(view.Picture(), reference.view.Picture());

  view.OnLButtonUp(0, CPoint{799, 10});
  EXPECT_EQ(view.m_pickedMin, -6);
  EXPECT_EQ(view.m_pickedMax, 262);
  EXPECT_EQ(doc.m_lastOp, OP_CONTRAST);
  // The stretch goes to m_result; the source band must stay as it was.
  EXPECT_TRUE(doc.m_band[3] == *band);
  Histogram256 counts;
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    // With picks -6 and 262 no sample reaches either end: 0 becomes 1797 / 268 = 6 and 255 becomes
    // 66822 / 268 = 249.
    const int expected = ReferenceEntry((*band)[i], -6, 262);
    ASSERT_EQ(doc.m_result[i], expected) << "sample " << i;
    ++counts[expected];
  }
  counts.maxCount = *std::max_element(counts.counts.begin(), counts.counts.end());
  {
    // A fresh scene without the green earlier drawing, so the match also shows that the second
    // click leaves none of it. The labels now stand at fixed places near the axis ends, not under
    // the clicks.
    Scene plotted(kWidth, kHeight);
    PlotHistogram(plotted.view, counts, 0, counts.maxCount);
    CClientDC dc(&plotted.view);
    dc.TextOut(20, kHeight - 15, "-6");
    dc.TextOut(kWidth - 30, kHeight - 15, "262");
    ExpectSamePicture(view.Picture(), plotted.view.Picture());
  }
}

// With no band to plot the first click still prompts, labels and records its minimum.
TEST(ContrastClicks, MinimumWithNoBandChosenPlotsNothing) {
  const auto scene = ArmedScene(*TestBand(22));
  // Zero means no band is chosen, so the reference below gets the prompt and label but no
  // histogram.
  scene->document.m_selBand = 0;
  scene->view.OnLButtonUp(0, CPoint{779, 300});
  EXPECT_EQ(scene->view.m_pickedMin, 255);
  EXPECT_EQ(scene->document.m_waitMax, 1);
  Scene reference(kWidth, kHeight);
  reference.view.Picture().Fill(reference.view.Picture().Rect(), kEarlierDrawing);
  CClientDC dc(&reference.view);
  dc.TextOut(kWidth - 240, 20, "Click maximum point");
  dc.TextOut(779, kHeight - 15, "255");
  ExpectSamePicture(scene->view.Picture(), reference.view.Picture());
}

// Picks at 0 and 256 (the two ends of the x-axis) leave the band unchanged.
TEST(ContrastClicks, PicksAtBothAxisEndsCopyTheBand) {
  const auto band = TestBand(23);
  const auto scene = ArmedScene(*band);
  scene->view.OnLButtonUp(0, CPoint{20, 300});
  scene->view.OnLButtonUp(0, CPoint{780, 300});
  EXPECT_EQ(scene->view.m_pickedMin, 0);
  // A maximum of 256 still gives an exact copy, since i * 255 / 256 rounded up is i for 0..255;
  // entry 255 is 65280 / 256 = 255.
  EXPECT_EQ(scene->view.m_pickedMax, 256);
  EXPECT_TRUE(scene->document.m_result == *band);
}

}  // namespace
}  // namespace zandrel

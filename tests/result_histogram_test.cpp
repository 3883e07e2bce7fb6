// The histogram plots of the commands over the demo scene against plots of the result plane
// counted sample by sample: the plots of the table-driven operations come from the band's counts
// through their tables, those of the filters from a count on several threads, and every one must
// be the plot that counting the result gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zandrel_view.h"
#include "display/histogram_plot.h"
#include "platform/drawing.h"
#include "document/zandrel_doc.h"
#include "tests/session_support.h"
#include "tests/support/demo_bands.h"
#include "tests/support/plain_count.h"
#include "tests/support/scene_fixture.h"

namespace zandrel::testing {
namespace {

// 296 pixels wide: a click at x picks grey value x - 20.
constexpr int kWidth = 296;
constexpr int kHeight = 300;

// How the command leaves the view: its plot over what was shown, the band-histogram drawing of
// the result on white (radiometric correction), or the result plot on white with the two picks
// labelled (contrast enhancement).
enum class Drawing { PlotOverThePicture, BandDrawingOnWhite, PlotOnWhiteWithPicks };

struct CommandCase {
  const char* name;
  const char* script;
  Drawing drawing;
};

const CommandCase kCommands[] = {
    {"Invert", "band 3\ncommand 32814\n", Drawing::PlotOverThePicture},
    {"DensitySlicing", "slices 3\nslice 100 10\nslice 100 128\nslice 56 250\nband 5\ncommand 32816\ncommand 32817\n",
     Drawing::PlotOverThePicture},
    {"DivN", "n 1.1\nband 2\ncommand 32826\n", Drawing::PlotOverThePicture},
    {"PowN", "n 0.5\nband 4\ncommand 32831\n", Drawing::PlotOverThePicture},
    {"Log", "band 7\ncommand 32833\n", Drawing::PlotOverThePicture},
    {"ExpN", "n 0.01\nband 1\ncommand 32836\n", Drawing::PlotOverThePicture},
    {"Equalization", "band 6\ncommand 32854\n", Drawing::PlotOverThePicture},
    {"MeanFilter", "band 3\ncommand 32843\n", Drawing::PlotOverThePicture},
    {"MedianFilter", "band 5\ncommand 32852\n", Drawing::PlotOverThePicture},
    {"RadiometricCorrection", "band 4\ncommand 32808\nclick 60 100\n", Drawing::BandDrawingOnWhite},
    {"RadiometricCorrectionBelowZero", "band 1\ncommand 32808\nclick 14 100\n", Drawing::BandDrawingOnWhite},
    {"ContrastEnhancement", "band 2\ncommand 32822\nclick 70 100\nclick 170 100\n", Drawing::PlotOnWhiteWithPicks},
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class ResultHistogramTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ResultHistogramTest, IsThePlotOfTheCountedResult) {
  const CommandCase& c = GetParam();
  InProcessSession session;
  CZandrelDoc& document = session.Document();
  for (int k = 0; k < kBandCount; ++k) document.m_band[k] = DemoBands()[k];
  document.BandsChanged();
  ASSERT_EQ(session.Run("size " + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n").exitStatus, 0);
  const ClientPicture before = session.View().Picture();

  const SessionRun run = session.Run(c.script);
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  Scene expected(kWidth, kHeight);
  ClientPicture& picture = expected.view.Picture();
  const Histogram256 counts = PlainCount(document.m_result.data());
  CClientDC dc(&expected.view);
  switch (c.drawing) {
    case Drawing::PlotOverThePicture:
      picture = before;
      PlotHistogram(expected.view, counts, 0, counts.maxCount);
      break;
    case Drawing::BandDrawingOnWhite:
      picture.Fill(picture.Rect(), RGB(255, 255, 255));
      DrawBandHistogram(expected.view, counts);
      break;
    case Drawing::PlotOnWhiteWithPicks:
      picture.Fill(picture.Rect(), RGB(255, 255, 255));
      PlotHistogram(expected.view, counts, 0, counts.maxCount);
      dc.TextOut(20, kHeight - 15, std::to_string(session.View().m_pickedMin));
      dc.TextOut(kWidth - 30, kHeight - 15, std::to_string(session.View().m_pickedMax));
      break;
  }
  EXPECT_TRUE(session.View().Picture().Pixels() == picture.Pixels());
}

INSTANTIATE_TEST_SUITE_P(Commands, ResultHistogramTest, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

// The counts that the band-histogram commands draw are those of the planes as the last loader
// left them.
TEST(BandHistogramCommands, DrawTheCountsOfTheLoadedPlanes) {
  InProcessSession session;
  CZandrelDoc& document = session.Document();
  for (int k = 0; k < kBandCount; ++k) document.m_band[k] = DemoBands()[k];
  document.BandsChanged();
  for (int k = 1; k <= kBandCount; ++k) {
    SCOPED_TRACE("band " + std::to_string(k));
    const std::string size = "size " + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n";
    ASSERT_EQ(session.Run(size).exitStatus, 0);
    Scene expected(kWidth, kHeight);
    expected.view.Picture() = session.View().Picture();
    DrawBandHistogram(expected.view, PlainCount(document.m_band[k - 1].data()));
    ASSERT_EQ(session.Run("command \"Hist > Show Pic " + std::to_string(k) + " Histogram\"\n").exitStatus, 0);
    EXPECT_TRUE(session.View().Picture().Pixels() == expected.view.Picture().Pixels());
  }
}

}  // namespace
}  // namespace zandrel::testing

// Histogram picking: the click-to-grey-value mapping, the service order of the wait flags, and
// whole sessions that arm the interactive operations and click on their plots.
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
#include "kernels/plane.h"
#include "picking/histogram_picking.h"
#include "platform/drawing.h"
#include "res/resource_ids.h"
#include "document/zandrel_doc.h"
#include "tests/session_support.h"
#include "tests/support/scene_fixture.h"

namespace zandrel {
namespace {

using testing::Scene;

// Each call builds a fresh document and view pair, so no state passes from one case to the next;
// the width given here is what Picture().Width() then reports.
std::unique_ptr<Scene> MakeScene(int width, int height) { return std::make_unique<Scene>(width, height); }

// Keeps the low 8 bits of each 32-bit draw. The sequence of mt19937 is fixed by the C++ standard,
// so a seed gives the same plane on every platform and a failing sample index can be reproduced.
void FillRandom(BandPlane& plane, unsigned seed) {
  std::mt19937 random(seed);
  for (auto& sample : plane) sample = static_cast<std::uint8_t>(random());
}

// ---- The mapping -------------------------------------------------------------------------

struct MappingCase {
  int width;
  // Client coordinate of the click; it may lie left of the plot, right of it, or far outside the
  // window.
  int x;
  // The expected value before any clamping to 0..255, which is why negative values and values
  // above 255 appear in the table.
  std::int32_t g;
};

class PickGreyValueTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(PickGreyValueTest, MapsPositionWithWidthOfTheMoment) {
  // The width is read back from the view's picture instead of being passed straight from the case,
  // so the test takes the same width source that a click has to use.
  const MappingCase c = GetParam();
  const auto scene = MakeScene(c.width, 100);
  EXPECT_EQ(PickGreyValue(c.x, scene->view.Picture().Width()), c.g) << "W = " << c.width << ", x = " << c.x;
}

// The rows fit (x - 20) * 256 / (W - 40), cut toward zero. For W = 800, x = 17 gives -768 / 760 =
// -1 but x = 18 gives -512 / 760 = 0, so the five positions 18 to 22 share grey value 0. In the
// last row the product is about 5.5e11, so it needs more than 32 bits even though the quotient,
// 570286108, fits.
INSTANTIATE_TEST_SUITE_P(
    Positions, PickGreyValueTest,
    ::testing::Values(
        // The worked values for W = 800.
        MappingCase{800, 0, -6}, MappingCase{800, 17, -1}, MappingCase{800, 18, 0}, MappingCase{800, 20, 0},
        MappingCase{800, 22, 0}, MappingCase{800, 23, 1}, MappingCase{800, 400, 128}, MappingCase{800, 779, 255},
        MappingCase{800, 780, 256}, MappingCase{800, 799, 262},
        // One pixel per grey value.
        MappingCase{296, 20, 0}, MappingCase{296, 21, 1}, MappingCase{296, 275, 255}, MappingCase{296, 276, 256},
        MappingCase{296, 19, -1}, MappingCase{296, 0, -20},
        // The narrowest plot: a divisor of 1.
        MappingCase{41, 20, 0}, MappingCase{41, 21, 256}, MappingCase{41, 19, -256},
        // Far off the window the value saturates instead of overflowing.
        MappingCase{41, std::numeric_limits<int>::max(), std::numeric_limits<std::int32_t>::max()},
        MappingCase{41, std::numeric_limits<int>::min(), std::numeric_limits<std::int32_t>::min()},
        MappingCase{1004, std::numeric_limits<int>::max(), 570'286'108}));

// The mapping inverts the drawing up to one grey value: a click on bin i's vertex picks i or i - 1.
TEST(PickGreyValue, ClickOnAVertexPicksItsBinOrTheOneBefore) {
  // 296 is the width with one pixel per grey value; the others are wider, and several are no
  // multiple of 256 plus the margins, so rounding comes into play.
  for (int width : {296, 297, 555, 800, 1004, 2052, 5000}) {
    const auto scene = MakeScene(width, 50);
    for (int i = 0; i < 256; ++i) {
      // The cut toward zero is what allows i - 1. At W = 297, for example, position 21 gives 256 /
      // 257 = 0, although it is one pixel into the plot.
      const std::int32_t g = PickGreyValue(HistogramVertexX(i, width), scene->view.Picture().Width());
      EXPECT_TRUE(g == i || g == i - 1) << "W = " << width << ", bin " << i << " picked " << g;
    }
    // The right end of the plot is exact at any width, because (W - 40) * 256 / (W - 40) leaves no
    // remainder: it picks 256, one past the last grey value.
    EXPECT_EQ(PickGreyValue(width - 20, scene->view.Picture().Width()), 256) << "W = " << width;
  }
}

// ---- Serving a click -----------------------------------------------------------------------

enum class Served { Nothing, Radiometric, Minimum, Maximum };

struct Flags {
  // Bytes and not bools, because the cases must hold values such as 2 and 255. The order is the
  // order in which a click looks at the flags.
  std::uint8_t radiometric, minimum, maximum;
  // Compares the three members, so one EXPECT_EQ covers the flag that was served as well as the
  // ones that had to stay as they were.
  friend bool operator==(const Flags&, const Flags&) = default;
};

struct ServiceCase {
  // Also becomes the suffix of the generated test name, so it must be unique in the table and use
  // only letters, digits and underscores.
  const char* name;
  Flags before;
  Served served;
  // The flags after one release. A served minimum is the case where a flag is switched on: it
  // hands over to the maximum.
  Flags after;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be shown as
// the raw bytes of the struct, pointer included.
void PrintTo(const ServiceCase& c, std::ostream* out) { *out << c.name; }

class ClickServiceTest : public ::testing::TestWithParam<ServiceCase> {};

// W = 296, so the click at x = 120 picks 100. Earlier picks 10 and 20, an earlier result of 77s.
TEST_P(ClickServiceTest, ServesTheFirstArmedFlagOnly) {
  const ServiceCase c = GetParam();
  const auto scene = MakeScene(296, 200);
  CZandrelDoc& doc = scene->document;
  CZandrelView& view = scene->view;
  FillRandom(doc.m_band[0], 11);
  doc.BandsChanged();
  // m_selBand counts from 1, so band 1 is the plane m_band[0] filled above.
  doc.m_selBand = 1;
  // This value, the 77s and the picks 10 and 20 are markers: a served click writes something else,
  // so a field that was left alone can be told from one that was rewritten.
  doc.m_lastOp = OP_INVERT;
  doc.m_result.fill(77);
  view.m_pickedMin = 10;
  view.m_pickedMax = 20;
  doc.m_waitRadMin = c.before.radiometric;
  doc.m_waitMin = c.before.minimum;
  doc.m_waitMax = c.before.maximum;
  // A copy of the pixels, since the view goes on using the same picture during the click.
  const std::vector<COLORREF> pictureBefore = view.Picture().Pixels();

  view.OnLButtonUp(0, CPoint{120, 5});

  // The extra parentheses keep the preprocessor from splitting the braced list at its commas into
  // several macro arguments.
  EXPECT_EQ((Flags{doc.m_waitRadMin, doc.m_waitMin, doc.m_waitMax}), c.after);
  const std::uint8_t* band = doc.m_band[0].data();
  switch (c.served) {
    case Served::Nothing:
      EXPECT_EQ(doc.m_lastOp, OP_INVERT);
      EXPECT_EQ(view.m_pickedMin, 10);
      EXPECT_EQ(view.m_pickedMax, 20);
      EXPECT_TRUE(std::all_of(doc.m_result.begin(), doc.m_result.end(), [](std::uint8_t v) { return v == 77; }));
      EXPECT_TRUE(view.Picture().Pixels() == pictureBefore) << "a release with nothing armed drew";
      break;
    // The correction subtracts the pick of 100 from the band and stops at 0, so 130 becomes 30 and
    // 99 becomes 0. The contrast picks belong to the other operation and must survive.
    case Served::Radiometric:
      EXPECT_EQ(doc.m_lastOp, OP_RADIOMETRIC);
      EXPECT_EQ(view.m_pickedMin, 10);
      EXPECT_EQ(view.m_pickedMax, 20);
      for (std::size_t i = 0; i < kPlaneSamples; ++i)
        ASSERT_EQ(doc.m_result[i], band[i] < 100 ? 0 : band[i] - 100) << "sample " << i;
      break;
    // The first contrast click only stores the pick and arms the maximum; the result plane stays
    // untouched until the second click.
    case Served::Minimum:
      EXPECT_EQ(doc.m_lastOp, OP_INVERT) << "the first contrast click writes no OpCode";
      EXPECT_EQ(view.m_pickedMin, 100);
      EXPECT_EQ(view.m_pickedMax, 20);
      EXPECT_TRUE(std::all_of(doc.m_result.begin(), doc.m_result.end(), [](std::uint8_t v) { return v == 77; }));
      break;
    // The second contrast click uses the stored minimum of 10 together with its own pick of 100.
    case Served::Maximum:
      EXPECT_EQ(doc.m_lastOp, OP_CONTRAST);
      EXPECT_EQ(view.m_pickedMin, 10);
      EXPECT_EQ(view.m_pickedMax, 100);
      for (std::size_t i = 0; i < kPlaneSamples; ++i) {
        const int v = band[i];
        // Integer division rounded up: adding 89, one less than the range of 90, lifts any
        // remainder to the next value. For v = 11 that is (255 + 89) / 90 = 3, where the exact
        // value is 2.83; v = 10 gives 89 / 90 = 0.
        const int expected = v >= 100 ? 255 : v < 10 ? 0 : ((v - 10) * 255 + 89) / 90;
        ASSERT_EQ(doc.m_result[i], expected) << "sample " << i;
      }
      break;
  }
}

// Where two flags are armed, the one not served keeps its value and waits for the next release.
// The rows with 2 and 255 show that such a value neither gets served, nor blocks a later flag, nor
// is reset.
INSTANTIATE_TEST_SUITE_P(
    States, ClickServiceTest,
    ::testing::Values(
        ServiceCase{"idle", {0, 0, 0}, Served::Nothing, {0, 0, 0}},
        ServiceCase{"radiometric", {1, 0, 0}, Served::Radiometric, {0, 0, 0}},
        ServiceCase{"minimum", {0, 1, 0}, Served::Minimum, {0, 0, 1}},
        ServiceCase{"maximum", {0, 0, 1}, Served::Maximum, {0, 0, 0}},
        ServiceCase{"radiometric_before_minimum", {1, 1, 0}, Served::Radiometric, {0, 1, 0}},
        ServiceCase{"radiometric_before_maximum", {1, 0, 1}, Served::Radiometric, {0, 0, 1}},
        // Only the value 1 arms a flag.
        ServiceCase{"radiometric_flag_2", {2, 0, 0}, Served::Nothing, {2, 0, 0}},
        ServiceCase{"minimum_after_radiometric_flag_255", {255, 1, 0}, Served::Minimum, {255, 0, 1}},
        ServiceCase{"maximum_after_minimum_flag_2", {0, 2, 1}, Served::Maximum, {0, 2, 0}},
        ServiceCase{"all_flags_2", {2, 2, 2}, Served::Nothing, {2, 2, 2}}),
    [](const ::testing::TestParamInfo<ServiceCase>& info) { return std::string(info.param.name); });

// With no plot width the mapping means nothing: the release is ignored, whatever is armed.
TEST(ClickService, NoPlotWidthIgnoresTheRelease) {
  // W - 40 is the divisor of the mapping: 0 at width 40 and negative below it. Width 41 is the
  // first one that can be divided by.
  for (int width : {1, 39, 40}) {
    for (const Flags armed : {Flags{1, 0, 0}, Flags{0, 1, 0}, Flags{0, 0, 1}, Flags{1, 0, 1}}) {
      const auto scene = MakeScene(width, 300);
      CZandrelDoc& doc = scene->document;
      // Random data in the selected band makes a wrongly served click visible, because it would
      // replace the 9s in the result.
      FillRandom(doc.m_band[1], 5);
      doc.m_selBand = 2;
      doc.m_lastOp = OP_MEAN;
      doc.m_result.fill(9);
      doc.m_waitRadMin = armed.radiometric;
      doc.m_waitMin = armed.minimum;
      doc.m_waitMax = armed.maximum;
      scene->view.m_pickedMin = 3;
      scene->view.m_pickedMax = 4;
      const std::vector<COLORREF> pictureBefore = scene->view.Picture().Pixels();

      // Four releases go to the same scene, so the armed flag must outlast repeated clicks,
      // including one at 500, far right of these narrow windows.
      for (int x : {0, 20, width - 1, 500}) scene->view.OnLButtonUp(0, CPoint{x, 150});

      EXPECT_EQ((Flags{doc.m_waitRadMin, doc.m_waitMin, doc.m_waitMax}), armed) << "W = " << width;
      EXPECT_EQ(doc.m_lastOp, OP_MEAN);
      EXPECT_EQ(scene->view.m_pickedMin, 3);
      EXPECT_EQ(scene->view.m_pickedMax, 4);
      EXPECT_TRUE(std::all_of(doc.m_result.begin(), doc.m_result.end(), [](std::uint8_t v) { return v == 9; }));
      EXPECT_TRUE(scene->view.Picture().Pixels() == pictureBefore) << "W = " << width;
    }
  }
}

// ---- Whole sessions ------------------------------------------------------------------------

using testing::RunSession;
using testing::SessionRun;
using testing::TempFolder;

// Seven different bands, each holding every grey value.
const std::vector<std::uint8_t>& SevenBands(int k) {
  static const std::vector<std::vector<std::uint8_t>> bands = [] {
    std::vector<std::vector<std::uint8_t>> made;
    for (int b = 1; b <= kBandCount; ++b) {
      std::vector<std::uint8_t> band(kPlaneSamples);
      std::mt19937 random(static_cast<unsigned>(100 + b));
      for (auto& sample : band) sample = static_cast<std::uint8_t>(random());
      made.push_back(std::move(band));
    }
    return made;
  }();
  return bands[static_cast<std::size_t>(k - 1)];
}

// The seven bands written into folder, and the script lines that load them through File Open.
std::string LoadSevenBands(const TempFolder& folder) {
  std::vector<std::string> files;
  for (int k = 1; k <= kBandCount; ++k) {
    files.push_back("band" + std::to_string(k) + ".raw");
    testing::WriteFile(folder / files.back(), SevenBands(k));
  }
  return testing::FileOpenScript(files);
}

// The state line; `loaded` for the seven bands of LoadSevenBands, else nothing loaded.
std::string State(int lastOp, int selBand, Flags flags, int pickedMin, int pickedMax, bool loaded = true) {
  return "state lastOp=" + std::to_string(lastOp) + " selBand=" + std::to_string(selBand) +
         " waitRadMin=" + std::to_string(flags.radiometric) + " waitMin=" + std::to_string(flags.minimum) +
         " waitMax=" + std::to_string(flags.maximum) + " pickedMin=" + std::to_string(pickedMin) +
         " pickedMax=" + std::to_string(pickedMax) +
         (loaded ? " loaded=1111111 allLoaded=1 fileName=band7.raw" : " loaded=0000000 allLoaded=0 fileName=\"\"");
}

// What a result dumped by a session holds, sample by sample, from its band.
struct ResultRule {
  enum Kind { Corrected, Stretched, Black } kind;
  int low = 0;   // the picked minimum
  int high = 0;  // the picked maximum of a stretch

  int operator()(int v) const {
    switch (kind) {
      case Corrected: return std::clamp(v - low, 0, 255);
      case Stretched: return v >= high ? 255 : v < low ? 0 : ((v - low) * 255 + (high - low) - 1) / (high - low);
      case Black: return 0;
    }
    return -1;
  }
};

ResultRule CorrectedBy(int g) { return {ResultRule::Corrected, g}; }
ResultRule StretchedBetween(int min, int max) { return {ResultRule::Stretched, min, max}; }

struct DumpedResult {
  const char* file;  // written by the script's `dump result FILE`
  int band;          // the band it comes from (0 for none)
  ResultRule rule;
};

struct PickingCase {
  const char* name;
  bool bandsLoaded;  // the seven bands of LoadSevenBands, through File Open, first
  const char* script;
  std::vector<std::string> lines;  // what the session prints
  std::vector<DumpedResult> results;
};

void PrintTo(const PickingCase& c, std::ostream* out) { *out << c.name; }

const char kNoBand[] = "message \"No band was chosen, so nothing was changed.\" caption=\"Zandrel\" icon=warning";

// Where the client area is 296 wide, a click at x picks x - 20.
const PickingCase kPickingCases[] = {
    {"BothPicksArmedAreServedRadiometricFirst", true,
     "size 296 300\n"
     "band 2\ncommand 32822\n"
     "band 2\ncommand 32808\nstate\n"
     "click 60 100\nstate\n"
     "click 50 100\nstate\n"
     "click 220 100\nstate\n"
     "dump result result.raw\n",
     {State(0, 2, {1, 1, 0}, 0, 0), State(OP_RADIOMETRIC, 2, {0, 1, 0}, 0, 0),
      State(OP_RADIOMETRIC, 2, {0, 0, 1}, 30, 0), State(OP_CONTRAST, 2, {0, 0, 0}, 30, 200)},
     {{"result.raw", 2, StretchedBetween(30, 200)}}},
    // Radiometric correction armed while contrast waits for its maximum, on another band: the
    // next release corrects that band, the one after stretches it with the minimum picked before.
    {"RadiometricArmedWhileMaximumAwaitedComesFirst", true,
     "size 296 300\n"
     "band 3\ncommand 32822\n"
     "click 70 100\n"
     "band 6\ncommand 32808\nstate\n"
     "click 45 100\nstate\n"
     "dump result corrected.raw\n"
     "click 200 100\nstate\n"
     "dump result result.raw\n",
     {State(0, 6, {1, 0, 1}, 50, 0), State(OP_RADIOMETRIC, 6, {0, 0, 1}, 50, 0),
      State(OP_CONTRAST, 6, {0, 0, 0}, 50, 180)},
     {{"corrected.raw", 6, CorrectedBy(25)}, {"result.raw", 6, StretchedBetween(50, 180)}}},
    // Re-arming while the maximum is awaited goes back to the minimum; the old minimum stays
    // until the next first click replaces it.
    {"RearmingWhileMaximumAwaitedWaitsForANewMinimum", true,
     "size 296 300\n"
     "band 3\ncommand 32822\n"
     "click 70 100\nstate\n"
     "band 3\ncommand 32822\nstate\n"
     "click 90 100\nstate\n"
     "click 170 100\nstate\n"
     "dump result result.raw\n",
     {State(0, 3, {0, 0, 1}, 50, 0), State(0, 3, {0, 1, 0}, 50, 0), State(0, 3, {0, 0, 1}, 70, 0),
      State(OP_CONTRAST, 3, {0, 0, 0}, 70, 150)},
     {{"result.raw", 3, StretchedBetween(70, 150)}}},
    // Another operation's band dialog between arming and the click: the click reads m_selBand then.
    {"ClickWorksOnTheBandChosenLast", true,
     "size 296 300\n"
     "band 2\ncommand 32808\n"
     "band 5\ncommand 32822\nstate\n"
     "click 60 100\nstate\n"
     "dump result result.raw\n",
     {State(0, 5, {1, 1, 0}, 0, 0), State(OP_RADIOMETRIC, 5, {0, 1, 0}, 0, 0)},
     {{"result.raw", 5, CorrectedBy(40)}}},
    // The pick takes the width at the click: 80 on a 296-wide area, where the plot drawn 800
    // wide would have put 26 under the same position. A re-arm of the armed correction changes
    // nothing.
    {"ResizingBetweenPlotAndClickUsesTheNewWidth", true,
     "size 800 600\n"
     "band 1\ncommand 32808\nband 1\ncommand 32808\nstate\n"
     "size 296 300\n"
     "click 100 100\nstate\n"
     "dump result result.raw\n",
     {State(0, 1, {1, 0, 0}, 0, 0), State(OP_RADIOMETRIC, 1, {0, 0, 0}, 0, 0)},
     {{"result.raw", 1, CorrectedBy(80)}}},
    // OK with no band selected, when none was ever chosen: the prompt arms, and the completing
    // click tells the user, clears its flag like any served click and changes nothing else.
    // Clearing it spares a message on every later release; choosing a band and arming again is
    // the way on.
    {"CompletingClickWithNoBandEverChosenOnlyTellsTheUser", false,
     "size 296 300\n"
     "band none\ncommand 32808\nstate\n"
     "click 60 100\nstate\n"
     "band none\ncommand 32822\n"
     "click 50 100\nstate\n"
     "click 220 100\nstate\n"
     "click 220 100\nstate\n"
     "dump result result.raw\n",
     {State(0, 0, {1, 0, 0}, 0, 0, false), kNoBand, State(0, 0, {0, 0, 0}, 0, 0, false),
      State(0, 0, {0, 0, 1}, 30, 0, false), kNoBand, State(0, 0, {0, 0, 0}, 30, 0, false),
      State(0, 0, {0, 0, 0}, 30, 0, false)},
     {{"result.raw", 0, {ResultRule::Black}}}},
};

class PickingSession : public ::testing::TestWithParam<PickingCase> {};

TEST_P(PickingSession, ServesTheClicksInTurn) {
  const PickingCase& c = GetParam();
  TempFolder folder;
  const SessionRun run = RunSession(folder, (c.bandsLoaded ? LoadSevenBands(folder) : std::string()) + c.script);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), c.lines);
  for (const DumpedResult& dumped : c.results) {
    SCOPED_TRACE(dumped.file);
    const std::vector<std::uint8_t> result = testing::ReadFile(folder / dumped.file);
    ASSERT_EQ(result.size(), kPlaneSamples);
    for (std::size_t i = 0; i < kPlaneSamples; ++i) {
      const int v = dumped.band == 0 ? 0 : SevenBands(dumped.band)[i];
      ASSERT_EQ(result[i], dumped.rule(v)) << "sample " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, PickingSession, ::testing::ValuesIn(kPickingCases),
                         [](const ::testing::TestParamInfo<PickingCase>& info) { return std::string(info.param.name); });

struct ArmingCase {
  const char* name;
  // Written into the session script as a decimal number, the form in which the "command" line
  // takes it.
  unsigned command;
  // Drawn again by ArmedPicture and compared pixel by pixel, so it must match the program's text
  // exactly.
  const char* prompt;
  Flags armed;
};

void PrintTo(const ArmingCase& c, std::ostream* out) { *out << c.name; }

class ArmingSessionTest : public ::testing::TestWithParam<ArmingCase> {};

// The picture a session should show: a fresh client area, band k's histogram when k is 1..7,
// then the prompt at (W - 240, 20).
std::vector<COLORREF> ArmedPicture(const std::vector<std::uint8_t>& band, int k, const char* prompt) {
  // The size must equal the "size 600 400" of the session script, otherwise the pixel vectors
  // cannot be equal.
  const auto scene = MakeScene(600, 400);
  if (k != 0) {
    // k counts from 1 while the planes count from 0. With k = 0 the band argument is not used.
    std::copy(band.begin(), band.end(), scene->document.m_band[k - 1].begin());
    scene->document.BandsChanged();
    ShowBandHistogram(scene->view, scene->document, k);
  }
  CClientDC dc(&scene->view);
  // Drawn after the histogram, so that where the two overlap the prompt lies on top, here from x =
  // 360.
  dc.TextOut(600 - 240, 20, prompt);
  return scene->view.Picture().Pixels();
}

// Band 4 chosen: its histogram and the prompt, armed. Cancelled: nothing changes. OK with no
// band: only the prompt, armed, m_selBand kept.
TEST_P(ArmingSessionTest, PlotsThePromptsAndArms) {
  const ArmingCase c = GetParam();
  TempFolder folder;
  const std::string command = "command " + std::to_string(c.command) + "\n";
  // The three parts share one session, so each starts from what the last one left. The second
  // "size 600 400" clears the histogram of band 4 from the client area; without it none.ppm would
  // still show that plot under the prompt.
  const SessionRun run = RunSession(folder, LoadSevenBands(folder) + "size 600 400\n" +
                                                "band 4\n" + command + "state\nscreenshot chosen.ppm\n" +
                                                "band cancel\n" + command + "state\nscreenshot cancelled.ppm\n" +
                                                "size 600 400\nband none\n" + command +
                                                "state\nscreenshot none.ppm\ndump band 4 band4.raw\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // Three equal lines for different reasons: the first comes from arming with band 4, the second
  // shows that cancelling keeps the flag and the band, and the third that OK without a band keeps
  // band 4 selected.
  const std::vector<std::string> expected = {State(0, 4, c.armed, 0, 0), State(0, 4, c.armed, 0, 0),
                                             State(0, 4, c.armed, 0, 0)};
  EXPECT_EQ(run.OutLines(), expected);
  const std::vector<std::uint8_t> band = testing::ReadFile(folder / "band4.raw");
  ASSERT_EQ(band.size(), kPlaneSamples);
  const std::vector<COLORREF> chosen = ArmedPicture(band, 4, c.prompt);
  EXPECT_TRUE(testing::ReadPpm(folder / "chosen.ppm").pixels == chosen);
  // Cancelling must not draw either, so the second screenshot is compared with the same picture as
  // the first.
  EXPECT_TRUE(testing::ReadPpm(folder / "cancelled.ppm").pixels == chosen);
  EXPECT_TRUE(testing::ReadPpm(folder / "none.ppm").pixels == ArmedPicture(band, 0, c.prompt));
}

// The commands are given by their resource names here, while the sessions above write the numbers
// into the script text.
INSTANTIATE_TEST_SUITE_P(
    Commands, ArmingSessionTest,
    ::testing::Values(ArmingCase{"radiometric", ID_RADIOMETRIC_HISTOGRAM, "Click the first minimum point", {1, 0, 0}},
                      ArmingCase{"contrast", ID_CONTRAST_HISTOGRAM, "Click minimum point", {0, 1, 0}}),
    [](const ::testing::TestParamInfo<ArmingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandrel

// The histogram of a table-mapped plane derived from the plane's counts, against counting the
// mapped plane, for the tables of every table-driven operation over the demo scene's bands and
// planes of awkward shapes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernels/contrast_enhancement.h"
#include "kernels/density_slice.h"
#include "kernels/histogram_equalization.h"
#include "kernels/invert.h"
#include "kernels/mapped_histogram.h"
#include "kernels/plane_lookup.h"
#include "kernels/radiometric_correction.h"
#include "kernels/transfer_functions.h"
#include "tests/support/demo_bands.h"
#include "tests/support/plain_count.h"

namespace zandrel {
namespace {

using testing::PlainCount;

// One row of the test's table axis. The name goes into the failure trace next to the plane's, so
// it must tell the rows apart.
struct TableCase {
  const char* name;
  // The table may depend on the counts of the plane it maps, as equalization's does.
  std::function<LookupTable(const Histogram256& counts)> table;
};

// The vector parameter lets the rows below pass plain braced lists.
LookupTable Slices(std::vector<Slice> slices) { return BuildSliceTable(slices); }

// Only the equalization row reads its counts; the others ignore the argument. In the slice rows
// the first numbers are lengths: 40 + 60 + 100 + 56 = 256 covers every grey value, while 10 + 20 =
// 30 leaves 226 entries unassigned.
const TableCase kTables[] = {
    {"invert", [](const Histogram256&) { return InvertTable(); }},
    {"four slices", [](const Histogram256&) { return Slices({{40, 0}, {60, 90}, {100, 170}, {56, 255}}); }},
    {"slices short of 256 leave zeros", [](const Histogram256&) { return Slices({{10, 200}, {20, 256}}); }},
    {"one slice of everything", [](const Histogram256&) { return Slices({{256, 7}}); }},
    {"stretch 50..150", [](const Histogram256&) { return StretchTable(50, 150); }},
    {"stretch with max left of min", [](const Histogram256&) { return StretchTable(200, 100); }},
    {"stretch beyond the grey range", [](const Histogram256&) { return StretchTable(-6, 262); }},
    {"y=(x)/n, n = 1.1", [](const Histogram256&) { return DivNTable(1.1); }},
    {"y=(x)/n, n = -0.5", [](const Histogram256&) { return DivNTable(-0.5); }},
    {"y=(x)^n, n = 0.5", [](const Histogram256&) { return PowNTable(0.5); }},
    {"y=log(x)", [](const Histogram256&) { return LogTable(); }},
    {"y=exp(nx), n = 0.01", [](const Histogram256&) { return ExpNTable(0.01); }},
    {"equalization", [](const Histogram256& counts) { return EqualizationTable(counts); }},
    {"radiometric g = -6", [](const Histogram256&) { return RadiometricTable(-6); }},
    {"radiometric g = 40", [](const Histogram256&) { return RadiometricTable(40); }},
    {"radiometric g = 300", [](const Histogram256&) { return RadiometricTable(300); }},
};

// One plane shape. The test hands the same plane to each fill in turn, so a fill must overwrite
// every sample or values of the previous case remain.
struct PlaneCase {
  std::string name;
  std::function<void(BandPlane&)> fill;
};

std::vector<PlaneCase> Planes() {
  std::vector<PlaneCase> planes;
  // k is captured by value because the lambda runs after this loop has ended. Names count bands
  // from 1, the array from 0.
  for (int k = 1; k <= kBandCount; ++k)
    planes.push_back({"demo band " + std::to_string(k), [k](BandPlane& p) { p = testing::DemoBands()[k - 1]; }});
  planes.push_back({"random", [](BandPlane& p) {
                      // The fixed seed gives the same plane on every run; the cast keeps the low 8
                      // bits of each draw.
                      std::mt19937 random(3);
                      for (auto& sample : p) sample = static_cast<std::uint8_t>(random());
                    }});
  // All samples land in bin 0, so one count equals the plane's size and the other 255 are zero.
  planes.push_back({"black", [](BandPlane& p) { p.fill(0); }});
  planes.push_back({"all grey values in turn", [](BandPlane& p) {
                      // The cast wraps at 256: sample 255 is 255 and sample 256 is 0 again.
                      for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(i);
                    }});
  planes.push_back({"a lone bright sample", [](BandPlane& p) {
                      p.fill(40);
                      // Bin 255 holds a single sample against size - 1 in bin 40, so losing even
                      // one count shows.
                      p[12345] = 255;
                    }});
  return planes;
}

TEST(MapHistogram, GivesWhatCountingTheMappedPlaneGives) {
  auto plane = std::make_unique<BandPlane>();
  auto mapped = std::make_unique<BandPlane>();
  for (const PlaneCase& p : Planes()) {
    p.fill(*plane);
    // Counted once per plane: mapping writes to the other buffer, so these counts stay valid for
    // every table.
    Histogram256 counts;
    CountPlane(plane->data(), counts);
    for (const TableCase& t : kTables) {
      SCOPED_TRACE(p.name + ", " + t.name);
      const LookupTable table = t.table(counts);
      MapThroughTable(plane->data(), mapped->data(), table);
      const Histogram256 expected = PlainCount(mapped->data());
      // Sees only the counts and the table, never the samples. Bins sent to one grey value must
      // add up: the single slice puts the whole plane in bin 7.
      const Histogram256 derived = MapHistogram(counts, table);
      EXPECT_EQ(derived.counts, expected.counts);
      EXPECT_EQ(derived.maxCount, expected.maxCount);
      // Compared with a literal 0, not with the plain count's minimum, so 0 is required even when
      // the mapped samples fill every bin.
      EXPECT_EQ(derived.minCount, 0);
    }
  }
}

}  // namespace
}  // namespace zandrel

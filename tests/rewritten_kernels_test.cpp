// The fast kernels against their definitions written plainly, one sample at a time (tests/support/
// plain_kernels.h), byte for byte and bit for bit, over the demo scene and random planes: the
// pictures in every instruction set, at awkward client sizes and wherever their rows start,
// against every sample painted in storage order; the OIF sums against the two passes; and the
// table map against a plain loop, out of place and in place.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "hwy/targets.h"
#include "kernels/contrast_enhancement.h"
#include "kernels/density_slice.h"
#include "kernels/invert.h"
#include "kernels/oif.h"
#include "kernels/plane_lookup.h"
#include "kernels/plane_picture.h"
#include "tests/support/demo_bands.h"
#include "tests/support/plain_kernels.h"

namespace zandrel {
namespace {

std::unique_ptr<BandPlane> RandomPlane(unsigned seed) {
  auto plane = std::make_unique<BandPlane>();
  std::mt19937 random(seed);
  for (auto& sample : *plane) sample = static_cast<std::uint8_t>(random());
  return plane;
}

const BandPlane& Random(int which) {
  static const std::unique_ptr<BandPlane> planes[] = {RandomPlane(21), RandomPlane(22), RandomPlane(23)};
  return *planes[which];
}

const BandPlane& Demo(int k) { return testing::DemoBands()[k - 1]; }

// ---- Pictures --------------------------------------------------------------------------------

// Planes by number: 1..7 the demo scene's bands, 10..12 random planes.
const BandPlane& PlaneNumber(int number) { return number < 10 ? Demo(number) : Random(number - 10); }

struct PlanesCase {
  const char* name;
  int red, green, blue;
};

const PlanesCase kPicturePlanes[] = {
    {"demo band 4 in grey", 4, 4, 4},
    {"demo bands 4, 3, 2 in colour", 4, 3, 2},
    {"random grey", 10, 10, 10},
    {"random colour", 10, 11, 12},
    {"two planes the same", 11, 11, 12},
};

// Small sides gather pixel by pixel, sides from about 414 on in chunks, sides above 2052 leave
// gaps between the pixels that samples reach, and 8192 is the largest side drawn.
const std::pair<int, int> kPictureSizes[] = {
    {1, 1},      {2, 3},     {4, 4},      {5, 7},      {40, 40},    {163, 117},   {300, 200},
    {413, 413},  {414, 415}, {418, 300},  {600, 400},  {1004, 804}, {1025, 1023}, {2051, 2050},
    {2052, 2052}, {2053, 60}, {3000, 200}, {4100, 50}, {5000, 3},   {3, 5000},    {8192, 2}, {8193, 8}};

// The picture starts `shift` pixels past the start of its buffer, so that its rows start at
// every place from a 16-byte boundary.
std::vector<std::uint32_t> Picture(int width, int height, const PlanesCase& planes, bool plainly, int shift = 0) {
  // Pixels that no sample reaches keep this pattern, so a pixel written wrongly shows.
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height + static_cast<std::size_t>(shift));
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) | 0xFF000000u;
  const PicturePixels picture{pixels.data() + shift, width, height};
  const std::uint8_t* red = PlaneNumber(planes.red).data();
  const std::uint8_t* green = PlaneNumber(planes.green).data();
  const std::uint8_t* blue = PlaneNumber(planes.blue).data();
  if (plainly)
    plain::PaintPlanePicture(picture, red, green, blue);
  else
    DrawPlanePicture(picture, red, green, blue);
  return pixels;
}

TEST(RewrittenKernels, PicturesAreEverySamplePaintedInEveryInstructionSet) {
  for (const PlanesCase& planes : kPicturePlanes) {
    for (const auto& [width, height] : kPictureSizes) {
      SCOPED_TRACE(std::string(planes.name) + ", " + std::to_string(width) + " x " + std::to_string(height));
      const std::vector<std::uint32_t> expected = Picture(width, height, planes, true);
      for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        ASSERT_TRUE(Picture(width, height, planes, false) == expected) << hwy::TargetName(target);
      }
      hwy::SetSupportedTargetsForTest(0);
    }
  }
}

TEST(RewrittenKernels, PicturesAreEverySamplePaintedWhereverTheirRowsStart) {
  const std::pair<int, int> sizes[] = {{1004, 804}, {414, 415}, {2052, 9}, {3000, 200}, {7, 7}};
  for (const PlanesCase& planes : {kPicturePlanes[0], kPicturePlanes[3]}) {
    for (const auto& [width, height] : sizes) {
      for (int shift = 1; shift < 4; ++shift) {
        SCOPED_TRACE(std::string(planes.name) + ", " + std::to_string(width) + " x " + std::to_string(height) +
                     ", shifted by " + std::to_string(shift));
        ASSERT_TRUE(Picture(width, height, planes, false, shift) == Picture(width, height, planes, true, shift));
      }
    }
  }
}

// ---- Table map -------------------------------------------------------------------------------

LookupTable RandomTable() {
  LookupTable table;
  std::mt19937 random(5);
  for (auto& entry : table) entry = static_cast<std::uint8_t>(random());
  return table;
}

LookupTable Identity() {
  LookupTable table;
  for (int v = 0; v < 256; ++v) table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(v);
  return table;
}

// The pair-table map against a plain byte loop: the table-driven operations now read their
// result histograms through the same tables, so the map must be exact on every plane.
TEST(TableMap, GivesThePlainLoopsBytesOutOfPlaceAndInPlace) {
  const Slice slices[] = {{40, 0}, {60, 90}, {100, 170}, {56, 255}};
  const struct {
    const char* name;
    LookupTable table;
  } tables[] = {{"identity", Identity()},
                {"invert", InvertTable()},
                {"four slices", BuildSliceTable(slices)},
                {"stretch 50..150", StretchTable(50, 150)},
                {"random entries", RandomTable()}};
  std::vector<std::pair<std::string, const BandPlane*>> planes;
  for (int k = 1; k <= kBandCount; ++k) planes.push_back({"demo band " + std::to_string(k), &Demo(k)});
  planes.push_back({"random", &Random(0)});
  auto expected = std::make_unique<BandPlane>();
  auto mapped = std::make_unique<BandPlane>();
  for (const auto& [planeName, plane] : planes) {
    for (const auto& t : tables) {
      SCOPED_TRACE(planeName + ", " + t.name);
      for (std::size_t i = 0; i < kPlaneSamples; ++i) (*expected)[i] = t.table[(*plane)[i]];
      mapped->fill(0x5A);
      MapThroughTable(plane->data(), mapped->data(), t.table);
      EXPECT_TRUE(*mapped == *expected) << "out of place";
      *mapped = *plane;
      MapThroughTable(mapped->data(), mapped->data(), t.table);
      EXPECT_TRUE(*mapped == *expected) << "in place";
    }
  }
}

// ---- OIF sums --------------------------------------------------------------------------------

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

TEST(RewrittenKernels, OifSumsAreTheBitsOfThePlainPasses) {
  std::vector<const std::uint8_t*> demo, random;
  for (int k = 1; k <= kBandCount; ++k) demo.push_back(Demo(k).data());
  for (int k = 0; k < kBandCount; ++k) random.push_back(Random(k % 3).data() + 0);
  random[3] = Demo(1).data();
  random[5] = Demo(6).data();
  const struct {
    const char* name;
    std::vector<const std::uint8_t*> bands;
  } cases[] = {{"demo scene, seven bands", demo},
               {"demo scene without band 6", {demo[0], demo[1], demo[2], demo[3], demo[4], demo[6]}},
               {"random and demo planes mixed", random},
               {"three bands", {demo[6], random[0], demo[2]}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OifSums expected, sums;
    plain::AccumulateOifSums(c.bands, expected);
    AccumulateOifSums(c.bands, sums);
    ASSERT_EQ(sums.bandCount, expected.bandCount);
    for (int a = 0; a < sums.bandCount; ++a) {
      EXPECT_EQ(Bits(sums.sum[a]), Bits(expected.sum[a])) << "sum " << a;
      EXPECT_EQ(Bits(sums.sq[a]), Bits(expected.sq[a])) << "sq " << a;
      for (int b = a + 1; b < sums.bandCount; ++b)
        EXPECT_EQ(Bits(sums.prod[a][b]), Bits(expected.prod[a][b])) << "prod " << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace zandrel

// The spectral profile's layout: the bands in wavelength order whatever planes hold them (plane
// order where the sensor table gives none), the thermal bands in a part of their own with their own
// unit and range, and round ticks written plainly; the picture grows with the text scale.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "inspect/profile_plot.h"
#include "platform/raster.h"

namespace zandrel {
namespace {

ProbedValue Value(int plane, const std::string& name, double centre, double value, const std::string& unit) {
  ProbedValue probed;
  probed.plane = plane, probed.name = name, probed.centreMicrometres = centre;
  probed.value = value, probed.valid = true, probed.unit = unit;
  return probed;
}

// Landsat 8's default planes: B2, B3, B4, B5, B6, B10, B7 (the thermal band in plane 6).
ProbedPlace Landsat8(double offset) {
  ProbedPlace place;
  place.values = {Value(1, "B2", 0.4825, 0.05 + offset, "reflectance"), Value(2, "B3", 0.5625, 0.07 + offset, "reflectance"),
                  Value(3, "B4", 0.655, 0.06 + offset, "reflectance"),  Value(4, "B5", 0.865, 0.31 + offset, "reflectance"),
                  Value(5, "B6", 1.61, 0.2 + offset, "reflectance"),    Value(6, "B10", 10.895, 301.5 + offset, "K"),
                  Value(7, "B7", 2.2, 0.12 + offset, "reflectance")};
  return place;
}

std::vector<std::string> Names(const ProfilePart& part) {
  std::vector<std::string> names;
  for (const ProfileBand& band : part.bands) names.push_back(band.name);
  return names;
}

TEST(ProfileParts, TheThermalBandApartInItsOwnUnitAndRange) {
  const std::vector<ProfilePart> parts = ProfileParts({{"pointer", Landsat8(0), 0}, {"1: 1, 2", Landsat8(0.01), 1}});
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].unit, "reflectance");
  EXPECT_LE(parts[0].low, 0.05);
  EXPECT_GE(parts[0].high, 0.32);
  EXPECT_EQ(parts[1].unit, "K");
  EXPECT_LT(parts[1].low, 301.5);
  EXPECT_GT(parts[1].high, 301.51);
}

// The order of the bands along the axis, whatever planes hold them: by centre wavelength, those
// of equal centres in plane order, those without one after them in plane order; the thermal bands
// (past 3 µm) in a part of their own, in the same order.
struct OrderCase {
  const char* name;
  std::vector<ProbedValue> values;  // as the place gives them, in plane order
  std::vector<std::string> reflective, thermal;  // the names along each part; no thermal part when empty
};

void PrintTo(const OrderCase& test, std::ostream* out) { *out << test.name; }

ProbedValue Band(int plane, const std::string& name, double centre) {
  return Value(plane, name, centre, 100.0 * plane, centre > 3 ? "K" : "reflectance");
}

const OrderCase kOrderCases[] = {
    {"Landsat8DefaultPlanes", Landsat8(0).values, {"B2", "B3", "B4", "B5", "B6", "B7"}, {"B10"}},
    {"BandsChosenOutOfOrder",
     {Band(1, "B7", 2.2), Band(2, "B11", 12.005), Band(3, "B5", 0.865), Band(4, "B4", 0.655), Band(5, "B3", 0.5625),
      Band(6, "B2", 0.4825), Band(7, "B10", 10.895)},
     {"B2", "B3", "B4", "B5", "B7"},
     {"B10", "B11"}},
    {"WithoutWavelengthsInPlaneOrder",
     {Band(1, "band 1", 0), Band(2, "band 2", 0), Band(3, "band 3", 0)},
     {"band 1", "band 2", "band 3"},
     {}},
    {"WavelengthsFirstThenTheOthersInPlaneOrder",
     {Band(1, "band 1", 0), Band(2, "B4", 0.655), Band(3, "band 3", 0), Band(4, "B3", 0.5625)},
     {"B3", "B4", "band 1", "band 3"},
     {}},
    {"EqualCentresInPlaneOrder",
     {Band(1, "B8A", 0.865), Band(2, "B8", 0.865), Band(3, "B4", 0.665)},
     {"B4", "B8A", "B8"},
     {}},
};

class ProfileBandOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ProfileBandOrder, IsByWavelengthWhateverThePlanes) {
  const OrderCase& test = GetParam();
  ProbedPlace place;
  place.values = test.values;
  const std::vector<ProfilePart> parts = ProfileParts({{"pointer", place, 0}});
  ASSERT_EQ(parts.size(), test.thermal.empty() ? 1u : 2u);
  EXPECT_EQ(Names(parts[0]), test.reflective);
  if (!test.thermal.empty()) {
    EXPECT_EQ(Names(parts[1]), test.thermal);
  }
}

INSTANTIATE_TEST_SUITE_P(ProfileParts, ProfileBandOrder, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TickCase {
  double low, high;
  std::vector<double> ticks;
  int decimals;
};

TEST(ProfileTicks, RoundNumbersWrittenPlainly) {
  const TickCase cases[] = {
      {0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1.0}, 1},
      {7013, 24210, {10000, 15000, 20000}, 0},
      {0.031, 0.318, {0.1, 0.2, 0.3}, 1},
      {299.9, 303.2, {300, 301, 302, 303}, 0},
      {-0.02, 0.013, {-0.02, -0.01, 0, 0.01}, 2},
  };
  for (const TickCase& test : cases) {
    int decimals = -1;
    const std::vector<double> ticks = ProfileTicks(test.low, test.high, decimals);
    ASSERT_EQ(ticks.size(), test.ticks.size()) << test.low << ".." << test.high;
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], test.ticks[i], 1e-9) << test.low;
    EXPECT_EQ(decimals, test.decimals) << test.low << ".." << test.high;
  }
  int decimals = 0;
  EXPECT_TRUE(ProfileTicks(1, 1, decimals).empty());
}

TEST(ProfilePlot, GrowsWithTheTextScale) {
  const std::vector<ProfilePlace> places = {{"pointer", Landsat8(0), 0}};
  const ClientPicture one = ProfilePlot(places);
  SetTextScale(2);
  const ClientPicture two = ProfilePlot(places);
  SetTextScale(1);
  EXPECT_EQ(one.Width(), kProfileWidth);
  EXPECT_EQ(two.Width(), 2 * kProfileWidth);
  EXPECT_GT(two.Height(), one.Height() * 3 / 2);
  // The pins' colours differ from one another and from the pointer's.
  for (int a = 0; a <= kMostPins; ++a)
    for (int b = a + 1; b <= kMostPins; ++b) EXPECT_NE(PinColour(a), PinColour(b));
}

}  // namespace
}  // namespace zandrel

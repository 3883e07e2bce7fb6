// The readout's one table of fields: the README's list names each of them; the dock, the panes and
// the copy come from it, a missing value reading "-" in all three.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "inspect/readout_fields.h"

namespace zandrel {
namespace {

std::string ReadMe() {
  std::ifstream in(std::string(ZANDREL_SOURCE_DIR) + "/README.md");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ReadoutFields, TheReadmeListsEachField) {
  const std::string readme = ReadMe();
  ASSERT_FALSE(readme.empty());
  for (const ReadoutField& field : ReadoutFields())
    EXPECT_NE(readme.find(std::string("\n| ") + field.label + " | "), std::string::npos) << field.label;
}

// A scene place with a band of no wavelength and no scale and a band with nodata there.
Readout SomePlace() {
  Readout readout;
  readout.sample = PlaneSample{812, 344};
  readout.values = {10, 20, 30, 40, 50, 60, 70};
  ProbedPlace place;
  place.sourcePixel = std::array<long long, 2>{3012, 1276};
  ProbedValue dn;
  dn.plane = 1, dn.name = "B2", dn.value = dn.sample = 8733, dn.valid = true, dn.integral = dn.wholeSamples = true;
  dn.unit = "DN", dn.centreMicrometres = 0.483;
  ProbedValue reflectance;
  reflectance.plane = 2, reflectance.name = "B3", reflectance.sample = 7000, reflectance.value = 0.0125;
  reflectance.valid = true, reflectance.wholeSamples = true, reflectance.unit = "reflectance";
  ProbedValue nodata;
  nodata.plane = 3, nodata.name = "B4", nodata.unit = "DN";
  place.values = {dn, reflectance, nodata};
  readout.place = place;
  return readout;
}

TEST(ReadoutFields, PanesDockAndCopyFromTheSameFields) {
  const Readout readout = SomePlace();
  InspectionReport report;
  FillReadoutPanes(readout, report);
  EXPECT_EQ(report.position, "plane 812,344 source 3012,1276");
  EXPECT_EQ(report.place, "") << "no longitude and latitude: none in the pane";
  EXPECT_EQ(report.values, "B2 8733 B3 7000 B4 -");
  const std::vector<InformationTable> tables = PixelInformation(&readout, nullptr, "");
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].heads, (std::vector<std::string>{"", "pointer"}));
  EXPECT_EQ(tables[0].rows[2], (std::vector<std::string>{"map place", "-"}));
  ASSERT_EQ(tables[1].rows.size(), 7u);
  EXPECT_EQ(tables[1].rows[0], (std::vector<std::string>{"1", "B2", "0.483", "8733", "-", "-", "10"}));
  EXPECT_EQ(tables[1].rows[1], (std::vector<std::string>{"2", "B3", "-", "7000", "0.0125 reflectance", "-", "20"}));
  EXPECT_EQ(tables[1].rows[2], (std::vector<std::string>{"3", "B4", "-", "-", "-", "-", "30"}));
  EXPECT_EQ(tables[1].rows[6], (std::vector<std::string>{"7", "-", "-", "-", "-", "-", "70"}));
  const std::string text = InformationText(tables);
  EXPECT_NE(text.find("\nmap place\t-\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n3\tB4\t-\t-\t-\t-\t30\n"), std::string::npos) << text;
  // The index and the quality flags are rows of the place only once the readout has them, "-"
  // where it has no value.
  EXPECT_EQ(text.find("\nindex\t"), std::string::npos) << text;
  Readout indexed = readout;
  indexed.indexed = true;
  indexed.masked = true;
  FillReadoutPanes(indexed, report);
  EXPECT_EQ(report.values, "B2 8733 B3 7000 B4 - index - mask -");
  indexed.index = 0.25;
  const std::string withIndex = InformationText(PixelInformation(&indexed, nullptr, ""));
  EXPECT_NE(withIndex.find("\nindex\t0.25\nmask flags\t-\n"), std::string::npos) << withIndex;
  // Off the planes: the panes clear; a pin off the planes shown has no grey.
  Readout off;
  FillReadoutPanes(off, report);
  EXPECT_EQ(report.position + report.place + report.values, "");
  Readout pin = SomePlace();
  pin.sample.reset();
  const std::vector<InformationTable> pinned = PixelInformation(nullptr, &pin, "pin 1: 1.0, 2.0");
  ASSERT_EQ(pinned.size(), 2u);
  EXPECT_EQ(pinned[1].title, "pin 1: 1.0, 2.0");
  EXPECT_EQ(pinned[1].rows[0].back(), "-");
}

}  // namespace
}  // namespace zandrel

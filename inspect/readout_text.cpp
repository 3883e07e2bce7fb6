/*
 * Builds the printed line by appending name=value fields in a fixed order, skipping those the
 * readout lacks. The number and flag writers it uses are also called by the dock and pane fields,
 * so a change to their format shows there too. Inside a list a value that is missing or unreadable
 * still takes its position, so that later entries don't shift.
 */
#include "inspect/readout_text.h"

#include <cstdio>
#include <vector>

#include "kernels/quality_flags.h"

namespace zandrel {
namespace {

std::string Format(const char* format, double a, double b) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// No space after the comma, since a space starts the next field of the line.
std::string Pair(long long a, long long b) { return std::to_string(a) + "," + std::to_string(b); }

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : separator) + parts[i];
  return text;
}

}  // namespace

// 0.123456789 gives 0.123457, and 1234567 gives 1.23457e+06.
std::string ReadoutNumber(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// A physical value counts only while the sample is valid, even if one is set.
std::string PhysicalValueText(const ProbedValue& value) {
  return value.valid && value.physical ? ReadoutNumber(*value.physical) : "-";
}

std::string IndexValueText(const Readout& readout) { return readout.index ? ReadoutNumber(*readout.index) : "-"; }

std::string MaskFlagsText(const Readout& readout) {
  return readout.place && readout.place->quality ? QualityFlagList(*readout.place->quality) : "-";
}

// Unreadable is tested before valid, so a lost sample reads as an error and not as a dash.
// Integral values avoid %g, which would write 1234567 with an exponent.
std::string SourceValueText(const ProbedValue& value) {
  if (value.unreadable) return kUnreadableValue;
  if (!value.valid) return "-";
  char text[48];
  std::snprintf(text, sizeof text, value.integral ? "%.0f" : "%.6g", value.value);
  return text;
}

InspectionReport ReadoutReport(const Readout& readout) {
  InspectionReport report;
  report.line = "pixel";
  if (!readout.sample) return report;
  const PlaneSample& sample = *readout.sample;
  report.line += " plane=" + Pair(sample.column, sample.row);
  // One pointer, null without a place, serves the tests below.
  const ProbedPlace* place = readout.place ? &*readout.place : nullptr;
  if (place != nullptr && place->sourcePixel) report.line += " source=" + Pair((*place->sourcePixel)[0], (*place->sourcePixel)[1]);
  if (place != nullptr && place->map) report.line += " map=" + Format("%.3f,%.3f", (*place->map)[0], (*place->map)[1]);
  if (place != nullptr && place->lonLat)
    report.line += " lonlat=" + Format("%.7f,%.7f", (*place->lonLat)[0], (*place->lonLat)[1]);
  std::vector<std::string> greys;
  for (std::uint8_t value : readout.values) greys.push_back(std::to_string(value));
  report.line += " values=" + Joined(greys, ",");
  if (place != nullptr && !place->values.empty()) {
    // Both lists grow in the same loop, so entry n of each belongs to the same probed value.
    std::vector<std::string> values, physical;
    for (const ProbedValue& value : place->values) {
      values.push_back(SourceValueText(value));
      physical.push_back(PhysicalValueText(value));
    }
    report.line += " source_values=" + Joined(values, ",");
    // View > Physical Values: the bands' physical values too (a session without it prints what
    // it always did).
    if (readout.physical) report.line += " physical_values=" + Joined(physical, ",");
  }
  // The flag decides whether the field is printed and the optional decides its value, so a place
  // without an index gives "index=-".
  if (readout.indexed) report.line += " index=" + IndexValueText(readout);
  if (readout.masked) report.line += " mask=" + MaskFlagsText(readout);
  return report;
}

}  // namespace zandrel

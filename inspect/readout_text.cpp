#include "inspect/readout_text.h"

#include <cstdio>
#include <vector>

namespace zandrel {
namespace {

std::string Format(const char* format, double a, double b) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

std::string Pair(long long a, long long b) { return std::to_string(a) + "," + std::to_string(b); }

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : separator) + parts[i];
  return text;
}

}  // namespace

std::string SourceValueText(const ProbedValue& value) {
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
  const ProbedPlace* place = readout.place ? &*readout.place : nullptr;
  if (place != nullptr && place->sourcePixel) report.line += " source=" + Pair((*place->sourcePixel)[0], (*place->sourcePixel)[1]);
  if (place != nullptr && place->map) report.line += " map=" + Format("%.3f,%.3f", (*place->map)[0], (*place->map)[1]);
  if (place != nullptr && place->lonLat)
    report.line += " lonlat=" + Format("%.7f,%.7f", (*place->lonLat)[0], (*place->lonLat)[1]);
  std::vector<std::string> greys;
  for (std::uint8_t value : readout.values) greys.push_back(std::to_string(value));
  report.line += " values=" + Joined(greys, ",");
  if (place != nullptr && !place->values.empty()) {
    std::vector<std::string> values;
    for (const ProbedValue& value : place->values) values.push_back(SourceValueText(value));
    report.line += " source_values=" + Joined(values, ",");
  }
  return report;
}

}  // namespace zandrel

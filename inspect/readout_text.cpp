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

std::vector<std::string> PlaneValues(const Readout& readout) {
  std::vector<std::string> values;
  for (std::uint8_t value : readout.values) values.push_back(std::to_string(value));
  return values;
}

std::vector<std::string> SourceValues(const Readout& readout) {
  std::vector<std::string> values;
  if (readout.place)
    for (const ProbedValue& value : readout.place->values) values.push_back(SourceValueText(value));
  return values;
}

}  // namespace

std::string SourceValueText(const ProbedValue& value) {
  if (value.unreadable) return "error";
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
  const std::string plane = Pair(sample.column, sample.row);
  report.line += " plane=" + plane;
  report.position = "plane " + plane;
  const ProbedPlace* place = readout.place ? &*readout.place : nullptr;
  if (place != nullptr && place->sourcePixel) {
    const std::string source = Pair((*place->sourcePixel)[0], (*place->sourcePixel)[1]);
    report.line += " source=" + source;
    report.position += "  source " + source;
  }
  if (place != nullptr && place->map) {
    report.line += " map=" + Format("%.3f,%.3f", (*place->map)[0], (*place->map)[1]);
    report.place = "map " + Format("%.3f, %.3f", (*place->map)[0], (*place->map)[1]);
  }
  if (place != nullptr && place->lonLat) {
    report.line += " lonlat=" + Format("%.7f,%.7f", (*place->lonLat)[0], (*place->lonLat)[1]);
    report.place += (report.place.empty() ? "" : "  ") + Format("lon/lat %.7f, %.7f", (*place->lonLat)[0], (*place->lonLat)[1]);
  }
  report.line += " values=" + Joined(PlaneValues(readout), ",");
  report.values = "grey " + Joined(PlaneValues(readout), " ");
  if (place != nullptr && !place->values.empty()) {
    report.line += " source_values=" + Joined(SourceValues(readout), ",");
    std::vector<std::string> named;
    for (const ProbedValue& value : place->values)
      named.push_back(value.name + " " + SourceValueText(value) + (value.valid && value.unit != "DN" ? " " + value.unit : ""));
    report.values += "  " + Joined(named, ", ");
  }
  return report;
}

std::string ReadoutHeaderLine(const Readout& readout) {
  std::vector<std::string> headers = {"plane_column", "plane_row"};
  const ProbedPlace* place = readout.place ? &*readout.place : nullptr;
  if (place != nullptr && place->sourcePixel) headers.insert(headers.end(), {"source_column", "source_row"});
  if (place != nullptr && place->map) headers.insert(headers.end(), {"map_x", "map_y"});
  if (place != nullptr && place->lonLat) headers.insert(headers.end(), {"longitude", "latitude"});
  for (int k = 1; k <= 7; ++k) headers.push_back("plane" + std::to_string(k));
  if (place != nullptr)
    for (const ProbedValue& value : place->values) headers.push_back(value.name + "_" + value.unit);
  return Joined(headers, "\t");
}

std::string ReadoutValueLine(const Readout& readout) {
  if (!readout.sample) return {};
  std::vector<std::string> fields = {std::to_string(readout.sample->column), std::to_string(readout.sample->row)};
  const ProbedPlace* place = readout.place ? &*readout.place : nullptr;
  if (place != nullptr && place->sourcePixel)
    fields.insert(fields.end(), {std::to_string((*place->sourcePixel)[0]), std::to_string((*place->sourcePixel)[1])});
  if (place != nullptr && place->map)
    fields.insert(fields.end(), {Format("%.3f", (*place->map)[0], 0), Format("%.3f", (*place->map)[1], 0)});
  if (place != nullptr && place->lonLat)
    fields.insert(fields.end(), {Format("%.7f", (*place->lonLat)[0], 0), Format("%.7f", (*place->lonLat)[1], 0)});
  for (const std::string& value : PlaneValues(readout)) fields.push_back(value);
  for (const std::string& value : SourceValues(readout)) fields.push_back(value == "-" ? "" : value);
  return Joined(fields, "\t");
}

}  // namespace zandrel

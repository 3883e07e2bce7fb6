// The band dialog's line of a source band, and its parts' formats.
#include <cstdio>

#include "scene/scene_description.h"

namespace zandrel {
namespace {

std::string Number(double value, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string SourceBandLine(const SourceBandDescription& band) {
  // A band whose file could not be opened has no type and no pixel size: its file is missing.
  if (band.type.empty())
    return std::to_string(band.number) + "\t" + (band.name.empty() ? "-" : band.name) + "\t" + band.file + "\tmissing\t";
  std::string line = std::to_string(band.number) + "\t" + (band.name.empty() ? "-" : band.name) + "\t" + band.file +
                     "\t" + band.type;
  line += "\t" + (band.resolution > 0 ? Number(band.resolution, "%g") + (band.unit.empty() ? "" : " " + band.unit) : "-");
  if (band.highMicrometres > 0)
    line += "\t" + Number(band.lowMicrometres, "%.3f") + "-" + Number(band.highMicrometres, "%.3f") + " \u00b5m";
  return line;
}

}  // namespace zandrel

/*
 * Turns a readout into text by walking kReadoutFields, whose rows pair a label with the function
 * that gives the field's text. The status bar's panes and the dock's tables both loop over that
 * table, so the order of its rows is the order of the fields in both. A field function answers
 * nothing for an unknown value, and the caller then decides between leaving it out and writing
 * kMissing. Band fields don't read the readout itself: BandReadings first matches the place's
 * values to the seven planes, and its results point into the readout, which must outlive them.
 */
#include "inspect/readout_fields.h"

#include <cstdio>

namespace zandrel {
namespace {

using Form = FieldForm;

// Takes two numbers whatever the format: one with a single conversion ignores the second, for
// which callers pass 0. Text longer than the buffer is cut, not overrun.
std::string Format(const char* format, double a, double b) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The whole form puts a space after the comma. The short form has none, since spaces separate the
// fields in a pane.
std::string Pair(long long a, long long b, Form form) {
  return std::to_string(a) + (form == Form::Whole ? ", " : ",") + std::to_string(b);
}

std::optional<std::string> PlaneSampleText(const Readout& readout, Form form) {
  if (!readout.sample) return std::nullopt;
  return Pair(readout.sample->column, readout.sample->row, form);
}

std::optional<std::string> SourcePixelText(const Readout& readout, Form form) {
  if (!readout.place || !readout.place->sourcePixel) return std::nullopt;
  return Pair((*readout.place->sourcePixel)[0], (*readout.place->sourcePixel)[1], form);
}

// The form is ignored because this row has no pane, so the loops here ask for it in the whole form
// alone.
std::optional<std::string> MapPlaceText(const Readout& readout, Form) {
  if (!readout.place || !readout.place->map) return std::nullopt;
  return Format("%.3f, %.3f", (*readout.place->map)[0], (*readout.place->map)[1]);
}

// Seven decimals (about 1 cm); the short form five (about 1 m).
std::optional<std::string> LonLatText(const Readout& readout, Form form) {
  if (!readout.place || !readout.place->lonLat) return std::nullopt;
  return Format(form == Form::Whole ? "%.7f, %.7f" : "%.5f,%.5f", (*readout.place->lonLat)[0], (*readout.place->lonLat)[1]);
}

// Needs no band: a plane that no scene band fills still shows its number, with kMissing in the
// columns that need a value.
std::optional<std::string> PlaneNumberText(const BandReading& reading, Form) { return std::to_string(reading.plane); }

std::optional<std::string> BandNameText(const BandReading& reading, Form) {
  if (reading.value == nullptr) return std::nullopt;
  return reading.value->name;
}

std::optional<std::string> WavelengthText(const BandReading& reading, Form) {
  // Written as a negated comparison so that a NaN wavelength is turned away along with 0, which
  // stands for unknown.
  if (reading.value == nullptr || !(reading.value->centreMicrometres > 0)) return std::nullopt;
  return Format("%.3f", reading.value->centreMicrometres, 0);
}

// The sample as the file holds it: a whole number for whole-number types, else six significant
// digits (five in the short form).
std::optional<std::string> SourceSampleText(const BandReading& reading, Form form) {
  // A file cut, emptied or replaced since the load no longer gives its sample.
  if (reading.value != nullptr && reading.value->unreadable) return std::string(kUnreadableValue);
  // Comes after the unreadable test, so a lost sample reads as an error rather than as missing,
  // whatever its valid flag says.
  if (reading.value == nullptr || !reading.value->valid) return std::nullopt;
  // For example 1234.56 reads 1234.56 in the dock and 1234.6 in the pane. Whole samples use %.0f
  // in both, since %g would turn a long one into an exponent.
  const char* format = reading.value->wholeSamples ? "%.0f" : form == Form::Whole ? "%.6g" : "%.5g";
  return Format(format, reading.value->sample, 0);
}

// The value in its unit where the product gives its rule: reflectance, kelvin by the product's
// metadata (scene/band_calibration.h), else the file's own scale and offset.
std::optional<std::string> PhysicalText(const BandReading& reading, Form) {
  if (reading.value == nullptr || !reading.value->valid) return std::nullopt;
  const ProbedValue& value = *reading.value;
  // The product's own rule wins over the file's scale and offset. A value still in DN after that
  // has no physical reading, so the field is missing instead of repeating the source value.
  if (value.physical) return ReadoutNumber(*value.physical) + (value.physicalUnit.empty() ? "" : " " + value.physicalUnit);
  if (value.unit == "DN") return std::nullopt;
  return SourceValueText(value) + " " + value.unit;
}

// Top-of-atmosphere radiance, where a Landsat Level-1 product gives its factors.
std::optional<std::string> RadianceText(const BandReading& reading, Form) {
  if (reading.value == nullptr || !reading.value->valid || !reading.value->radiance) return std::nullopt;
  return ReadoutNumber(*reading.value->radiance);
}

// These two say whether the readout has the field at all, not whether it has a value here. That
// difference lets a pane write "index -" once an index exists but has no value at this place.
bool HasIndex(const Readout& readout) { return readout.indexed; }
bool HasMask(const Readout& readout) { return readout.masked; }

std::optional<std::string> IndexText(const Readout& readout, Form) {
  if (!readout.indexed || !readout.index) return std::nullopt;
  return ReadoutNumber(*readout.index);
}

// Returns nothing where the quality pixel is unknown, although MaskFlagsText would give a dash
// itself, so that the caller can tell a missing value from a text.
std::optional<std::string> MaskText(const Readout& readout, Form) {
  if (!readout.masked || !readout.place || !readout.place->quality) return std::nullopt;
  return MaskFlagsText(readout);
}

// Tests shown rather than the grey, because 0 is also a real grey. The byte is promoted to int by
// to_string, so it prints as a number and not as a character.
std::optional<std::string> GreyText(const BandReading& reading, Form) {
  if (!reading.shown) return std::nullopt;
  return std::to_string(reading.grey);
}

using Of = ReadoutField::Of;

// The loops call place or band by the row's Of without testing for null, so a row must fill the
// one that matches. A pane number must be -1 or an index into the three panes of FillReadoutPanes,
// and a place row with a pane needs its word too. The applies function is consulted for place rows
// alone.
constexpr ReadoutField kReadoutFields[] = {
    {Of::Place, "plane sample", 0, "plane", PlaneSampleText, nullptr},
    {Of::Place, "source pixel", 0, "source", SourcePixelText, nullptr},
    {Of::Place, "map place", -1, nullptr, MapPlaceText, nullptr},
    {Of::Place, "lon/lat", 1, "lon/lat", LonLatText, nullptr},
    {Of::Band, "plane", -1, nullptr, nullptr, PlaneNumberText},
    {Of::Band, "band", -1, nullptr, nullptr, BandNameText},
    {Of::Band, "centre (\xC2\xB5m)", -1, nullptr, nullptr, WavelengthText},
    {Of::Band, "source value", 2, nullptr, nullptr, SourceSampleText},
    {Of::Band, "physical value", -1, nullptr, nullptr, PhysicalText},
    {Of::Band, "radiance (W/(m\xC2\xB2 sr \xC2\xB5m))", -1, nullptr, nullptr, RadianceText},
    {Of::Band, "grey", -1, nullptr, nullptr, GreyText},
    {Of::Place, "index", 2, "index", IndexText, nullptr, HasIndex},
    {Of::Place, "mask flags", 2, "mask", MaskText, nullptr, HasMask},
};

std::string OrMissing(const std::optional<std::string>& text) { return text ? *text : kMissing; }

// The short forms sit side by side, one space apart: every band name starts a new value.
void Append(std::string& text, const std::string& part) { text += (text.empty() ? "" : " ") + part; }

// Heads and cells come from the same table through the same test, which keeps the columns aligned.
// There are seven rows even where fewer bands are loaded.
InformationTable BandTable(const Readout& readout, const std::string& title) {
  InformationTable table;
  table.title = title;
  for (const ReadoutField& field : kReadoutFields)
    if (field.of == Of::Band) table.heads.push_back(field.label);
  for (const BandReading& reading : BandReadings(readout)) {
    std::vector<std::string>& row = table.rows.emplace_back();
    for (const ReadoutField& field : kReadoutFields)
      if (field.of == Of::Band) row.push_back(OrMissing(field.band(reading, Form::Whole)));
  }
  return table;
}

}  // namespace

// The span views a table of static lifetime, so callers may keep it.
std::span<const ReadoutField> ReadoutFields() { return kReadoutFields; }

// Planes count from 1 and the arrays from 0, so values[0] is the grey of plane 1. If two probed
// values name the same plane the later one wins, and a plane outside 1..7 matches nothing. The
// value pointers stay good only while the readout's place is neither changed nor destroyed.
std::array<BandReading, 7> BandReadings(const Readout& readout) {
  std::array<BandReading, 7> readings;
  for (int k = 0; k < 7; ++k) {
    readings[k].plane = k + 1;
    readings[k].grey = readout.values[k];
    readings[k].shown = readout.sample.has_value();
    if (readout.place)
      for (const ProbedValue& value : readout.place->values)
        if (value.plane == k + 1) readings[k].value = &value;
  }
  return readings;
}

void FillReadoutPanes(const Readout& readout, InspectionReport& report) {
  std::string* panes[] = {&report.position, &report.place, &report.values};
  // Cleared before the test for a sample, so that leaving the picture doesn't keep the last
  // place's text.
  for (std::string* pane : panes) pane->clear();
  if (!readout.sample) return;
  for (const ReadoutField& field : kReadoutFields) {
    if (field.pane < 0) continue;
    std::string& pane = *panes[field.pane];
    if (field.of == Of::Place) {
      // With the plane sample at 10,20 and the source pixel at 40,80 the position pane becomes
      // "plane 10,20 source 40,80".
      const std::optional<std::string> text = field.place(readout, Form::Short);
      // A field that only some readouts have says that it has no value here.
      if (text || (field.applies != nullptr && field.applies(readout)))
        Append(pane, std::string(field.paneWord) + " " + OrMissing(text));
      // A place row has no band function, so it must not reach the loop below.
      continue;
    }
    // A band field: each scene band's name and value.
    for (const BandReading& reading : BandReadings(readout))
      if (reading.value != nullptr) Append(pane, reading.value->name + " " + OrMissing(field.band(reading, Form::Short)));
  }
}

std::vector<InformationTable> PixelInformation(const Readout* pointer, const Readout* pin, const std::string& pinName) {
  std::vector<InformationTable> tables;
  // This reference lasts only until another table is added, which may move the vector's elements.
  // The place rows are therefore finished before the band tables are pushed.
  InformationTable& places = tables.emplace_back();
  places.heads.push_back("");
  if (pointer != nullptr) places.heads.push_back("pointer");
  if (pin != nullptr) places.heads.push_back(pinName);
  for (const ReadoutField& field : kReadoutFields) {
    if (field.of != Of::Place) continue;
    // One place having the field is enough to keep the row. With an index for the pointer's
    // readout but not for the pin's, the pin's cell reads kMissing.
    if (field.applies != nullptr && !(pointer != nullptr && field.applies(*pointer)) &&
        !(pin != nullptr && field.applies(*pin)))
      continue;
    std::vector<std::string>& row = places.rows.emplace_back();
    row.push_back(field.label);
    // Pointer before pin, the order in which the heads were pushed, so that values stand under
    // their own head.
    for (const Readout* place : {pointer, pin})
      if (place != nullptr) row.push_back(OrMissing(field.place(*place, Form::Whole)));
  }
  if (pointer != nullptr) tables.push_back(BandTable(*pointer, "pointer"));
  if (pin != nullptr) tables.push_back(BandTable(*pin, pinName));
  return tables;
}

std::string InformationText(const std::vector<InformationTable>& tables) {
  std::string text;
  const auto line = [&](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) text += (i == 0 ? "" : "\t") + cells[i];
    text += "\n";
  };
  for (const InformationTable& table : tables) {
    if (!table.title.empty()) text += table.title + "\n";
    line(table.heads);
    for (const std::vector<std::string>& row : table.rows) line(row);
  }
  return text;
}

}  // namespace zandrel

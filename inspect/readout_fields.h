// The readout's fields, in one table: what a place under the pointer (or pinned) says, field by
// field. The status bar's short panes, the pixel information dock, Edit > Copy and the README's
// list of fields all come from it, so that a new field is one more row of kReadoutFields.
//
// A field is of the place (the plane sample, the source pixel, the map place, the longitude and
// latitude: one row of the dock each) or of a band (a column of the dock's band table, one row a
// plane: its band's name, centre wavelength, source value, physical value and plane grey). A
// value that is not known (no scene, no georeferencing, nodata or fill, a plane without a band)
// reads kMissing everywhere.
#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "inspect/readout_text.h"
#include "platform/inspection.h"

namespace zandrel {

inline constexpr const char* kMissing = "-";

// One plane of a place: its grey, and its band's reading where a scene band fills it.
struct BandReading {
  int plane = 0;  // 1..7
  std::uint8_t grey = 0;
  bool shown = false;  // the place is on the planes: grey is its grey
  const ProbedValue* value = nullptr;
};

// How long a field's text is: the dock's whole text, or the status bar's short form.
enum class FieldForm { Whole, Short };

struct ReadoutField {
  enum class Of { Place, Band };
  Of of;
  const char* label;  // the dock's row (a place field) or column head (a band field)
  // The status bar's pane it shows in (0 the position, 1 the place, 2 the values), with the word
  // before it; -1 for the dock alone. A band field in the values pane shows "NAME VALUE" a band.
  int pane;
  const char* paneWord;
  // The value's text; nothing when it is not known.
  std::optional<std::string> (*place)(const Readout& readout, FieldForm form);
  std::optional<std::string> (*band)(const BandReading& reading, FieldForm form);
  // A place field that only some readouts have (the index once one is computed, the quality
  // flags while the scene is masked): its row is left out of the dock where no place shown has
  // it. Nothing: every readout has the field.
  bool (*applies)(const Readout& readout) = nullptr;
};

std::span<const ReadoutField> ReadoutFields();

// The planes of a place, one a row of the dock's band table.
std::array<BandReading, 7> BandReadings(const Readout& readout);

// The three panes' short forms; all empty off the picture.
void FillReadoutPanes(const Readout& readout, InspectionReport& report);

// The dock's tables: the place fields (a column for the pointer's place, another for the pin's),
// then a table of the band fields for each place, titled with it. A place not given is left out;
// with neither, the place table holds its labels alone.
std::vector<InformationTable> PixelInformation(const Readout* pointer, const Readout* pin, const std::string& pinName);

// The tables as text: each table's title (if any) on a line, its heads, then a line a row, cells
// tab-separated.

std::string InformationText(const std::vector<InformationTable>& tables);

}  // namespace zandrel

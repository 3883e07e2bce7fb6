// The view's inspection, which rides on the input that the picking and the popup leave unused:
// the pointer moving over the view, the wheel, the middle button, the zoom and pan keys, and the
// profile's pin. Each input becomes one InspectionEvent for the view; what the view then shows
// goes back to the window system as an InspectionReport: the status bar's readout panes, the
// spectral profile's picture, the clipboard, and the one line a session prints for it.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/client_picture.h"
#include "platform/geometry.h"

namespace zandrel {

struct InspectionEvent {
  enum class Kind {
    Move,     // the pointer is at point (client pixels)
    Leave,    // the pointer left the view
    ZoomIn,   // by 2 about point: the wheel and Ctrl+wheel at the pointer, + and the keypad's + at the centre
    ZoomOut,  // by 2 about point: the wheel, -, the keypad's -
    Pan,      // the view's content moves by (dx, dy) client pixels: a middle-button drag, an arrow key
    Home,     // the whole scene again: the Home key
    Pin,      // pins the profile at point: the P key, the profile's Pin button
    Unpin,    // removes pin dx (1..), or every pin for 0: the profile dock's Remove and Clear
    Window,   // the view shows the scene's window at point (x, y), dx pixels across: a saved view
  };
  Kind kind = Kind::Move;
  CPoint point;
  int dx = 0, dy = 0;
};

// A table of the pixel information dock: its column heads and its rows of cells, as texts.
struct InformationTable {
  std::string title;  // empty for none
  std::vector<std::string> heads;
  std::vector<std::vector<std::string>> rows;
};

// A pinned place: its number (1..), its name, its colour in the profile, and where it shows in the
// view's client area (nothing when it lies off the picture), which the window marks.
struct PinShown {
  int number = 0;
  std::string name;
  COLORREF colour = 0;
  std::optional<CPoint> point;
};

// What the view shows after an inspection event or command.
struct InspectionReport {
  // The status bar's three readout panes, their fields one space apart (inspect/readout_fields.h);
  // all empty clear them (the pointer is off the picture).
  std::string position;  // "plane 812,344 source 3012,1276"
  std::string place;     // "lon/lat 14.12346,37.65432"
  std::string values;    // "B2 8733 B3 4753 ...", then "index 0.4213" and "mask cloud,cirrus" where they apply
  // False: the panes keep what they show (a copy changes nothing of them).
  bool panesChanged = true;
  // The pixel information dock's tables; nothing when they have not changed.
  std::optional<std::vector<InformationTable>> information;
  // The pins, for the profile dock's list and the marks on the view; nothing when they have not
  // changed.
  std::optional<std::vector<PinShown>> pins;
  // The line a session prints: "pixel ...", "view ...", "profile ...", "copy ..."; empty for none.
  std::string line;
  // A new picture of the spectral profile for its dock; nothing when it has not changed.
  std::optional<ClientPicture> profile;
  // Text for the clipboard (Edit > Copy); nothing when the clipboard stays as it is.
  std::optional<std::string> clipboard;
};

}  // namespace zandrel

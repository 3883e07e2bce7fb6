// The view's inspection, which rides on the input that the picking and the popup leave unused:
// the pointer moving over the view, the wheel, the middle button, the zoom and pan keys, and the
// profile's pin. Each input becomes one InspectionEvent for the view; what the view then shows
// goes back to the window system as an InspectionReport: the status bar's readout panes, the
// spectral profile's picture, the clipboard, and the one line a session prints for it.
#pragma once
#include <optional>
#include <string>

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
  };
  Kind kind = Kind::Move;
  CPoint point;
  int dx = 0, dy = 0;
};

// What the view shows after an inspection event or command.
struct InspectionReport {
  // The status bar's three readout panes; all empty clear them (the pointer is off the picture).
  std::string position;  // "plane 812,344  source 3012,1276"
  std::string place;     // "map 512345.5,4187654.5  lon/lat 14.123456,37.654321"
  std::string values;    // "planes 12,34,...  source 0.0312,..."
  // The line a session prints: "pixel ...", "view ...", "profile ...", "copy ..."; empty for none.
  std::string line;
  // A new picture of the spectral profile for its dock; nothing when it has not changed.
  std::optional<ClientPicture> profile;
  // Text for the clipboard (Edit > Copy); nothing when the clipboard stays as it is.
  std::optional<std::string> clipboard;
};

}  // namespace zandrel

// An X server of a test's own (Xvfb), and what the program's window shows on it, read back from
// the server: the pixels a person sees, not the program's own screenshot. The display is the
// test's alone, so that no window of another test running beside it covers the one read back.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "tests/session_support.h"

struct xcb_connection_t;

namespace zandrel::testing {

class OwnDisplay {
 public:
  // Starts Xvfb with one screen of width x height at 24 bits on the first free display number.
  OwnDisplay(int width, int height);
  ~OwnDisplay();
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;

  // ":N", or empty when the server did not start (the test fails then).
  const std::string& Name() const { return name_; }
  // What the largest window shown on the display shows, as 0x00BBGGRR pixels: the program's
  // main window, the only program on the display. Nothing when no window shows.
  // Only the part of it that lies on the screen, which the server has pixels for.
  std::optional<Picture> ReadTopWindow() const;
  // Moves that window as a window manager or the user would, its top-left to (x, y) of the
  // screen; false when no window shows.
  bool MoveTopWindow(int x, int y) const;

 private:
  // The largest window shown, XCB_NONE (0) when none; and its place and size.
  std::uint32_t TopWindow(int& x, int& y, int& width, int& height) const;

  pid_t server_ = -1;
  std::string name_;
  xcb_connection_t* connection_ = nullptr;
};

// Where the picture shows whole inside the window, pixel for pixel: its top-left corner.
struct Placement {
  int x = 0;
  int y = 0;
};
std::optional<Placement> FindShown(const Picture& window, const Picture& picture);
// The part of the picture from (x, y) on, width x height.
Picture Crop(const Picture& picture, int x, int y, int width, int height);
// How the window shows the picture at its best placement, for a failure's message: the number
// of pixels that differ and the bounds of those pixels.
std::string DescribeDifference(const Picture& window, const Picture& picture);

}  // namespace zandrel::testing

/*
 * Starts a private Xvfb server, then reads, moves and compares the pixels of the largest window on
 * it. The constructor learns the display number through a pipe and connects; it sets name_ last,
 * so an empty name_ marks a display that did not come up. TopWindow checks that name first, and
 * ReadTopWindow and MoveTopWindow go through it, so they return empty or false without touching
 * the connection. The free functions work on row-major pictures alone: Crop cuts a part out,
 * FindShown looks for an exact match, and DescribeDifference words the nearest miss.
 */
#include "tests/qt/own_display.h"

#if ZANDREL_WITH_XKB

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <vector>

namespace zandrel::testing {
namespace {

// How long the server may take to start: a guard against a hang, not a measure of speed.
constexpr int kStartMilliseconds = 20000;

template <class Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// XCB allocates each reply with malloc and leaves it to the caller to free. A null reply may be
// passed in too: the pointer then tests false and frees nothing.
template <class Reply>
ReplyPointer<Reply> Owned(Reply* reply) {
  return ReplyPointer<Reply>(reply, &std::free);
}

// The number that Xvfb writes on the descriptor once it listens; empty when it does not.
std::string ReadDisplayNumber(int from) {
  std::string number;
  // Reads byte by byte up to the newline, so "99\n" gives "99". The time limit applies to each
  // byte, and a timeout, an error or a closed pipe all give the empty string.
  for (;;) {
    struct pollfd ready = {from, POLLIN, 0};
    if (::poll(&ready, 1, kStartMilliseconds) <= 0) return {};
    char byte = 0;
    if (::read(from, &byte, 1) != 1) return {};
    if (byte == '\n') return number;
    number += byte;
  }
}

// The pixels at (x0, y0) of the window equal the picture's.
bool ShownAt(const Picture& window, const Picture& picture, int x0, int y0) {
  // The caller must make sure that the picture fits in the window at (x0, y0); nothing here checks
  // the bounds.
  for (int y = 0; y < picture.height; ++y) {
    const std::uint32_t* shown = window.pixels.data() + static_cast<std::size_t>(y0 + y) * window.width + x0;
    if (!std::equal(shown, shown + picture.width, picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width))
      return false;
  }
  return true;
}

}  // namespace

OwnDisplay::OwnDisplay(int width, int height) {
  int numberPipe[2];
  if (::pipe(numberPipe) != 0) return;
  server_ = ::fork();
  // The child leaves this branch only through exec or _exit, so it never runs on into the tests or
  // their exit handlers.
  if (server_ == 0) {
    ::close(numberPipe[0]);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    // The write end stays open across exec, so the server can be given its plain number.
    const std::string descriptor = std::to_string(numberPipe[1]);
    // For 1280 by 1024 this is "1280x1024x24"; ReadTopWindow accepts images of depth 24 only.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -noreset: the server stays as it is when its last client leaves, so that a program started
    // at that instant is not dropped by the reset.
    ::execlp("Xvfb", "Xvfb", "-displayfd", descriptor.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(numberPipe[1]);
  // The parent's write end is closed by now, so a server that exits early ends the pipe and the
  // read fails at once instead of waiting out the limit.
  const std::string number = server_ > 0 ? ReadDisplayNumber(numberPipe[0]) : std::string();
  ::close(numberPipe[0]);
  if (number.empty()) return;
  // xcb_connect returns a connection object even on failure, and it must still be disconnected, so
  // it is kept for the destructor.
  connection_ = xcb_connect((":" + number).c_str(), nullptr);
  if (xcb_connection_has_error(connection_) != 0) return;
  name_ = ":" + number;
}

OwnDisplay::~OwnDisplay() {
  if (connection_ != nullptr) xcb_disconnect(connection_);
  // The check matters after a failed fork: kill with -1 would signal every process it may reach.
  // Waiting afterwards leaves no zombie.
  if (server_ > 0) {
    ::kill(server_, SIGTERM);
    ::waitpid(server_, nullptr, 0);
  }
}

// Picks the viewable child of the root with the largest area, whatever the stacking order. The
// references are written only when a window is found.
std::uint32_t OwnDisplay::TopWindow(int& x, int& y, int& width, int& height) const {
  if (name_.empty()) return XCB_NONE;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  const auto tree = Owned(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, screen->root), nullptr));
  if (!tree) return XCB_NONE;
  xcb_window_t largest = XCB_NONE;
  int largestArea = 0;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const auto attributes =
        Owned(xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
    // A window can vanish between the tree query and this one; its reply is then null and it is
    // skipped.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    const auto geometry = Owned(xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, children[i]), nullptr));
    if (!geometry || geometry->width * geometry->height <= largestArea) continue;
    largest = children[i];
    largestArea = geometry->width * geometry->height;
    x = geometry->x, y = geometry->y, width = geometry->width, height = geometry->height;
  }
  return largest;
}

std::optional<Picture> OwnDisplay::ReadTopWindow() const {
  int x = 0, y = 0, width = 0, height = 0;
  const xcb_window_t window = TopWindow(x, y, width, height);
  if (window == XCB_NONE) return std::nullopt;
  // The part of the window on the screen: the server has no pixels for the rest.
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
  // With x = -50, a width of 1004 and a screen 800 wide, left is 50 and shownWidth is min(1004,
  // 850) - 50 = 800.
  const int left = std::max(0, -x);
  const int top = std::max(0, -y);
  const int shownWidth = std::min<int>(width, screen->width_in_pixels - x) - left;
  const int shownHeight = std::min<int>(height, screen->height_in_pixels - y) - top;
  if (shownWidth <= 0 || shownHeight <= 0) return std::nullopt;
  const auto image = Owned(xcb_get_image_reply(
      connection_,
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(left),
                    static_cast<std::int16_t>(top), static_cast<std::uint16_t>(shownWidth),
                    static_cast<std::uint16_t>(shownHeight), ~0u),
      nullptr));
  // A 24-bit screen keeps each pixel in 32 bits, the bytes blue, green, red and a pad.
  if (!image || image->depth != 24 || xcb_get_image_data_length(image.get()) != shownWidth * shownHeight * 4)
    return std::nullopt;
  const std::uint8_t* bytes = xcb_get_image_data(image.get());
  Picture picture{shownWidth, shownHeight, std::vector<std::uint32_t>(static_cast<std::size_t>(shownWidth) * shownHeight)};
  // Red goes to the low byte and the pad is dropped: bytes 99 66 33 00 (hex) become 0x00996633.
  for (std::size_t i = 0; i < picture.pixels.size(); ++i, bytes += 4)
    picture.pixels[i] = std::uint32_t{bytes[2]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[0]} << 16;
  return picture;
}

bool OwnDisplay::MoveTopWindow(int x, int y) const {
  int oldX = 0, oldY = 0, width = 0, height = 0;
  const xcb_window_t window = TopWindow(oldX, oldY, width, height);
  if (window == XCB_NONE) return false;
  // The values must follow the order of the mask bits, X before Y. Negative places keep their bits
  // through the cast.
  const std::uint32_t place[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
  xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
  // True means that the request was sent, not that the window has already moved.
  return xcb_flush(connection_) > 0;
}

// The rectangle must lie inside the picture; it is not clipped.
Picture Crop(const Picture& picture, int x, int y, int width, int height) {
  Picture part{width, height, {}};
  part.pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int row = y; row < y + height; ++row) {
    const auto first = picture.pixels.begin() + static_cast<std::ptrdiff_t>(row) * picture.width + x;
    part.pixels.insert(part.pixels.end(), first, first + width);
  }
  return part;
}

// Scans row by row and returns the first match. A picture larger than the window in either
// direction leaves no place to try.
std::optional<Placement> FindShown(const Picture& window, const Picture& picture) {
  for (int y = 0; y + picture.height <= window.height; ++y)
    for (int x = 0; x + picture.width <= window.width; ++x)
      if (ShownAt(window, picture, x, y)) return Placement{x, y};
  return std::nullopt;
}

std::string DescribeDifference(const Picture& window, const Picture& picture) {
  std::ostringstream out;
  out << "the window (" << window.width << " x " << window.height << ") does not show the picture (" << picture.width
      << " x " << picture.height << ")";
  // Stays -1 until a first placement has been counted.
  long fewest = -1;
  Placement best;
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int y0 = 0; y0 + picture.height <= window.height; ++y0)
    for (int x0 = 0; x0 + picture.width <= window.width; ++x0) {
      long differing = 0;
      // The box starts inside out, so the first differing pixel sets all four sides.
      int x1 = picture.width, y1 = picture.height, x2 = -1, y2 = -1;
      // Stops after the row in which this placement can no longer beat the best; its unfinished
      // box is then discarded below.
      for (int y = 0; y < picture.height && (fewest < 0 || differing < fewest); ++y)
        for (int x = 0; x < picture.width; ++x)
          if (window.At(x0 + x, y0 + y) != picture.At(x, y)) {
            ++differing;
            x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
          }
      if (fewest < 0 || differing < fewest) {
        fewest = differing, best = {x0, y0};
        minX = x1, minY = y1, maxX = x2, maxY = y2;
      }
    }
  if (fewest < 0) return out.str() + ": it is smaller";
  out << ": at best, placed at (" << best.x << ", " << best.y << "), " << fewest << " pixels differ, within x " << minX
      << ".." << maxX << " and y " << minY << ".." << maxY;
  return out.str();
}

}  // namespace zandrel::testing

#endif  // ZANDREL_WITH_XKB

// RasterLine: the integer Bresenham line from (x0, y0) to (x1, y1), its end pixel excluded,
// every pixel painted as a square of the pen's width. Coordinates may be any int: the line is
// clipped to the picture once, in exact 64-bit arithmetic, and only the clipped part is walked,
// so the cost follows the pixels painted, not the length of the line. The pixels are exactly
// those of the textbook error-term walk from (x0, y0), whatever part of it the picture shows.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/raster.h"

namespace zandrel {
namespace {

// Steps or offsets first .. last; empty when first > last.
struct Range {
  long long first;
  long long last;
  bool Empty() const { return first > last; }
};

// One axis of the line in picture coordinates: offset k along it lies at start + direction * k.
struct Axis {
  long long start;
  long long direction;  // +1 or -1
  long long size;       // the picture's width or height along this axis

  long long At(long long offset) const { return start + direction * offset; }
  // The offsets whose coordinates lie in [low, high].
  Range Offsets(long long low, long long high) const {
    return direction > 0 ? Range{low - start, high - start} : Range{start - high, start - low};
  }
};

// The pen's square around a pixel: `before` pixels to the left and above it, `after` to the
// right and below it (the extra pixel of an even width lies right and below).
struct PenSquare {
  long long before;
  long long after;

  // How many lines across `axis` the square covers beyond its pixel in the direction the line
  // runs, and behind it.
  long long Ahead(const Axis& axis) const { return axis.direction > 0 ? after : before; }
  long long Behind(const Axis& axis) const { return axis.direction > 0 ? before : after; }
};

// The line along its major axis, the one it runs farther along. Pixel n (0 <= n < length) lies n
// steps from the first pixel along the major axis and Minor(n) steps along the minor axis, where
// Minor(n) = floor(n * rise / length + 1/2): the pixel nearest the true line, a tie going the way
// the line runs. Both counts are below 2^32, so products of two of them fit in 64 unsigned bits.
struct LineSteps {
  long long length;  // pixels painted, >= 1
  long long rise;    // minor steps over the whole line, 0 .. length

  // The first step n with Minor(n) >= t; `length` when there is none.
  long long FirstStepAtMinor(long long t) const {
    if (t <= 0) return 0;
    if (t > rise) return length;  // the minor offset never passes rise
    // Minor(n) >= t  <=>  2 rise n + length >= 2 length t  <=>  rise n >= length t - floor(length / 2),
    // where the half pixel of an odd length drops out because rise n is a whole number.
    const std::uint64_t need = static_cast<std::uint64_t>(length) * static_cast<std::uint64_t>(t) -
                               static_cast<std::uint64_t>(length / 2);
    const auto perStep = static_cast<std::uint64_t>(rise);
    const std::uint64_t n = need / perStep + (need % perStep != 0 ? 1 : 0);
    return static_cast<long long>(std::min(n, static_cast<std::uint64_t>(length)));
  }
};

// A position of the walk with its error term, error = 2 rise step + length - 2 length minor,
// which lies in [0, 2 length) exactly when minor = Minor(step).
struct LineWalk {
  long long step;
  long long minor;
  long long error;

  // The textbook Bresenham step: one pixel along the major axis, and one along the minor axis
  // when the error term reaches a whole pixel.
  void Advance(const LineSteps& line) {
    ++step;
    error += 2 * line.rise;
    if (error >= 2 * line.length) {
      error -= 2 * line.length;
      ++minor;
    }
  }
};

// The walk at step n (0 <= n < length) with the very error term that walking from step 0 would
// have: with rise * n = q * length + r (no overflow, see LineSteps), 2 rise n + length equals
// 2 length q + (2 r + length), so Minor(n) is q, plus one when 2 r + length reaches 2 length, and
// the error term is what is left. Nothing is rounded, however far the picture is from (x0, y0).
LineWalk EnterAt(const LineSteps& line, long long n) {
  const std::uint64_t product = static_cast<std::uint64_t>(line.rise) * static_cast<std::uint64_t>(n);
  const auto length = static_cast<std::uint64_t>(line.length);
  LineWalk walk{n, static_cast<long long>(product / length), static_cast<long long>(2 * (product % length) + length)};
  if (walk.error >= 2 * line.length) {
    walk.error -= 2 * line.length;
    ++walk.minor;
  }
  return walk;
}

// The part of the line that reaches the picture, and the walk entered there.
struct ClippedLine {
  Range steps;          // the steps whose pen square meets the picture
  Range majorOffsets;   // the picture's major lines that those squares reach, as major offsets
  LineWalk firstCover;  // the first and the last of those steps whose square reaches the first
  LineWalk lastCover;   // major line; the same step for a one-pixel pen
};

// Clips the line to the picture, once. A square reaches the picture when its pixel lies within
// [-after, size - 1 + before] on both axes; along the major axis the offset is the step itself,
// along the minor axis it grows with the step, so each axis keeps one run of steps. The walks are
// entered inside that run with the error term that walking from (x0, y0) would have reached:
// EnterAt splits rise * n, which fits in 64 bits, into whole pixels and a remainder, so nothing
// is rounded.
ClippedLine ClipLine(const LineSteps& line, const Axis& major, const Axis& minor, const PenSquare& pen) {
  const Range majorReach = major.Offsets(-pen.after, major.size - 1 + pen.before);
  const Range minorReach = minor.Offsets(-pen.after, minor.size - 1 + pen.before);
  ClippedLine clipped{};
  clipped.steps = {std::max({0LL, majorReach.first, line.FirstStepAtMinor(minorReach.first)}),
                   std::min({line.length - 1, majorReach.last, line.FirstStepAtMinor(minorReach.last + 1) - 1})};
  if (clipped.steps.Empty()) return clipped;
  // Major offset m is covered by the squares of the steps m - ahead .. m + behind.
  const long long ahead = pen.Ahead(major);
  const long long behind = pen.Behind(major);
  const Range inPicture = major.Offsets(0, major.size - 1);
  clipped.majorOffsets = {std::max(clipped.steps.first - behind, inPicture.first),
                          std::min(clipped.steps.last + ahead, inPicture.last)};
  clipped.firstCover = EnterAt(line, std::max(clipped.steps.first, clipped.majorOffsets.first - ahead));
  clipped.lastCover = EnterAt(line, std::min(clipped.steps.last, clipped.majorOffsets.first + behind));
  return clipped;
}

// Paints a clipped line, one major line of the picture (a column when the line runs mostly
// across) after the other. The squares that reach one major line are those of a run of
// consecutive steps, whose minor coordinates are consecutive too: together they paint one span,
// from the lower minor coordinate of the run's two ends minus `before` to the higher plus
// `after`. Two walks follow the first and the last step of the run, one Bresenham step at a time.
void WalkClipped(ClientPicture& picture, const LineSteps& line, const Axis& major, const Axis& minor, bool xMajor,
                 const PenSquare& pen, const ClippedLine& clipped, COLORREF colour) {
  const long long ahead = pen.Ahead(major);
  const long long behind = pen.Behind(major);
  LineWalk firstCover = clipped.firstCover;
  LineWalk lastCover = clipped.lastCover;
  for (long long offset = clipped.majorOffsets.first; offset <= clipped.majorOffsets.last; ++offset) {
    while (firstCover.step < offset - ahead) firstCover.Advance(line);
    while (lastCover.step < std::min(clipped.steps.last, offset + behind)) lastCover.Advance(line);
    const long long one = minor.At(firstCover.minor);
    const long long other = minor.At(lastCover.minor);
    const auto low = static_cast<int>(std::max(std::min(one, other) - pen.before, 0LL));
    const auto high = static_cast<int>(std::min(std::max(one, other) + pen.after, minor.size - 1));
    const auto at = static_cast<int>(major.At(offset));
    picture.Fill(xMajor ? CRect{at, low, at + 1, high + 1} : CRect{low, at, high + 1, at + 1}, colour);
  }
}

}  // namespace

void RasterLine(ClientPicture& picture, int x0, int y0, int x1, int y1, int width, COLORREF colour) {
  if (picture.Width() <= 0 || picture.Height() <= 0) return;  // nothing to paint on
  if (x0 == x1 && y0 == y1) return;                            // no steps: the end pixel is excluded

  const long long dx = std::llabs(static_cast<long long>(x1) - x0);
  const long long dy = std::llabs(static_cast<long long>(y1) - y0);
  const bool xMajor = dx >= dy;
  const LineSteps line{std::max(dx, dy), std::min(dx, dy)};
  const Axis xAxis{x0, x0 < x1 ? 1 : -1, picture.Width()};
  const Axis yAxis{y0, y0 < y1 ? 1 : -1, picture.Height()};
  const Axis& major = xMajor ? xAxis : yAxis;
  const Axis& minor = xMajor ? yAxis : xAxis;
  const long long size = std::max(width, 1);
  const PenSquare pen{(size - 1) / 2, size - 1 - (size - 1) / 2};

  const ClippedLine clipped = ClipLine(line, major, minor, pen);
  if (clipped.steps.Empty()) return;  // no square reaches the picture
  WalkClipped(picture, line, major, minor, xMajor, pen, clipped, colour);
}

}  // namespace zandrel

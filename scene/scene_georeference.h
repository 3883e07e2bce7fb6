// Where the planes lie on Earth when they came from a georeferenced scene: the source's
// coordinate system and the affine transform from plane pixels to it.
#pragma once
#include <array>
#include <string>

namespace zandrel {

struct SceneGeoreference {
  std::string coordinateSystem;  // well-known text; empty when the source names none
  // x = t[0] + column * t[1] + row * t[2], y = t[3] + column * t[4] + row * t[5], over the
  // 2048 x 2048 plane: the window's top-left corner and its side over 2048.
  std::array<double, 6> geoTransform{};
};

}  // namespace zandrel

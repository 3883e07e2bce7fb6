// Files dropped on a window, in the order the drop gives them, with the load settings that a
// session script adds to them (a drop by the user has none).
#pragma once
#include <string>
#include <vector>

namespace zandrel {

struct FileDrop {
  std::vector<std::string> paths;
  std::vector<std::string> settings;
};

}  // namespace zandrel

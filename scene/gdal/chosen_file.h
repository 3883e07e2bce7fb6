// A file the user chose for a scene, and the folder that the files it names must lie in.
#pragma once
#include <string>

namespace zandrel::gdal {

struct ChosenFile {
  std::string path;    // as given, for messages
  std::string real;    // canonical, absolute: what GDAL is given
  std::string folder;  // the canonical folder of real
};

// Whether the canonical path lies below the canonical folder (not the folder itself).
inline bool IsWithinFolder(const std::string& path, const std::string& folder) {
  if (folder == "/") return path.size() > 1 && path.front() == '/';
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace zandrel::gdal

// GDAL's handles as owning objects, and its errors kept for the program's own messages.
#pragma once
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/control_characters.h"
#include "scene/gdal/scene_file_system.h"

namespace zandrel::gdal {

// Closes a dataset; one of a scene's files in a scope of the file the user chose, since closing
// may make GDAL open or write files (its side file of statistics, say).
struct DatasetCloser {
  std::shared_ptr<const ChosenFile> chosen;
  void operator()(void* dataset) const {
    if (dataset == nullptr) return;
    if (!chosen) {
      GDALClose(dataset);
      return;
    }
    const SceneFileScope scope(*chosen);
    GDALClose(dataset);
  }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

struct StringListFreer {
  void operator()(char** list) const { CSLDestroy(list); }
};
using StringList = std::unique_ptr<char*, StringListFreer>;

inline StringList MakeStringList(const std::vector<std::string>& items) {
  char** list = nullptr;
  for (const std::string& item : items) list = CSLAddString(list, item.c_str());
  return StringList(list);
}

// GDAL's errors on this thread are kept for the message, not printed.
class QuietGdalErrors {
 public:
  QuietGdalErrors() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
  }
  ~QuietGdalErrors() { CPLPopErrorHandler(); }
  QuietGdalErrors(const QuietGdalErrors&) = delete;
  QuietGdalErrors& operator=(const QuietGdalErrors&) = delete;

  // The fallback, with GDAL's last message after it when it gave one.
  static std::string Reason(const std::string& fallback) {
    const char* message = CPLGetLastErrorMsg();
    return message != nullptr && *message != '\0' ? fallback + ": " + EscapeControlCharacters(message) : fallback;
  }
};

}  // namespace zandrel::gdal

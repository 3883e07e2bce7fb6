// What a file that the user opens by name is (on the command line, from the desktop's file
// manager, from the recent-file list): a session file that Zandrel saved, a scene (a raster
// that GDAL reads under the scene rule, or a Landsat metadata file), or anything else, which
// opens as the framework's document (its planes stay as they are).
#pragma once
#include <string>

#include "document/loaded_source.h"
#include "document/session_file.h"

namespace zandrel {

struct OpenedFile {
  enum class Kind { Session, Scene, Document };
  Kind kind = Kind::Document;
  LoadedSource source;  // what a session file or a scene loads
  SessionView view;     // what a session file's view showed
  std::string error;    // a session file that cannot be read: why
};

OpenedFile ClassifyOpenedFile(const std::string& path);

}  // namespace zandrel

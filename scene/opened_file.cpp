/*
 * Tries a path as a session by its contents, then as a scene; one that is neither keeps the
 * default OpenedFile.
 */
#include "scene/opened_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scene/scene_import.h"
#include "scene/sensors.h"
#include "scene/session_file.h"

namespace zandrel {
namespace {

// A session file holds a few lines; its mark is all that is read of any other file.
constexpr std::uintmax_t kLargestSessionFile = 1 << 20;

}  // namespace

OpenedFile ClassifyOpenedFile(const std::string& path) {
  OpenedFile opened;
  std::error_code status;
  // A failed file_size gives the largest value, so such a file, like one over the limit, goes on
  // to the scene tests.
  if (std::filesystem::is_regular_file(path, status) && std::filesystem::file_size(path, status) <= kLargestSessionFile) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (IsSessionFileText(text.str())) {
      // Set before parsing, so a session that fails to parse stays one and is not tried as a
      // scene.
      opened.kind = OpenedFile::Kind::Session;
      if (std::optional<SessionFileContents> contents = ReadSessionFileText(text.str(), opened.error)) {
        opened.source = std::move(contents->source);
        opened.view = contents->view;
      }
      return opened;
    }
  }
  if (IsLandsatMetadataName(path) || OpensAsSceneRaster(path)) {
    opened.kind = OpenedFile::Kind::Scene;
    SceneRequest request;
    std::error_code error;
    // Absolute, so that the request still holds after a change of working directory.
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    request.files = {error ? path : full.lexically_normal().string()};
    opened.source = LoadedSource::Scene(std::move(request));
  }
  return opened;
}

}  // namespace zandrel

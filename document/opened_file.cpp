#include "document/opened_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "scene/scene_import.h"
#include "scene/sensors.h"
#include "document/raster_signature.h"
#include "document/session_file.h"
#include "document/session_paths.h"

namespace zandrel {
namespace {

// A session file holds a few lines; its mark is all that is read of any other file.
constexpr off_t kLargestSessionFile = 1 << 20;

// The text of a regular file of at most kLargestSessionFile bytes; nothing for any other file.
// The open does not wait on a pipe, and what is read is the file that was checked.
std::optional<std::string> SmallFileText(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::optional<std::string> text;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kLargestSessionFile) {
    text.emplace(static_cast<std::size_t>(status.st_size), '\0');
    const ssize_t got = ::read(fd, text->data(), text->size());
    text->resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  ::close(fd);
  return text;
}

}  // namespace

OpenedFile ClassifyOpenedFile(const std::string& path) {
  OpenedFile opened;
  if (const std::optional<std::string> text = SmallFileText(path); text && IsSessionFileText(*text)) {
    opened.kind = OpenedFile::Kind::Session;
    if (std::optional<SessionFileContents> contents = ReadSessionFileText(*text, SessionFolder(path), opened.error)) {
      opened.source = std::move(contents->source);
      opened.view = contents->view;
    }
    return opened;
  }
  // A file that starts as a raster does (a TIFF, a JPEG 2000, an ENVI header...) is a scene even
  // where GDAL cannot read it: its load then says why, rather than the file opening as a document
  // whose planes stay black without a word.
  const bool rasterKind = RasterKindOf(path).has_value();
  if (IsLandsatMetadataName(path) || IsSentinel2MetadataName(path) || rasterKind || OpensAsSceneRaster(path)) {
    opened.kind = OpenedFile::Kind::Scene;
    SceneRequest request;
    std::error_code error;
    const std::string scene = rasterKind ? SceneFileOf(path) : path;
    const std::filesystem::path full = std::filesystem::absolute(scene, error);
    request.files = {error ? scene : full.lexically_normal().string()};
    opened.source = LoadedSource::Scene(std::move(request));
  }
  return opened;
}

}  // namespace zandrel

// File Open: the seven band files, chosen one by one in band order and read byte for byte
// into the planes. A short file fills a prefix of its plane, bytes past 4,194,304 are ignored.
// A file that cannot be opened or read counts as not loaded: the chain stops, the user is told
// why, and the plane keeps what it held (a read that fails part way keeps what it had read).
// A file that is a raster GDAL reads (raster_signature.h) is not read as bytes: a question offers
// to open it with Open Scene, and the chain ends there either way, that band as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/file_dialog.h"
#include "document/raster_signature.h"
#include "document/zandrel_doc.h"

namespace zandrel {
namespace {

// Opens a regular file for reading; a folder or a device is refused with its reason. The open
// does not wait on a pipe that nobody writes to.
std::FILE* OpenBandFile(const std::string& path, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    reason = S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    ::close(fd);
  }
  return file;
}

}  // namespace

void CZandrelDoc::LoadBands() {
  CFileDialog dialog(FileChooserMode::Open);
  LoadBandChain([&](int k) -> std::optional<std::string> {
    dialog.SetTitle("Open band " + std::to_string(k) + " of " + std::to_string(kBandCount));
    if (dialog.DoModal() != IDOK) return std::nullopt;
    return dialog.GetPathName();
  });
}

void CZandrelDoc::LoadBandFiles(const std::vector<std::string>& paths) {
  LoadBandChain([&](int k) -> std::optional<std::string> {
    if (static_cast<std::size_t>(k) > paths.size()) return std::nullopt;
    return paths[k - 1];
  });
}

void CZandrelDoc::LoadBandChain(const std::function<std::optional<std::string>(int band)>& choose) {
  bool planesWritten = false;
  std::vector<std::string> read;
  std::optional<std::string> offeredScene;
  bool stopped = false;
  for (int k = 1; k <= kBandCount; ++k) {
    const std::optional<std::string> path = choose(k);
    if (path) {
      if (const std::optional<std::string> kind = RasterKindOf(*path)) {
        const std::string name = std::filesystem::path(*path).filename().string();
        if (MessageBox("\"" + name + "\" is a scene (" + *kind + "), not a raw band of 2048 x 2048 bytes: File Open "
                       "would read its bytes as samples.\nOpen it with Open Scene instead?",
                       "Zandrel", MB_YESNO | MB_ICONQUESTION) == IDYES)
          offeredScene = SceneFileOf(*path);
        stopped = true;
        break;
      }
    }
    if (path) {
      m_fileName = std::filesystem::path(*path).filename().string();
      std::string reason;
      m_file = OpenBandFile(*path, reason);
      if (m_file != nullptr) {
        planesWritten = true;
        std::fread(m_band[k - 1].data(), 1, kPlaneSamples, m_file);
        if (std::ferror(m_file)) reason = std::strerror(errno);
        std::fclose(m_file);
        m_file = nullptr;
      }
      m_loaded[k - 1] = reason.empty() ? 1 : 0;
      if (m_loaded[k - 1] == 1) {
        m_sceneGeoreference.reset();  // the planes no longer lie where the scene did
        m_scene.reset();
        read.push_back(*path);
      }
      if (!reason.empty()) {
        MessageBox("Cannot read band " + std::to_string(k) + " from \"" + *path + "\":\n" + reason, nullptr,
                   MB_OK | MB_ICONERROR);
      }
    } else {
      m_loaded[k - 1] = 0;
    }
    if (m_loaded[k - 1] != 1) break;
  }
  // A read that failed part way has written a part of its plane: it is counted too.
  if (planesWritten) BandsChanged();
  m_allLoaded = 1;
  for (int i = 0; i < kBandCount; ++i)
    if (m_loaded[i] == 0) m_allLoaded = 0;
  // Seven files read in this run are a source to load again; a chain that stopped short, which
  // leaves earlier planes in place, is none.
  if (read.size() == static_cast<std::size_t>(kBandCount)) {
    for (std::string& path : read) {
      std::error_code error;
      const std::filesystem::path full = std::filesystem::absolute(path, error);
      if (!error) path = full.lexically_normal().string();
    }
    m_source = LoadedSource::BandFiles(read);
    NoteRecentSource(m_source);
  } else if (planesWritten) {
    m_source = {};
  }
  // Stopped at a scene, the chain says nothing more: the question has said it.
  if (m_allLoaded == 0 && !stopped) MessageBox("You Have not Loaded All 7 Files\n               try again");
  if (offeredScene && sceneOffer_) sceneOffer_(*offeredScene);
}

void CZandrelDoc::SetSceneOffer(std::function<void(const std::string& path)> open) { sceneOffer_ = std::move(open); }

}  // namespace zandrel

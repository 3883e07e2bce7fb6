// File Open: the seven band files, chosen one by one in band order and read byte for byte
// into the planes. A short file fills a prefix of its plane, bytes past 4,194,304 are ignored.
// A file that cannot be opened or read counts as not loaded: the chain stops, the user is told
// why, and the plane keeps what it held (a read that fails part way keeps what it had read).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file_dialog.h"
#include "scene/zandrel_doc.h"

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
  bool planesWritten = false;
  for (int k = 1; k <= kBandCount; ++k) {
    dialog.SetTitle("Open band " + std::to_string(k) + " of " + std::to_string(kBandCount));
    if (dialog.DoModal() == IDOK) {
      m_fileName = dialog.GetFileName();
      std::string reason;
      m_file = OpenBandFile(dialog.GetPathName(), reason);
      if (m_file != nullptr) {
        planesWritten = true;
        std::fread(m_band[k - 1].data(), 1, kPlaneSamples, m_file);
        if (std::ferror(m_file)) reason = std::strerror(errno);
        std::fclose(m_file);
        m_file = nullptr;
      }
      m_loaded[k - 1] = reason.empty() ? 1 : 0;
      if (m_loaded[k - 1] == 1) m_sceneGeoreference.reset();  // the planes no longer lie where the scene did
      if (!reason.empty()) {
        MessageBox("Cannot read band " + std::to_string(k) + " from \"" + dialog.GetPathName() + "\":\n" + reason,
                   nullptr, MB_OK | MB_ICONERROR);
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
  if (m_allLoaded == 0) MessageBox("You Have not Loaded All 7 Files\n               try again");
}

}  // namespace zandrel

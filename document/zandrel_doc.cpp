/*
 * Holds the planes' memory and carries the document's open, save and File Open commands. A save
 * depends on order: CanSaveAs vets the target and the file names, OnSaveDocument records the path
 * in savingTo_, and Serialize uses that path to make the names relative. The band counts start out
 * matching the zeroed planes, so they are right before anything is loaded.
 */
#include "document/zandrel_doc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kernels/histogram.h"
#include "platform/control_characters.h"
#include "document/session_file.h"
#include "document/session_paths.h"

namespace zandrel {

namespace {

// Memory from calloc must go back through free, which FreePlanes does; a plain delete[] would not
// match it.
BandPlane* ZeroedPlanes(std::size_t count) {
  void* planes = std::calloc(count, sizeof(BandPlane));
  if (planes == nullptr) throw std::bad_alloc();
  return static_cast<BandPlane*>(planes);
}

}  // namespace

void CZandrelDoc::FreePlanes::operator()(BandPlane* planes) const { std::free(planes); }

// One allocation of kBandCount + 1 planes, the result last. m_band and m_result point into it, so
// planes_ must stay declared before them in the class.
CZandrelDoc::CZandrelDoc()
    : planes_(ZeroedPlanes(kBandCount + 1)), m_band(planes_.get()), m_result(planes_[kBandCount]) {
  // Every plane starts black: all its samples count at grey 0.
  Histogram256 black;
  black[0] = black.maxCount = static_cast<std::int32_t>(kPlaneSamples);
  bandCounts_.fill(black);
  bandCounted_.fill(true);
  sliceCounts_ = black;
  m_waitRadMin = 0;
  m_waitMin = 0;
  m_waitMax = 0;
}

// Resets the wait fields only; planes, source and scene stay as they are.
bool CZandrelDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return false;
  m_waitRadMin = 0;
  m_waitMin = 0;
  m_waitMax = 0;
  return true;
}

bool CZandrelDoc::OnOpenDocument(const std::string& path) {
  // O_NONBLOCK keeps the open of a pipe without a writer from waiting, and O_NOCTTY keeps a
  // terminal from becoming the controlling one. A path that fails to open goes on to the base
  // class.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd >= 0) {
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    ::close(fd);
    if (!regular) {
      MessageBox("Cannot open \"" + EscapeControlCharacters(path) + "\":\n" +
                     (S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "it is not a regular file"),
                 nullptr, MB_OK | MB_ICONERROR);
      return false;
    }
  }
  return CDocument::OnOpenDocument(path);
}

void CZandrelDoc::Serialize(bool storing, std::FILE* file) {
  if (!storing) return;
  std::string why;
  const std::optional<LoadedSource> named = SourceForSession(m_source, savingTo_, why);
  // A scene's view is saved with it: only while the planes still hold that scene.
  const SessionView view = m_source.kind == LoadedSource::Kind::Scene && m_scene && viewState_ ? viewState_() : SessionView{};
  // CanSaveAs has checked the names just before; should a file have gone since, they stay full.
  const std::string text = SessionFileText(named ? *named : m_source, view);
  std::fwrite(text.data(), 1, text.size(), file);
}

bool CZandrelDoc::OnSaveDocument(const std::string& path) {
  // Serialize receives only a FILE, so the path reaches it through this member, which is cleared
  // whether or not the save succeeded.
  savingTo_ = path;
  const bool saved = CDocument::OnSaveDocument(path);
  savingTo_.clear();
  return saved;
}

bool CZandrelDoc::CanSaveAs(const std::string& path, std::string& why) const {
  // Asked first, so a foreign file is refused whatever the source holds.
  if (!SaveMayReplace(path)) {
    why = "\"" + EscapeControlCharacters(path) + "\" is not a session file of Zandrel, so it was not replaced.\n"
          "Save the session under another name.";
    return false;
  }
  return SourceForSession(m_source, path, why).has_value();
}

void CZandrelDoc::ResultHistogram(Histogram256& counts, std::int32_t& minCount, std::int32_t& maxCount) const {
  CountPlaneOnThreads(m_result.data(), counts);
  minCount = counts.minCount;
  maxCount = counts.maxCount;
}

// The pointer belongs to the scene's mask and must not outlive it.
const std::uint8_t* CZandrelDoc::ActiveMask() const {
  return m_mask.on && m_scene && m_scene->mask ? m_scene->mask->data() : nullptr;
}

bool CZandrelDoc::OnDocumentCommand(unsigned id, CommandAction action) {
  if (id != ID_FILE_OPEN) return false;
  // Other actions on File Open are answered as handled without loading anything.
  if (action == CommandAction::Run) LoadBands();
  return true;
}

}  // namespace zandrel

/*
 * Keeps the band planes and the result plane in one zeroed block, with histograms set to match it
 * from the start. The other members work on that block through m_band and m_result, write the
 * session text on saving, and turn the File Open command into LoadBands.
 */
#include "scene/zandrel_doc.h"

#include <cstdlib>
#include <new>

#include "kernels/histogram.h"
#include "platform/control_characters.h"
#include "scene/session_file.h"

namespace zandrel {

namespace {

// No constructor runs here, so BandPlane must be usable as plain zero bytes, and the block must go
// back through std::free, as FreePlanes does.
BandPlane* ZeroedPlanes(std::size_t count) {
  void* planes = std::calloc(count, sizeof(BandPlane));
  if (planes == nullptr) throw std::bad_alloc();
  return static_cast<BandPlane*>(planes);
}

}  // namespace

void CZandrelDoc::FreePlanes::operator()(BandPlane* planes) const { std::free(planes); }

// planes_ has to be declared before m_band and m_result, since members are initialised in
// declaration order and both point into its block.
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

bool CZandrelDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return false;
  m_waitRadMin = 0;
  m_waitMin = 0;
  m_waitMax = 0;
  return true;
}

void CZandrelDoc::Serialize(bool storing, std::FILE* file) {
  if (!storing) return;
  // A scene's view is saved with it: only while the planes still hold that scene.
  const SessionView view = m_source.kind == LoadedSource::Kind::Scene && m_scene && viewState_ ? viewState_() : SessionView{};
  const std::string text = SessionFileText(m_source, view);
  std::fwrite(text.data(), 1, text.size(), file);
}

// Sets why only on refusal; the path is escaped so that control characters in a name cannot
// disturb the message.
bool CZandrelDoc::CanSaveAs(const std::string& path, std::string& why) const {
  if (SaveMayReplace(path)) return true;
  why = "\"" + EscapeControlCharacters(path) + "\" is not a session file of Zandrel, so it was not replaced.\n"
        "Save the session under another name.";
  return false;
}

void CZandrelDoc::ResultHistogram(Histogram256& counts, std::int32_t& minCount, std::int32_t& maxCount) const {
  CountPlaneOnThreads(m_result.data(), counts);
  minCount = counts.minCount;
  maxCount = counts.maxCount;
}

// Claims File Open for every action but loads only on Run, so asking about the command has no side
// effect.
bool CZandrelDoc::OnDocumentCommand(unsigned id, CommandAction action) {
  if (id != ID_FILE_OPEN) return false;
  if (action == CommandAction::Run) LoadBands();
  return true;
}

}  // namespace zandrel

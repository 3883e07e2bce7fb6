#include "scene/zandrel_doc.h"

#include "kernels/histogram.h"

namespace zandrel {

CZandrelDoc::CZandrelDoc()
    : planes_(new BandPlane[kBandCount + 1]()), m_band(planes_.get()), m_result(planes_[kBandCount]) {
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

// The document stores nothing and reads nothing: a save writes an empty file.
void CZandrelDoc::Serialize(bool storing, std::FILE* file) { (void)storing, (void)file; }

void CZandrelDoc::ResultHistogram(Histogram256& counts, std::int32_t& minCount, std::int32_t& maxCount) const {
  CountPlaneOnThreads(m_result.data(), counts);
  minCount = counts.minCount;
  maxCount = counts.maxCount;
}

bool CZandrelDoc::OnDocumentCommand(unsigned id, CommandAction action) {
  if (id != ID_FILE_OPEN) return false;
  if (action == CommandAction::Run) LoadBands();
  return true;
}

}  // namespace zandrel

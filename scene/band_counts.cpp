// The counts that the document keeps: those of the seven bands, made when they are loaded, and
// those of the last density slice.
#include "kernels/histogram.h"
#include "kernels/parallel_tasks.h"
#include "scene/zandrel_doc.h"

namespace zandrel {

void CZandrelDoc::BandsChanged() {
  RunTasksInParallel(kBandCount, [this](int k) { CountPlane(m_band[k].data(), bandCounts_[k]); });
}

const Histogram256& CZandrelDoc::BandCounts(int k) const { return bandCounts_[static_cast<std::size_t>(k - 1)]; }

void CZandrelDoc::SetSliceCounts(const Histogram256& counts) { sliceCounts_ = counts; }

const Histogram256& CZandrelDoc::SliceCounts() const { return sliceCounts_; }

}  // namespace zandrel

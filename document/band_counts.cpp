// The counts that the document keeps: those of the seven bands, made once after they are loaded, and
// those of the last density slice.
#include "kernels/histogram.h"
#include "document/zandrel_doc.h"

namespace zandrel {

void CZandrelDoc::BandsChanged() { bandCounted_.fill(false); }

const Histogram256& CZandrelDoc::BandCounts(int k) const {
  const auto band = static_cast<std::size_t>(k - 1);
  if (!bandCounted_[band]) {
    CountPlane(m_band[band].data(), bandCounts_[band]);
    bandCounted_[band] = true;
  }
  return bandCounts_[band];
}

void CZandrelDoc::SetSliceCounts(const Histogram256& counts) { sliceCounts_ = counts; }

const Histogram256& CZandrelDoc::SliceCounts() const { return sliceCounts_; }

}  // namespace zandrel

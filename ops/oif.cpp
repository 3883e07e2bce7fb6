// The OIF commands: the best triple of a band list by the Optimum Index Factor (kernels/oif.h),
// named in a message box and drawn as a colour composite with the lowest band in red. The planes
// of bands outside the list are never touched.
#include <cstdio>
#include <optional>
#include <span>

#include "display/plane_display.h"
#include "kernels/oif.h"
#include "ops/operations.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "document/zandrel_doc.h"

namespace zandrel {
namespace {

constexpr int kAllBands[] = {1, 2, 3, 4, 5, 6, 7};
constexpr int kBandsWithoutBand6[] = {1, 2, 3, 4, 5, 7};

void ShowBestTriple(CWnd& view, CZandrelDoc& document, std::span<const int> bandNumbers) {
  SetCursor(SystemCursor::Wait);
  const std::uint8_t* planes[kBandCount] = {};
  for (std::size_t i = 0; i < bandNumbers.size(); ++i) planes[i] = document.m_band[bandNumbers[i] - 1].data();
  // With the mask on and its "oif", the statistics leave the masked samples out.
  const std::uint8_t* mask = document.m_mask.oif ? document.ActiveMask() : nullptr;
  const std::optional<OifTriple> triple = mask != nullptr ? FindOifTripleExcluding(std::span(planes, bandNumbers.size()), mask)
                                                          : FindOifTriple(std::span(planes, bandNumbers.size()));
  if (!triple) {
    SetCursor(SystemCursor::Arrow);
    view.MessageBox(kNoOifTripleMessage, nullptr, MB_OK | MB_ICONWARNING);
    return;
  }
  const int red = bandNumbers[triple->a];
  const int green = bandNumbers[triple->b];
  const int blue = bandNumbers[triple->c];
  char text[64];
  std::snprintf(text, sizeof text, "The Selected Channels are %d & %d & %d", red, green, blue);
  view.MessageBox(text);
  ShowComposite(view, document, red, green, blue);
}

}  // namespace

void OifAllBands(CWnd& view, CZandrelDoc& document) { ShowBestTriple(view, document, kAllBands); }

void OifWithoutBand6(CWnd& view, CZandrelDoc& document) { ShowBestTriple(view, document, kBandsWithoutBand6); }

}  // namespace zandrel

/*
 * Fills one document on the first call and keeps it until exit, so the returned band pointer stays
 * valid.
 */
#include "tests/support/demo_bands.h"

#include <memory>

#include "document/demo_scene.h"
#include "document/zandrel_doc.h"

namespace zandrel::testing {

const BandPlane* DemoBands() {
  static const std::unique_ptr<CZandrelDoc> scene = [] {
    auto document = std::make_unique<CZandrelDoc>();
    FillDemoScene(*document);
    return document;
  }();
  return scene->m_band;
}

}  // namespace zandrel::testing

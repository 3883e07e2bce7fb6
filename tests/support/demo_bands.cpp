/*
 * Builds one document with the demo scene on the first call and hands out its bands, valid until
 * exit.
 */
#include "tests/support/demo_bands.h"

#include <memory>

#include "scene/demo_scene.h"
#include "scene/zandrel_doc.h"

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
